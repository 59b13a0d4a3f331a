/*
 * Implements the link and lifecycle shared by every heater family. The constructor takes the view,
 * the log and the port from the one shared environment, resets the windows, hooks the port's
 * receive and loss callbacks, and creates four timers whose ticks go to virtual operations.
 * Received bytes go from the port callback into RxData and on to the family's ParseData. Tear-down
 * has two steps. RequestTearDown makes every Delay return false and defers its callback until no
 * operation waits. Destroy then saves through BeforeDestroy, detaches the port, releases the
 * timers one at a time between event-loop pumps, closes the port and clears the screen.
 */
#include "product/Product.h"
#include "core/Dialogs.h"
#include "core/Errors.h"
#include "core/LogMemo.h"
#include "core/Scheduler.h"
#include "core/Timer.h"
#include "product/Presentation.h"
#include "product/ProductEnvironment.h"
#include "serial/ComPort.h"
#include <QTime>

namespace {
// What a handler talks to when the program has no windows.
TPresentation NoWindows;
} // namespace

TProductEnvironment &ProductEnvironment()
{
    // A function-local static, built on the first call and shared by each handler in turn for the
    // rest of the program.
    static TProductEnvironment environment;
    return environment;
}

TProduct::TProduct()
    : Presentation(ProductEnvironment().View ? ProductEnvironment().View : &NoWindows),
      ProgramLog(ProductEnvironment().Log)
{
    // Windows first: the family constructor shows its model's own sections afterwards.
    View().SetWaitPanelVisible(false);
    View().ResetModelSections();
    View().ResetLegend();
    View().SetGridSize(1, 2);

    Port = ProductEnvironment().Port;
    if (Port) {
        // The lambdas capture this, so Destroy and the destructor clear them again before the
        // handler goes.
        Port->OnRxChar = [this](QObject *sender, int count) { ComPortRxChar(sender, count); };
        Port->OnLost = [this] { AdapterLost(); };
    }

    // Each tick reaches the family's operation unless tear-down has begun.
    auto bind = [this](TTimer *timer, void (TProduct::*operation)(QObject *)) {
        timer->SetOnTimer([this, operation](QObject *sender) {
            // Destroy sets TearingDown before deleting any timer, so a tick delivered by a
            // PumpOnce during the release does nothing.
            if (!TearingDown)
                (this->*operation)(sender);
        });
    };
    // TransmitTimer's 1000 is the once-a-second presentation tick that RunLogBeganTick counts as
    // one second of the run.
    Timer = new TTimer(5000);
    bind(Timer, &TProduct::TimerEvent);
    ErTimer = new TTimer(2000);
    bind(ErTimer, &TProduct::ErTimerEvent);
    TransmitTimer = new TTimer(1000);
    bind(TransmitTimer, &TProduct::TransmitTimerEvent);
    SearchTimer = new TTimer(1000);
    bind(SearchTimer, &TProduct::OnSearchTimer);
}

TProduct::~TProduct()
{
    // Normally Destroy has done all this; a constructor that failed (the port would not open) has not.
    if (!TornDown) {
        // The callbacks are unhooked only while the environment still holds this same port;
        // otherwise the hooks on it are not this handler's.
        if (Port && ProductEnvironment().Port == Port) {
            Port->OnRxChar = nullptr;
            Port->OnLost = nullptr;
        }
        ReleaseTimers();
    }
    // This runs on both paths, because Destroy does not cancel the save retry.
    CancelSaveRetry();
}

void TProduct::ReleaseTimers()
{
    // Timers that were never created are still null, and deleting null does nothing, so this also
    // works after a partly finished constructor.
    for (TTimer **timer : {&SearchTimer, &Timer, &TransmitTimer, &ErTimer}) {
        delete *timer;
        *timer = nullptr;
    }
}

void TProduct::Destroy()
{
    // Destroy is idempotent: a second call returns at once.
    if (TornDown)
        return;
    // BeforeDestroy runs while the timers and the port still work, so the family can still save a
    // recorded run.
    BeforeDestroy();
    TearingDown = true;
    // Received bytes must not reach a handler whose timers are going away: the receive routine is
    // detached first; the bytes stay in the port until it closes.
    if (Port) {
        Port->OnRxChar = nullptr;
        Port->OnLost = nullptr;
    }

    TScheduler &loop = TScheduler::Instance();
    TLogMemo *mLog = ProgramLog;
    auto releaseTimer = [mLog](TTimer *&timer, const char *name) {
        try {
            timer->SetEnabled(false);
            timer->SetOnTimer(nullptr);
            delete timer;
            timer = nullptr;
        } catch (const std::exception &error) {
            if (mLog)
                mLog->Append(QString::fromLatin1(name) + QStringLiteral(".Destroy ex: ") + ErrorMessage(error));
        }
    };
    // Each pump lets the event loop deliver what is pending before the next timer is deleted.
    loop.PumpOnce();
    releaseTimer(SearchTimer, "SearchTimer");
    loop.PumpOnce();
    releaseTimer(Timer, "Timer");
    loop.PumpOnce();
    releaseTimer(TransmitTimer, "TransmitTimer");
    loop.PumpOnce();
    try {
        // ErTimer is disabled and pumped on its own, and the log records whether disabling took
        // effect, before its handler is removed.
        ErTimer->SetEnabled(false);
        loop.PumpOnce();
        if (mLog)
            mLog->Append(ErTimer->Enabled() ? QStringLiteral("ErTimer is Enabled :(")
                                            : QStringLiteral("ErTimer DISABLED! :)"));
        ErTimer->SetOnTimer(nullptr);
        delete ErTimer;
        ErTimer = nullptr;
    } catch (const std::exception &error) {
        if (mLog)
            mLog->Append(QStringLiteral("ErTimer.Destroy ex: ") + ErrorMessage(error));
    }
    // Set only after all timers are released; from here on the destructor skips ReleaseTimers.
    TornDown = true;

    if (Port) {
        Port->Close();
        Port->OnRxChar = nullptr;
        Port->OnLost = nullptr;
        // The handler only drops its pointer and does not delete the port.
        Port = nullptr;
    }
    SetTitle(QStringLiteral("Thermoryx Diagnostic "));
    RxData.clear();
    // The next model starts from a clean screen: this heater's curves, values, recording figures and
    // last-run caption would read as the next heater's under its legend and rows. The run itself is
    // saved above, and the status bar keeps the path of the file.
    View().ClearCharts();
    View().SetSavePath(QString());
    View().EndRecording();
    View().SetGridSize(0, 0);
}

