/*
 * Simulates an old-revision air heater on a line where each request is a single command code.
 * Receive parses codes, logs them and queues the ones THeaterFaults lets through. AnswerNext then
 * answers one code per ResponseMs, so answers leave in arrival order. A second scheduler task,
 * Step, ticks once per simulated second; it moves the stage from ignition through warm-up to
 * burning, or from switching off to pause, and pulls the flame and plate temperatures towards
 * targets for the stage. Answers go out through TLineFaults, whose sink drops them while the
 * heater reboots, and PowerOn clears the queue and both tasks.
 */
#include "sim/legacy_air/AirHeaterSim.h"
#include <algorithm>
#include <cmath>

namespace {
// Temperatures relax towards this value outside the flame stages, and requests 15 and 16 report it
// as well.
constexpr double AmbientC = 18.0;
constexpr quint16 VoltageTenths = 126;
// How long the heater stays in a stage after a start or a stop before it moves on by itself.
constexpr int IgnitionSeconds = 6;
constexpr int WarmUpSeconds = 5;
constexpr int SwitchOffSeconds = 8;

// Stage 4 is never entered. The stage number goes out as-is in the answers to codes 1, 3 and 23.
enum Stage : quint8 { Pause = 0, Ignition = 1, WarmUp = 2, Burning = 3, SwitchingOff = 5 };

// Fields follow TAirVariant's order: caption, fuel pump, calibration, overheat sensor, batch,
// number, version. Corva has neither pump nor calibration answers, but it reads the overheat
// sensor.
const TAirVariant Variants[] = {
    {QStringLiteral("Zephal-3/-33/-6 [old rev.]"), true, true, false, 5, 1193046, 3, 12},
    {QStringLiteral("Corva"), false, false, true, 12, 345678, 2, 7},
};

// Writes the most significant byte first, so 57 at width 4 becomes 00 00 00 39. The caller keeps
// offset + width within the image.
void PutBE(QByteArray &image, int offset, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        image[offset + i] = char(quint8(value >> (8 * (width - 1 - i))));
}

// Counters and the last starts as a heater in service would have them.
QByteArray BuildImage()
{
    // Every byte not set below stays zero.
    QByteArray image(256, '\0');
    // Byte 0 holds the same calibration value that requests 18 and 25 report.
    image[0] = char(TAirHeaterSim::CalibrationValue);
    image[3] = char(4); // the coldest start so far, °C
    PutBE(image, 4, 57, 4);
    PutBE(image, 8, 55, 4);
    PutBE(image, 12, 2, 4);
    // The total is stored in seconds: 259200 + 18000 + 1020 + 9 = 278229.
    PutBE(image, 16, 3 * 86400 + 5 * 3600 + 17 * 60 + 9, 4);
    PutBE(image, 20, 1, 4);
    // There are four records of 12 bytes from offset 24: air °C, attempts, two 4-byte big-endian
    // counts, fault and fault count. They fill bytes 24 to 71.
    const struct {
        quint8 AirC, Attempts;
        quint32 Before15, Work;
        quint8 Fault, Faults;
    } records[] = {{12, 1, 420, 3600, 0, 0}, {8, 2, 610, 5400, 0, 0}, {4, 2, 900, 59, 5, 1}, {15, 1, 0, 7200, 0, 0}};
    for (int k = 0; k < 4; ++k) {
        const int at = 24 + 12 * k;
        image[at] = char(records[k].AirC);
        image[at + 1] = char(records[k].Attempts);
        PutBE(image, at + 2, records[k].Before15, 4);
        PutBE(image, at + 6, records[k].Work, 4);
        image[at + 10] = char(records[k].Fault);
        image[at + 11] = char(records[k].Faults);
    }
    return image;
}

// The heater's temperature sensors: volts over 1023 steps of 5 V, 10 mV per kelvin.
quint16 SensorWord(double celsius)
{
    // At 18 °C the sensor gives 0.18 + 2.73 = 2.91 V, and 2.91 × 1023 / 5 = 595.39, which rounds
    // to 595.
    return quint16(std::lround((celsius / 100 + 2.73) * 1023 / 5));
}

double Towards(double value, double target, double rate)
{
    // Each call covers the fraction rate of the remaining gap. For example, 18 moving towards 180
    // at 0.3 becomes 66.6.
    return value + (target - value) * rate;
}
} // namespace

const TAirVariant *FindAirVariant(const QString &model)
{
    // Case-insensitive and first match wins. The pointer refers to the static table, and the
    // result is nullptr for an unknown caption.
    for (const TAirVariant &variant : Variants)
        if (variant.Model.compare(model, Qt::CaseInsensitive) == 0)
            return &variant;
    return nullptr;
}

QStringList AirVariantModels()
{
    QStringList models;
    for (const TAirVariant &variant : Variants)
        models << variant.Model;
    return models;
}

