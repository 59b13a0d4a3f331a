/*
 * Simulates a Hydrel-7 liquid heater that answers each two-byte request at once and, when asked,
 * streams its status in cycles of frames. Receive decodes requests, logs their codes and passes
 * those THeaterFaults accepts to Handle. Handle starts or stops the run, answers identity, EEPROM
 * and flame-indicator queries, or turns the stream on and off. Step ticks every StepMs divided by
 * the speed, walks the timed stages of Programme and warms or cools the liquid and flame;
 * SendCycle reads that state every CyclePeriodMs. PowerOn cancels both tasks and returns the
 * heater to pause.
 */
#include "sim/legacy_liquid/Hydrel7HeaterSim.h"
#include "sim/legacy_liquid/Hydrel7Eeprom.h"
#include <algorithm>
#include <cmath>

namespace {
namespace Stage {
constexpr quint8 Pause = 0, Test = 1, Ignition = 5, WarmingUp = 21, Burning = 24, Prepurging = 25, Purging = 26;
}

// How long the heater stays in each stage of its run before it moves on by itself (0: until told).
struct TStageStep {
    quint8 Stage;
    int Seconds;
    quint8 Next;
};
// A start runs Test 3 s, Ignition 8 s and WarmingUp 10 s, so burning is reached after 21 steps. A
// stop runs 5 s of prepurging and 5 s of purging, then pauses. A Seconds of 0 keeps the heater
// burning until a stop.
constexpr TStageStep Programme[] = {
    {Stage::Test, 3, Stage::Ignition},     {Stage::Ignition, 8, Stage::WarmingUp}, {Stage::WarmingUp, 10, Stage::Burning},
    {Stage::Burning, 0, Stage::Burning},   {Stage::Prepurging, 5, Stage::Purging}, {Stage::Purging, 5, Stage::Pause},
};

// Blower speed the heater sets in a stage, revolutions per second.
quint8 BlowerFor(quint8 stage)
{
    // The speed is 0 at pause. SendCycle reports this value minus 2 as the measured speed.
    switch (stage) {
    case Stage::Test: return 20;
    case Stage::Ignition: return 40;
    case Stage::WarmingUp: return 50;
    case Stage::Burning: return 60;
    case Stage::Prepurging:
    case Stage::Purging: return 70;
    default: return 0;
    }
}

// Fuel pump frequency in tenths of a hertz.
quint8 FuelPumpFor(quint8 stage)
{
    switch (stage) {
    case Stage::Ignition: return 15;
    case Stage::WarmingUp: return 20;
    case Stage::Burning: return 25;
    default: return 0;
    }
}

// Test does not burn: the liquid cools and the flame aims at ambient temperature during it.
bool Burns(quint8 stage)
{
    return stage == Stage::Ignition || stage == Stage::WarmingUp || stage == Stage::Burning;
}

// Request codes.
constexpr quint8 StartCode = 1, StopCode = 3, FiTrainCode = 18, StreamOnCode = 19, StreamOffCode = 20,
                 VersionCode = 104, FiStoredCode = 118, EepromCode = 119, SerialCode = 121, PumpTypeCode = 123;
// What a training of the flame indicator yields.
constexpr quint8 FiTrained = 75;
} // namespace

THydrel7HeaterSim::THydrel7HeaterSim(quint32 seed)
    : Line(SimHydrel7::StartByte, seed,
           [this](const QByteArray &bytes) {
               if (Send && !Faults.Rebooting())
                   Send(bytes);
           }),
      Faults([this] { PowerOn(); })
{
    // The EEPROM image depends on SerialLow, so SetIdentity builds it again.
    EepromImage = Hydrel7EepromImage(SerialLow);
}

THydrel7HeaterSim::~THydrel7HeaterSim()
{
    TScheduler &clock = TScheduler::Instance();
    clock.Cancel(StepTask);
    clock.Cancel(StatusTask);
}

void THydrel7HeaterSim::SetSpeed(double factor)
{
    Speed = factor > 0 ? factor : 1.0;
}

void THydrel7HeaterSim::SetIdentity(quint8 serialHigh, quint32 serialLow)
{
    SerialHigh = serialHigh;
    // The serial answer carries three low bytes, so only the lower 24 bits are kept: 16777221
    // becomes 5.
    SerialLow = serialLow & 0xFFFFFF;
    EepromImage = Hydrel7EepromImage(SerialLow);
}

