/*
 * Simulates a current-family heater. Receive drops bytes by reboot state, wake-up state and line
 * speed, then feeds the rest to the request reader; each request the heater faults let through
 * goes to Handle. Handle drives the physics model or answers through the line faults. Two
 * scheduler tasks keep it running: StepTask steps the physics, started once bytes are heard or on
 * a self-start, and StatusTask sends a status answer each period while streaming. PowerOn, called
 * back by the heater faults, cancels both, empties the reader and puts a heater with a wake-up
 * sequence back to sleep.
 */
#include "sim/current/CurrentHeaterSim.h"
#include <algorithm>
#include <cmath>

namespace {
constexpr int MaxEepromAnswerBytes = 249; // the length byte must cover address and data

// Reads the six-byte settings block, work minutes big-endian in bytes 0 and 1, then mode,
// setpoint, ventilation and power; callers check the size first.
THeaterSettings SettingsFrom(const QByteArray &payload)
{
    THeaterSettings settings;
    settings.WorkMinutes = quint16(quint8(payload[0]) << 8 | quint8(payload[1]));
    settings.WorkMode = quint8(payload[2]);
    settings.Setpoint = quint8(payload[3]);
    settings.Ventilation = quint8(payload[4]);
    // A power byte of 12 becomes 9.
    settings.Power = std::min<quint8>(quint8(payload[5]), 9);
    return settings;
}
} // namespace

// WokenUp starts true when the variant has no wake-up sequence, so such a heater listens at once.
TCurrentHeaterSim::TCurrentHeaterSim(const TCurrentVariant &variant, quint32 seed)
    : Model(variant), Physics(variant.Programme, seed), EepromImage(variant.BuildEeprom(variant)),
      Line(SimFraming::StartByte, seed, [this](const QByteArray &bytes) {
          // What it sends at its own speed is garbage to a port set to another: it does not arrive.
          if (Send && !Faults.Rebooting() && Hears(Model.BaudRate))
              Send(bytes);
      }),
      Faults([this] { PowerOn(); }), WokenUp(variant.WakeUp.isEmpty())
{
}

TCurrentHeaterSim::~TCurrentHeaterSim()
{
    // Both tasks capture this, so they must be cancelled before the object goes.
    TScheduler &clock = TScheduler::Instance();
    clock.Cancel(StepTask);
    clock.Cancel(StatusTask);
}

void TCurrentHeaterSim::SetSpeed(double factor)
{
    // Zero or a negative factor falls back to 1, which also keeps the division in StepHeater away
    // from zero.
    Speed = factor > 0 ? factor : 1.0;
}

void TCurrentHeaterSim::StartByItself()
{
    // The clock starts before the physics, so the started heater is stepped; the start reuses the
    // current settings.
    StartClock();
    Physics.Start(Physics.Settings());
}

void TCurrentHeaterSim::StopByItself()
{
    Physics.Stop();
}

void TCurrentHeaterSim::CutPower(int ms)
{
    Faults.CutPower(ms);
}

void TCurrentHeaterSim::SetIdentity(quint16 serialPrefix, quint32 serialNumber, const QByteArray &versionAnswer)
{
    Model.SerialPrefix = serialPrefix;
    Model.SerialNumber = serialNumber;
    Model.VersionAnswer = versionAnswer;
    EepromImage = Model.BuildEeprom(Model); // the EEPROM keeps the serial number too
}

void TCurrentHeaterSim::LineBaudRateChanged(qint32 bitsPerSecond)
{
    LineSpeed = bitsPerSecond;
}

void TCurrentHeaterSim::Receive(const QByteArray &bytes)
{
    // Bytes arriving during a reboot are dropped, not kept for later.
    if (Faults.Rebooting())
        return;
    QByteArray heard = bytes;
    if (!WokenUp) {
        // While asleep only the wake-up speed is heard; bytes after the sequence in the same chunk
        // are kept, but must then pass the normal speed check.
        if (!Hears(Model.WakeUpBaudRate))
            return;
        heard.remove(0, ListenForWakeUp(heard));
        if (!WokenUp)
            return;
    }
    if (heard.isEmpty() || !Hears(Model.BaudRate))
        return;
    StartClock();
    Reader.Append(heard);
    while (auto request = Reader.Next()) {
        HeardCommands << request->Command;
        // The command byte is put before the payload so the heater faults judge the whole request;
        // HeardCommands records even the requests they drop.
        if (Faults.Takes(char(request->Command) + request->Payload))
            Handle(*request);
    }
}