// Member order puts Reader and Line before Faults, matching the initialiser list. Both lambdas
// capture this, so they must not outlive the simulator.
TAirHeaterSim::TAirHeaterSim(const TAirVariant &variant, quint32 seed)
    : Variant(variant), Line(0x00, seed, [this](const QByteArray &bytes) {
          // Output is dropped while Faults reports a reboot, so answers already scheduled vanish
          // during a power cut.
          if (Send && !Faults.Rebooting())
              Send(bytes);
      }),
      Faults([this] { PowerOn(); }), Image(BuildImage())
{
}

TAirHeaterSim::~TAirHeaterSim()
{
    // Both tasks call back into this object, so they are cancelled before it goes away.
    TScheduler &clock = TScheduler::Instance();
    clock.Cancel(AnswerTask);
    clock.Cancel(StepTask);
}

void TAirHeaterSim::SetSpeed(double factor)
{
    // A zero or negative factor falls back to 1.0, which also keeps the division in StartClock
    // finite.
    Speed = factor > 0 ? factor : 1.0;
}

void TAirHeaterSim::LineBaudRateChanged(qint32 bitsPerSecond)
{
    // The heater understands only 2400 bps. At any other rate Receive drops every byte without
    // buffering it.
    WrongLineSpeed = bitsPerSecond != 2400;
}

bool TAirHeaterSim::SetFailureMode(const QString &name)
{
    return Modes.Select(name);
}

QStringList TAirHeaterSim::FailureModes() const
{
    return Modes.Names(5);
}

void TAirHeaterSim::Receive(const QByteArray &bytes)
{
    if (WrongLineSpeed || Faults.Rebooting())
        return;
    // Any traffic starts the per-second clock; the call does nothing if the clock is already
    // running.
    StartClock();
    Reader.Append(bytes);
    // Reader can hold a partly heard request across calls. HeardCodes logs every code, including
    // those THeaterFaults does not pass on.
    while (const std::optional<quint8> code = Reader.Next()) {
        HeardCodes << *code;
        if (Faults.Takes(QByteArray(1, char(*code))))
            Waiting << *code;
    }
    // At most one answer task is pending; AnswerTask 0 means none is. Codes arriving meanwhile
    // just lengthen the queue.
    if (AnswerTask == 0 && !Waiting.isEmpty()) {
        TScheduler &clock = TScheduler::Instance();
        AnswerTask = clock.CallAt(clock.Now() + ResponseMs, [this] { AnswerNext(); });
    }
}

void TAirHeaterSim::AnswerNext()
{
    // The id is cleared first so that the check below, and any later Receive, can schedule again.
    AnswerTask = 0;
    if (Waiting.isEmpty())
        return;
    // A code without an answer still uses up its slot. Three codes heard together get their turns
    // at 20, 40 and 60 ms.
    if (const std::optional<QByteArray> answer = AnswerTo(Waiting.takeFirst()))
        Line.Send(*answer);
    if (!Waiting.isEmpty()) {
        TScheduler &clock = TScheduler::Instance();
        AnswerTask = clock.CallAt(clock.Now() + ResponseMs, [this] { AnswerNext(); });
    }
}

quint8 TAirHeaterSim::StatusByte() const
{
    // Bit 0: the controller is powered; bit 1: a fault is reported in the status answer.
    return quint8(0x01 | (FaultCode != 0 ? 0x02 : 0));
}