void THydrel7HeaterSim::LineBaudRateChanged(qint32 bitsPerSecond)
{
    // At another speed the heater hears only garbage, so it answers nothing.
    WrongLineSpeed = bitsPerSecond != BaudRate;
}

bool THydrel7HeaterSim::SetFailureMode(const QString &name)
{
    return Modes.Select(name);
}

QStringList THydrel7HeaterSim::FailureModes() const
{
    return Modes.Names(9);
}

void THydrel7HeaterSim::Receive(const QByteArray &bytes)
{
    // Bytes heard while rebooting or at the wrong speed are dropped, not kept for later.
    if (WrongLineSpeed || Faults.Rebooting())
        return;
    StartClock();
    Reader.Append(bytes);
    while (auto request = Reader.Next()) {
        HeardCodes << request->Code;
        // Unlike the air heater, accepted requests are handled at once, in arrival order, with no
        // queue.
        if (Faults.Takes(QByteArray{char(request->Code), char(request->Data)}))
            Handle(*request);
    }
}

void THydrel7HeaterSim::Reply(quint8 code, quint8 b5, quint8 b6, quint8 b7, quint8 b8)
{
    Line.Send(SimHydrel7::Frame(SimHydrel7::ReplyFlags, code, b5, b6, b7, b8));
}

bool THydrel7HeaterSim::Confirm()
{
    // A set flag swallows exactly one start or stop confirmation. The command itself still acts.
    return !std::exchange(SkipNextConfirmation, false);
}

void THydrel7HeaterSim::Handle(const SimHydrel7::TRequest &request)
{
    switch (request.Code) {
    case StartCode:
        Ignite();
        if (Confirm())
            Reply(StartCode);
        break;
    case StopCode:
        SwitchOff();
        if (Confirm())
            Reply(StopCode);
        break;
    case FiTrainCode:
        // When unanswered, training does not happen either, so FiStored keeps its old value.
        if (FiUnanswered)
            break;
        FiStored = FiTrained;
        Reply(FiTrainCode, FiStored);
        break;
    case FiStoredCode:
        if (!FiUnanswered)
            Reply(FiStoredCode, FiStored, FiStored, FiStored);
        break;
    case StreamOnCode:
        // A second stream-on while streaming does nothing, so there is never a second cycle. The
        // first cycle goes out at once.
        if (!StatusTask)
            SendCycle();
        break;
    case StreamOffCode:
        // Clearing the id lets a later stream-on start the stream again.
        TScheduler::Instance().Cancel(StatusTask);
        StatusTask = 0;
        break;
    case VersionCode:
        Reply(VersionCode, 2, 0, 13);
        break;
    case EepromCode: {
        if (EdrUnanswered)
            break;
        // Offsets past the image read as 0. The reply echoes the start offset and three bytes:
        // data 10 gives bytes 10, 11 and 12.
        auto at = [this](int offset) { return offset < EepromImage.size() ? quint8(EepromImage[offset]) : quint8(0); };
        Reply(EepromCode, request.Data, at(request.Data), at(request.Data + 1), at(request.Data + 2));
        break;
    }
    case SerialCode:
        // The high serial byte is sent first, then the 24-bit low part most significant first.
        Reply(SerialCode, SerialHigh, quint8(SerialLow >> 16), quint8(SerialLow >> 8), quint8(SerialLow));
        break;
    case PumpTypeCode:
        // The pump type is stored and echoed back as received, without any check.
        PumpTypeValue = request.Data;
        Reply(PumpTypeCode, PumpTypeValue);
        break;
    default:
        break; // a command this heater does not have goes unanswered
    }
}

void THydrel7HeaterSim::StartClock()
{
    // Only one step task exists. The delay StepMs/Speed is truncated to whole milliseconds.
    if (StepTask)
        return;
    TScheduler &clock = TScheduler::Instance();
    StepTask = clock.CallAt(clock.Now() + qint64(StepMs / Speed), [this] { Step(); });
}

void THydrel7HeaterSim::StartByItself()
{
    StartClock();
    Ignite();
}

void THydrel7HeaterSim::StopByItself()
{
    SwitchOff();
}

void THydrel7HeaterSim::CutPower(int ms)
{
    Faults.CutPower(ms);
}

void THydrel7HeaterSim::Ignite()
{
    // A start is honoured only at pause. While prepurging or purging it is ignored, unlike on the
    // air heater.
    if (CurrentStage == Stage::Pause)
        EnterStage(Stage::Test);
}