qsizetype TCurrentHeaterSim::ListenForWakeUp(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // A window of the last WakeUp.size() bytes kept across calls: with a three-byte sequence
        // each new byte pushes out the oldest, so a sequence split over two chunks is still found.
        WakeUpHeard = (WakeUpHeard + bytes[i]).right(Model.WakeUp.size());
        if (WakeUpHeard == Model.WakeUp) {
            WokenUp = true;
            // Counts up to and including the sequence's last byte, which Receive removes.
            return i + 1;
        }
    }
    // No match: the whole chunk is consumed.
    return bytes.size();
}

bool TCurrentHeaterSim::SetFailureMode(const QString &name)
{
    return Modes.Select(name);
}

QStringList TCurrentHeaterSim::FailureModes() const
{
    // 27 is only the sample code shown in the "fault-N" entry.
    return Modes.Names(27);
}

void TCurrentHeaterSim::Handle(const SimFraming::TRequest &request)
{
    const QByteArray &payload = request.Payload;
    switch (request.Command) {
    case 0: // keep-alive: answered, so that the program knows the heater is still there
        Line.Send(SimFraming::Answer(0));
        break;
    case 1:
        // A start without a full settings block keeps the current settings; only a start the
        // physics accepts is acknowledged.
        if (Physics.Start(payload.size() >= 6 ? SettingsFrom(payload) : Physics.Settings()))
            Line.Send(SimFraming::Answer(1)); // the short acknowledgement; the stream shows the rest
        break;
    case 2:
        if (payload.size() >= 6)
            Physics.ApplySettings(SettingsFrom(payload));
        break;
    case 3:
        Physics.Stop();
        break;
    case 4: {
        QByteArray answer(Model.SerialPrefixBytes + 3, 0);
        PutField(answer, {5, Model.SerialPrefixBytes, Encode::Whole}, Model.SerialPrefix);
        PutField(answer, {5 + Model.SerialPrefixBytes, 3, Encode::Whole}, Model.SerialNumber);
        Line.Send(SimFraming::Answer(4, answer + QByteArray(IdentityPadding, 0)));
        break;
    }
    case 6:
        Line.Send(SimFraming::Answer(6, Model.VersionAnswer + QByteArray(IdentityPadding, 0)));
        break;
    case 7:
        if (!payload.isEmpty()) {
            // A nonzero first byte starts the stream and zero stops it; an empty payload changes
            // nothing.
            if (payload[0] != 0)
                StartStream();
            else
                StopStream();
        }
        break;
    case 8:
        if (!payload.isEmpty())
            Physics.SetBlower(quint8(payload[0]));
        break;
    case 11:
        AnswerEeprom(payload);
        break;
    case 18:
        Physics.PrepareFuelPumping();
        break;
    case 19:
        if (!payload.isEmpty())
            Physics.PumpFuel(quint8(payload[0]));
        break;
    case 33:
        if (payload.size() >= 2)
            Physics.RunCirculationPump(quint16(quint8(payload[0]) << 8 | quint8(payload[1])));
        break;
    case 34:
        Physics.PrepareCirculationPump();
        break;
    default:
        break; // a command this heater does not have goes unanswered
    }
}