std::optional<QByteArray> TAirHeaterSim::AnswerTo(quint8 code)
{
    const quint8 s = StatusByte();
    const bool running = HeaterStage != Pause;
    // The blower runs at 55 while burning, at 35 in the other running stages or after request 51
    // at pause, and at 0 otherwise.
    const double blower = HeaterStage == Burning ? 55 : running || Blowing ? 35 : 0;
    switch (code) {
    case 1:
    case 3:
        return AirWire::Answer(s, HeaterStage, FaultCode);
    case 4:
        return AirWire::Answer(s, Variant.VersionMajor, Variant.VersionMinor);
    case 7:
        return AirWire::Word(s, VoltageTenths);
    case 15:
        // The overheat sensor sits on the heat exchanger, a little cooler than the plate.
        return AirWire::Word(s, SensorWord(Variant.OverheatSensor ? std::max(AmbientC, PlateC - 5) : AmbientC));
    case 16:
        return AirWire::Word(s, SensorWord(PlateC));
    case 18:
        // This goes unanswered on a variant without calibration or in the no-calibration mode; the
        // same rule holds for 25.
        if (!Variant.Calibration || NoCalibration)
            return std::nullopt;
        return AirWire::Answer(s, 0, CalibrationValue);
    case 23:
        // The answer carries the stage after the start, so it is 1 if the heater was at pause or
        // switching off.
        Ignite();
        return AirWire::Answer(s, HeaterStage, 0);
    case 24: {
        QByteArray dump = AirWire::Dump(Image);
        // XOR with a nonzero constant always changes byte 256, which is how bad-dump-sum spoils
        // the dump.
        if (BadDumpSum)
            dump[256] = char(quint8(dump[256]) ^ 0x5A);
        return dump;
    }
    case 25:
        if (!Variant.Calibration || NoCalibration)
            return std::nullopt;
        return AirWire::Answer(s, CalibrationValue, 0);
    case 26:
        // The answer is in kelvin, so a flame at 180 °C is sent as 453.
        return AirWire::Word(s, quint16(std::lround(FlameC + 273)));
    case 29:
        // The second byte is the first minus 2, floored at 0: 55 gives 53.
        return AirWire::Answer(s, quint8(blower), quint8(std::max(0.0, blower - 2)));
    case 35: {
        // A variant without a pump returns here and does not fall through to the acknowledgement
        // in default, even though 35 lies in 34..110.
        if (!Variant.FuelPump)
            return std::nullopt;
        const int tenths = HeaterStage == Burning ? 40 : HeaterStage == Ignition || HeaterStage == WarmUp ? 25 : 0;
        return AirWire::Answer(s, quint8(tenths), 0);
    }
    case 51:
        // The blow-only run starts only at pause. A running heater keeps its stage blower.
        if (!running)
            Blowing = true;
        return AirWire::Answer(s, 0, 0);
    case 52:
        SwitchOff();
        return AirWire::Answer(s, 0, 0);
    case 56:
        // Bits 16–23 of the number go here and the low 16 bits in answer 57. For Corva, 345678
        // splits into 5 and 17998.
        return AirWire::Answer(s, Variant.Batch, quint8(Variant.Number >> 16));
    case 57:
        return AirWire::Word(s, quint16(Variant.Number & 0xFFFF));
    // For example, 40 gets an empty acknowledgement, while 111 or 2 gets nothing.
    default:
        // Settings and probes: acknowledged; codes the heater does not know go unanswered.
        if (code == 27 || code == 37 || code == 30 || (code >= 34 && code <= 110))
            return AirWire::Answer(s, 0, 0);
        return std::nullopt;
    }
}

void TAirHeaterSim::StartByItself()
{
    // A start from the heater's own control may come before any line traffic has started the
    // clock.
    StartClock();
    Ignite();
}

void TAirHeaterSim::StopByItself()
{
    SwitchOff();
}

void TAirHeaterSim::CutPower(int ms)
{
    Faults.CutPower(ms);
}

void TAirHeaterSim::Ignite()
{
    // A start is ignored during ignition, warm-up and burning. While switching off, it restarts
    // ignition.
    if (HeaterStage == Pause || HeaterStage == SwitchingOff)
        Enter(Ignition);
}

void TAirHeaterSim::SwitchOff()
{
    // Blowing is cleared even at pause, so a stop also ends a blow-only run.
    Blowing = false;
    if (HeaterStage != Pause && HeaterStage != SwitchingOff)
        Enter(SwitchingOff);
}

void TAirHeaterSim::Enter(quint8 stage)
{
    HeaterStage = stage;
    SecondsInStage = 0;
}

void TAirHeaterSim::StartClock()
{
    // Only one step task exists at a time.
    if (StepTask != 0)
        return;
    TScheduler &clock = TScheduler::Instance();
    // The delay is 1000/Speed ms, rounded, and at least 1 ms. Speed 4 gives 250 ms, and speed 5000
    // would give 0, so it becomes 1.
    StepTask = clock.CallAt(clock.Now() + std::max<qint64>(1, std::llround(1000 / Speed)), [this] { Step(); });
}

void TAirHeaterSim::Step()
{
    // Clearing the id lets the StartClock call at the end schedule the next tick.
    StepTask = 0;
    ++SecondsInStage;
    switch (HeaterStage) {
    case Ignition:
        if (SecondsInStage >= IgnitionSeconds)
            Enter(WarmUp);
        break;
    case WarmUp:
        if (SecondsInStage >= WarmUpSeconds)
            Enter(Burning);
        break;
    case SwitchingOff:
        if (SecondsInStage >= SwitchOffSeconds)
            Enter(Pause);
        break;
    default:
        break;
    }
    // Ignition is not counted as flame, so during ignition the plate still aims at ambient
    // temperature.
    const bool flame = HeaterStage == WarmUp || HeaterStage == Burning;
    FlameC = Towards(FlameC, flame ? 180 : AmbientC, 0.3);
    PlateC = Towards(PlateC, HeaterStage == Burning ? 80 : flame ? 45 : AmbientC, 0.15);
    // Once started, the clock keeps ticking even at pause, until PowerOn cancels it.
    StartClock();
}

void TAirHeaterSim::PowerOn()
{
    TScheduler &clock = TScheduler::Instance();
    clock.Cancel(AnswerTask);
    clock.Cancel(StepTask);
    AnswerTask = StepTask = 0;
    // Pending commands and a half-read request are dropped. FaultCode, the image, the log and the
    // temperatures are kept, and the clock waits for the next Receive or start.
    Waiting.clear();
    Reader = AirWire::TRequestReader();
    Blowing = false;
    Enter(Pause);
}