void THydrel7HeaterSim::SwitchOff()
{
    // Test, Ignition, WarmingUp and Burning go to prepurging. A stop at pause or during purging
    // changes nothing.
    if (CurrentStage != Stage::Pause && CurrentStage != Stage::Prepurging && CurrentStage != Stage::Purging)
        EnterStage(Stage::Prepurging);
}

void THydrel7HeaterSim::EnterStage(quint8 stage)
{
    CurrentStage = stage;
    SecondsInStage = 0;
}

void THydrel7HeaterSim::Step()
{
    ++SecondsInStage;
    // Work time grows only outside pause, and it is lost on PowerOn.
    if (CurrentStage != Stage::Pause)
        ++WorkSeconds;
    // At most one stage change happens per step.
    for (const TStageStep &step : Programme)
        if (step.Stage == CurrentStage && step.Seconds > 0 && SecondsInStage >= step.Seconds) {
            EnterStage(step.Next);
            break;
        }
    // The liquid warms while the heater burns and cools slowly towards the air around it.
    Liquid = Burns(CurrentStage) ? std::min(82.0, Liquid + 0.6) : std::max(18.0, Liquid - 0.1);
    // A cold flame settles at 291 K, which is 18 °C. At 0.3 per step it reaches 720 K only
    // gradually.
    const double flameTarget = Burns(CurrentStage) ? 720 : 291;
    FlameKelvin += (flameTarget - FlameKelvin) * 0.3;
    // Step always schedules its successor, so once started the clock runs until PowerOn cancels
    // it.
    TScheduler &clock = TScheduler::Instance();
    StepTask = clock.CallAt(clock.Now() + qint64(StepMs / Speed), [this] { Step(); });
}

void THydrel7HeaterSim::SendCycle()
{
    using SimHydrel7::Frame;
    using SimHydrel7::StatusFlags;
    // The heater numbers its messages 1 to 5 and 101 to 105 in turn.
    const quint8 base = Alternate ? 100 : 0;
    // The base flips every cycle, so frames 1, 2, 3 and 5 alternate with 101, 102, 103 and 105,
    // while 104 and 107 are sent every cycle.
    Alternate = !Alternate;
    const bool running = CurrentStage != Stage::Pause;
    const quint8 blower = BlowerFor(CurrentStage);
    const quint8 plugTenths = CurrentStage == Stage::Test || CurrentStage == Stage::Ignition ? 85 : 0;
    const quint16 flame = quint16(std::lround(FlameKelvin));
    const qint8 liquid = qint8(std::lround(Liquid));
    const qint8 liquidOut = qint8(std::lround(running ? Liquid + 3 : Liquid));
    // The fault is reported only in stages above 2, so never at pause or during the test.
    const quint8 fault = CurrentStage > 2 ? FaultCode : 0;
    // Only the low 16 bits of the work time go out, high byte first.
    Line.Send(Frame(StatusFlags, base + 1, quint8(WorkSeconds >> 8), quint8(WorkSeconds), 0, fault));
    // The measured speed is 0 when the blower is off, which keeps blower - 2 from wrapping.
    Line.Send(Frame(StatusFlags, base + 2, FuelPumpFor(CurrentStage), blower, blower ? blower - 2 : 0, running ? 10 : 0));
    Line.Send(Frame(StatusFlags, base + 3, running ? 1 : 0, plugTenths, running ? 13 : 12, CurrentStage));
    Line.Send(Frame(StatusFlags, base + 5, 0, 0, quint8(qint8(liquid + 5)), 0));
    // The flame goes out as two bytes, high byte first: 720 K is sent as 2, 208.
    Line.Send(Frame(StatusFlags, 104, quint8(liquid), quint8(liquidOut), quint8(flame >> 8), quint8(flame)));
    Line.Send(Frame(StatusFlags, 107));
    TScheduler &clock = TScheduler::Instance();
    // The cycle period is not scaled by Speed, unlike the step clock.
    StatusTask = clock.CallAt(clock.Now() + CyclePeriodMs, [this] { SendCycle(); });
}

void THydrel7HeaterSim::PowerOn()
{
    TScheduler &clock = TScheduler::Instance();
    // The stream stays off until the next stream-on. FaultCode, FiStored, the pump type and the
    // temperatures are kept.
    clock.Cancel(StatusTask);
    clock.Cancel(StepTask);
    StatusTask = StepTask = 0;
    Reader = SimHydrel7::TRequestReader();
    EnterStage(Stage::Pause);
    WorkSeconds = 0;
    Alternate = false;
}