void TProduct::RequestTearDown(std::function<void()> whenReleased)
{
    TearDownWanted = true;
    WhenReleased = std::move(whenReleased);
    // When nothing waits, the callback is posted to the event loop at the current time rather than
    // called here, so the caller returns first. When an operation does wait, Delay hands over
    // instead.
    if (!Busy() && WhenReleased) {
        auto done = std::move(WhenReleased);
        TScheduler &loop = TScheduler::Instance();
        loop.CallAt(loop.Now(), done);
    }
}

bool TProduct::Delay(int ms)
{
    if (TearDownWanted)
        return false;
    // Waits can nest, because the scheduler's Delay runs the loop and another operation may start
    // waiting. For example, with two nested waits the inner one returns at depth 1 and posts
    // nothing; the outer one returns at depth 0 and posts the callback.
    ++DelayDepth;
    TScheduler::Instance().Delay(ms);
    --DelayDepth;
    if (TearDownWanted) {
        // The last waiting operation hands over to the tear-down once it has unwound to the event loop.
        if (DelayDepth == 0 && WhenReleased) {
            auto done = std::move(WhenReleased);
            TScheduler &loop = TScheduler::Instance();
            loop.CallAt(loop.Now(), done);
        }
        return false;
    }
    return true;
}

int TProduct::FindByte(quint8 value, const QByteArray &bytes)
{
    // The char cast keeps the bit pattern, so 0xFF matches a stored byte 0xFF; the result is -1
    // when the byte is absent.
    return int(bytes.indexOf(char(value)));
}

void TProduct::ComPortRxChar(QObject *sender, int count)
{
    try {
        const QByteArray bytes = Port->Read(count);
        // On a short read the bytes that did arrive are dropped, not appended, and ParseData is
        // not called.
        if (bytes.size() != count)
            throw Exception(TimeText() + QStringLiteral("Кол-во предложенных(") + QString::number(count)
                            + QStringLiteral(") и считанных(") + QString::number(bytes.size())
                            + QStringLiteral(") байт не совпадают."));
        RxData.append(bytes);
        ParseData();
    } catch (const std::exception &error) {
        LogOperationError(QStringLiteral("ComPortRxChar"), SenderName(sender) + QLatin1Char(',') + QString::number(count),
                          error);
    }
}

void TProduct::Log(const QString &line) const
{
    if (LogMemo)
        LogMemo->Append(line);
}

void TProduct::LogToProgram(const QString &line) const
{
    if (ProgramLog)
        ProgramLog->Append(line);
}

QString TProduct::TimeText()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

void TProduct::LogOperationError(const QString &operation, const QString &arguments,
                                 const std::exception &error) const
{
    // Errors from a port whose adapter is away are skipped here, because the loss has already been
    // logged once.
    if (PortAwayError(error))
        return;
    Log(TimeText() + QLatin1Char(' ') + ClassName() + QLatin1Char('.') + operation + QLatin1Char('(')
        + arguments + QStringLiteral(") Exception: ") + ErrorClassName(error) + QStringLiteral(": ")
        + ErrorMessage(error));
}

void TProduct::LogOperationError(const QString &operation, const std::exception &error) const
{
    if (PortAwayError(error))
        return;
    Log(TimeText() + QLatin1Char(' ') + ClassName() + QLatin1Char('.') + operation
        + QStringLiteral(" Exception: ") + ErrorMessage(error));
}

void TProduct::SetTitle(const QString &title) const
{
    View().SetTitle(title);
}

QString TProduct::SenderName(QObject *sender)
{
    // Returns an empty name for a null sender.
    return sender ? QString::fromLatin1(sender->metaObject()->className()) : QString();
}

void TProduct::RefuseUnsupported(const QString &operation) const
{
    // The shared refusal behind every model-specific operation below that a family does not
    // override.
    ShowMessage(QStringLiteral("Unable to perform: %1 is not available for %2.").arg(operation, ModelName()));
}

void TProduct::StartWithSettings(qint16, qint8, int, quint8, quint8)
{
    RefuseUnsupported(QStringLiteral("start with settings"));
}

void TProduct::ApplySettings(qint16, qint8, int, quint8, quint8)
{
    RefuseUnsupported(QStringLiteral("applying settings"));
}

void TProduct::PumpFuel(quint8)
{
    RefuseUnsupported(QStringLiteral("fuel pumping"));
}

void TProduct::CalibrateFI()
{
    RefuseUnsupported(QStringLiteral("FI calibration"));
}

void TProduct::ApplySettingsOld(quint8, quint8, quint8, quint8)
{
    RefuseUnsupported(QStringLiteral("applying old-revision settings"));
}

void TProduct::SetPumpType(bool)
{
    RefuseUnsupported(QStringLiteral("changing the pump type"));
}

void TProduct::RunPump(quint16)
{
    RefuseUnsupported(QStringLiteral("running the pump"));
}