void TCurrentHeaterSim::AnswerEeprom(const QByteArray &payload)
{
    if (payload.size() < 3)
        return;
    // A one-shot switch: it drops the next request of at least three bytes, then resets itself.
    if (IgnoreNextEepromRequest) {
        IgnoreNextEepromRequest = false;
        ++EepromIgnored;
        return;
    }
    const int address = quint8(payload[0]) << 8 | quint8(payload[1]);
    // A count byte of 255 yields at most 249 data bytes.
    const int count = std::min<int>(quint8(payload[2]), MaxEepromAnswerBytes);
    // The answer echoes the two address bytes; an address past the image returns them alone, and
    // mid trims a count that runs past the end.
    QByteArray answer = payload.left(2);
    if (address < EepromImage.size())
        answer += EepromImage.mid(address, count);
    Line.Send(SimFraming::Answer(11, answer));
}

QByteArray TCurrentHeaterSim::StatusPayload() const
{
    const TStatusLayout &at = Model.Status;
    const THeaterValues &v = Physics.Values();
    QByteArray payload(at.PayloadLength, 0);
    PutField(payload, at.Stage, v.Stage);
    PutField(payload, at.Mode, v.Mode);
    PutField(payload, at.WorkTime, v.WorkTime);
    PutField(payload, at.StageTime, v.StageTime);
    PutField(payload, at.ModeTime, v.ModeTime);
    PutField(payload, at.BlowerSet, v.BlowerSet);
    PutField(payload, at.BlowerActual, v.BlowerActual);
    PutField(payload, at.PlugPwm, v.PlugPwm);
    PutField(payload, at.FuelPump, v.FuelPumpHz);
    PutField(payload, at.FlameIndicator, v.FlameC);
    PutField(payload, at.TempLiquid, v.LiquidC);
    PutField(payload, at.TempOverheat, v.OverheatC);
    PutField(payload, at.TempPlate, v.PlateC);
    PutField(payload, at.Voltage, v.Voltage);
    PutField(payload, at.TempExternal, Model.ExternalSensor ? v.CabinC : qQNaN());
    PutField(payload, at.CirculationPump, v.CirculationPump ? 1 : 0);
    PutField(payload, at.FanRelay, v.FanRelay ? 1 : 0);
    PutField(payload, at.FaultCode, v.FaultCode);
    return payload;
}

void TCurrentHeaterSim::StartClock()
{
    // StepTask doubles as the running flag, so repeated calls never start a second chain.
    if (StepTask == 0)
        StepHeater();
}

void TCurrentHeaterSim::StepHeater()
{
    TScheduler &clock = TScheduler::Instance();
    // At Speed 1 a step comes every 1000 ms, at Speed 4 every 250 ms; the 1 ms floor keeps very
    // high speeds from scheduling at the current instant.
    StepTask = clock.CallAt(clock.Now() + std::max<qint64>(1, std::llround(1000 / Speed)), [this] {
        Physics.Step();
        StepHeater();
    });
}

void TCurrentHeaterSim::StartStream()
{
    if (StatusTask != 0)
        return;
    TScheduler &clock = TScheduler::Instance();
    // The first status comes a tenth of a period after the request, then one each period.
    StatusTask = clock.CallAt(clock.Now() + StatusPeriodMs / 10, [this] { SendStatus(); });
}

void TCurrentHeaterSim::StopStream()
{
    TScheduler::Instance().Cancel(StatusTask);
    // Zeroing the id lets StartStream start again and makes Streaming report false.
    StatusTask = 0;
}

void TCurrentHeaterSim::SendStatus()
{
    TScheduler &clock = TScheduler::Instance();
    // The next send is scheduled before this one, so StatusTask stays a live id for as long as
    // streaming lasts.
    StatusTask = clock.CallAt(clock.Now() + StatusPeriodMs, [this] { SendStatus(); });
    Line.Send(SimFraming::Answer(1, StatusPayload()));
}

void TCurrentHeaterSim::PowerOn()
{
    StopStream();
    // StepTask is zeroed so that StartClock restarts the clock when bytes are next heard.
    TScheduler::Instance().Cancel(StepTask);
    StepTask = 0;
    Physics.PowerOn();
    // A fresh reader discards any half-received frame.
    Reader = SimFraming::TRequestReader();
    WokenUp = Model.WakeUp.isEmpty();
    WakeUpHeard.clear();
}
