/*
 * The shared part of the current-protocol air heaters. SharedModel fills the descriptor fields
 * both models take. The constructor passes the row base TempExternal and keeps the model's fault
 * byte offset. The overrides decode the status answer, name the stage and mode, and allow the
 * blower only in one pause mode.
 */
#include "current/AirHeater.h"

namespace {

// Blower speeds above this are no reading and show as 0.
constexpr double BlowerLimit = 150;
// The external sensor sends this when none is fitted.
constexpr quint8 NoExternalSensor = 127;

} // namespace

TCurrentModel TAirHeater::SharedModel()
{
    TCurrentModel model;
    model.RefusalName = QStringLiteral("Zephal");
    model.Serial = TSerialLayout::OneByteHigh;
    model.Version = TVersionLayout::FourNumbers;
    model.SupplyOffset = 32;
    model.FlameOffset = 27;
    model.PanelSections = {TPanelSection::FuelPumping, TPanelSection::SettingsZ1};
    model.HiddenLegendEntries = {TLegendEntry::Overheat};
    model.LegendCaptions = {{TLegendCaption::Liquid, QStringLiteral("T air(ext. sensor) (°C)")}};
    model.GridCaptions = CurrentCommonGridCaptions() << QStringLiteral("T air(ext. sensor)") << QStringLiteral("T plate")
                                                     << QStringLiteral("Voltage") << QStringLiteral("Faultcode");
    model.EdrRefusal = QStringLiteral("Can't read EDR: Zephal launched");
    return model;
}

TAirHeater::TAirHeater(const TCurrentModel &model, int faultOffset, const TGridUnits &units)
    : TCurrentRowProduct(model, units, &TProduct::TempExternal), FaultOffset(faultOffset)
{
}

void TAirHeater::DecodeStatusFields(const QByteArray &frame)
{
    DecodeTimesAndBlower(frame, BlowerLimit);
    FuelPumpFrequency = FuelPumpFromPeriod(FrameBE(frame, 18, 2));
    // Plug PWM is the byte times 200: a byte of 3 gives 600.
    PlugPwm = FrameByte(frame, 24) * 200.0;
    DecodeFlame(frame);
    const quint8 external = FrameByte(frame, 30);
    TempExternal = external == NoExternalSensor ? 0 : external;
    TempPlate = FrameByte(frame, 31);
    NoteCarried(frame, TReading::Plate, 31, 1);
    DecodeSupply(frame);
    // No liquid temperature is read here; it is zeroed on each decode.
    TempLiquid = 0;
    FaultCode = FrameByte(frame, FaultOffset);
}

void TAirHeater::UpdateStateText()
{
    struct TRange {
        int Stage, FirstMode, LastMode;
        const char *Text;
    };
    static const TRange texts[] = {
        {0, 0, 1, "Pause"},         {0, 2, 2, "Checking bowler"}, {0, 4, 4, "Fuel pumping"},
        {1, 0, 0, "Switching off"}, {2, 0, 4, "Ignition"},        {3, 0, 0, "Burning"},
        {3, 4, 4, "Switching off"}, {3, 5, 5, "Ventilation"},     {3, 6, 9, "Ignition"},
        {3, 10, 10, "Switching off"}, {4, 0, 2, "Switching off"},
    };
    // This is the fallback for a pair no range covers: stage 0 mode 3 gives "Unknown:ST:0MD:3".
    StateText = QStringLiteral("Unknown:ST:%1MD:%2").arg(Stage).arg(Mode);
    // The ranges do not overlap, so at most one replaces the fallback.
    for (const TRange &range : texts)
        if (Stage == range.Stage && Mode >= range.FirstMode && Mode <= range.LastMode)
            StateText = QString::fromLatin1(range.Text);
}

bool TAirHeater::BlowerAllowedWhileLaunched() const
{
    // Stage 0 mode 2 is the blower check in the table above.
    return Stage == 0 && Mode == 2;
}
