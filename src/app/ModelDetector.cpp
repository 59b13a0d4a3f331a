/*
 * Finds out which heater model is on a serial port by trying line probes in a fixed order; the
 * first probe that succeeds supplies the candidates and the serial number. While a detector
 * exists, the port's OnRxChar appends incoming bytes to Received. The probes talk to the heater
 * through SetSpeed, Send, Listen and Ask, each of which clears or takes that buffer. Every speed
 * the probes set is collected so that a failed detection can name them.
 */
#include "app/ModelDetector.h"
#include "core/Scheduler.h"
#include "current/CurrentProbe.h"
#include "legacy_air/AirProbe.h"
#include "legacy_liquid/Hydrel7Probe.h"
#include "serial/ComPort.h"
#include <utility>

QString TDetection::Outcome() const
{
    if (Candidates.isEmpty()) {
        QStringList speeds;
        // With speeds 2400, 9600 and 19200 tried, the last speed is split off and joined with "
        // and ". This gives "No heater answered at 2400, 9600 and 19200 bit/s"; a single speed is
        // given alone.
        for (qint32 speed : SpeedsTried)
            speeds << QString::number(speed);
        const QString last = speeds.isEmpty() ? QString() : speeds.takeLast();
        const QString list = speeds.isEmpty() ? last : speeds.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
        return QStringLiteral("No heater answered at %1 bit/s").arg(list);
    }
    if (Candidates.size() > 1)
        return QStringLiteral("Detected: one of ") + Candidates.join(QStringLiteral(", "));
    if (Serial.isEmpty())
        return QStringLiteral("Detected: ") + Candidates.first();
    return QStringLiteral("Detected: %1 #%2").arg(Candidates.first(), Serial);
}

TModelDetector::TModelDetector(TComPort &port) : Port(port)
{
    // The handler captures this, and the destructor removes it so that the port no longer writes
    // into a deleted detector.
    Port.OnRxChar = [this](QObject *, int count) { Received += Port.Read(count); };
}

TModelDetector::~TModelDetector()
{
    Port.OnRxChar = nullptr;
}

TDetection TModelDetector::Run()
{
    // The order decides the result, since the loop stops at the first probe that reports a
    // finding.
    const TLineProbe probes[] = {
        CurrentStreamingProbe(),
        CommandQueueProbe(),
        CurrentFramedProbe(TBaudRate::Br2400),
        TenByteProbe(),
        CurrentFramedProbe(TBaudRate::Br9600),
        CurrentWakeUpProbe(),
    };
    TDetection result;
    for (const TLineProbe &probe : probes) {
        TProbeFinding finding;
        if (probe.Run(*this, finding)) {
            result.Candidates = finding.Candidates;
            result.Serial = finding.Serial;
            break;
        }
    }
    // The speeds are kept whether or not a probe succeeded.
    result.SpeedsTried = SpeedsTried;
    return result;
}

void TModelDetector::SetSpeed(TBaudRate rate)
{
    Port.SetBaudRate(rate);
    // Each speed is listed once, in the order it was first set.
    if (!SpeedsTried.contains(BaudRateBits(rate)))
        SpeedsTried << BaudRateBits(rate);
    // Bytes received at the previous speed are dropped so they are not read as an answer at the
    // new one.
    Received.clear();
}

void TModelDetector::Send(const QByteArray &bytes)
{
    Port.Write(bytes);
}

QByteArray TModelDetector::Listen(int ms)
{
    Received.clear();
    TScheduler::Instance().Delay(ms);
    // Everything that arrived during the wait is returned, and the buffer is left empty.
    return std::exchange(Received, {});
}

// taken gets the buffer by reference and returns a whole answer or an empty array. Each of the two
// attempts polls every 10 ms for up to AnswerWaitMs, so the call lasts at most about twice that.
QByteArray TModelDetector::Ask(const QByteArray &request, const std::function<QByteArray(QByteArray &)> &taken)
{
    // A heater that missed the first request, or answers only one asked again, gets it a second time.
    TScheduler &clock = TScheduler::Instance();
    for (int attempt = 0; attempt < 2; ++attempt) {
        Received.clear();
        Port.Write(request);
        const qint64 until = clock.Now() + AnswerWaitMs;
        while (clock.Now() < until) {
            clock.Delay(10);
            const QByteArray answer = taken(Received);
            if (!answer.isEmpty())
                return answer;
        }
    }
    // An empty array means neither attempt produced an answer.
    return {};
}
