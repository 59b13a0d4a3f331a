/*
 * Defines the Hydrel-7S model once, as a namespace-scope object, and TOrvel, which hands that
 * model, the grid units and the liquid temperature member to TCurrentRowProduct. The base calls
 * back into TOrvel to decode a status frame from fixed byte positions, to turn a stage and mode
 * pair into a state text, to name fault codes from the shared current-family table and to build
 * the EDR report with the common heater layout. The fuel pump is started by two commands sent one
 * after the other.
 */
#include "current/Orvel.h"
#include "current/CurrentFrame.h"
#include "current/CurrentTables.h"
#include "current/EdrReport.h"
#include "product/Presentation.h"
#include <map>

namespace {

// The lambda runs once during static initialization; Hydrel7SModel and every TOrvel refer to this
// single object.
const TCurrentModel Hydrel7S = [] {
    TCurrentModel model;
    model.Caption = QStringLiteral("Hydrel-7S");
    model.BaudRate = TBaudRate::Br2400;
    model.TitleName = QStringLiteral("Hydrel-7S");
    model.RefusalName = QStringLiteral("Hydrel-7S");
    model.Serial = TSerialLayout::TwoByteHigh;
    model.Version = TVersionLayout::FiveBytes;
    model.SupplyOffset = 27;
    model.FlameOffset = 22;
    model.PanelSections = {TPanelSection::FuelPumping, TPanelSection::CirculationPump};
    model.HiddenLegendEntries = {TLegendEntry::Overheat};
    model.LegendCaptions = {{TLegendCaption::Liquid, QStringLiteral("T liq. (°C)")}};
    // The four captions of this heater follow the common ones, in the order liquid, plate,
    // voltage, fault code.
    model.GridCaptions = CurrentCommonGridCaptions()
                         << QStringLiteral("T liq.") << QStringLiteral("T plate") << QStringLiteral("Voltage")
                         << QStringLiteral("Faultcode");
    model.EdrRefusal = QStringLiteral("Can't read EDR: Hydrel-7S launched");
    model.PumpFuelRefusal = QStringLiteral("Невозможно выполнить. Изделие запущено.");
    return model;
}();

// Blower speeds above this are no reading and show as 0.
constexpr double BlowerLimit = 200;
// The external sensor sends this when none is fitted.
constexpr quint8 NoExternalSensor = 127;

// Its grid writes seconds in Cyrillic.
const TGridUnits GridUnits{QStringLiteral(" с"), QStringLiteral(" Hz"), QStringLiteral(" V")};

} // namespace

const TCurrentModel &Hydrel7SModel()
{
    return Hydrel7S;
}

// The base takes the model by reference, which works because Hydrel7S lives for the whole program.
TOrvel::TOrvel() : TCurrentRowProduct(Hydrel7S, GridUnits, &TProduct::TempLiquid) {}

void TOrvel::UpdateStateText()
{
    // Keyed by (Stage, Mode) and built on the first call only; for example, Stage 2 with Mode 3
    // gives "Ignition1".
    static const std::map<std::pair<int, int>, QString> texts = {
        {{0, 0}, QStringLiteral("Unknown")},
        {{0, 1}, QStringLiteral("Pause")},
        {{0, 2}, QStringLiteral("FI cooling")},
        {{0, 3}, QStringLiteral("Ventilation")},
        {{1, 1}, QStringLiteral("Waiting")},
        {{2, 0}, QStringLiteral("Cooling before start")},
        {{2, 1}, QStringLiteral("Plug heating")},
        {{2, 2}, QStringLiteral("Preparing to ignition")},
        {{2, 3}, QStringLiteral("Ignition1")},
        {{2, 4}, QStringLiteral("Ignition2")},
        {{2, 5}, QStringLiteral("Purging after flame failure")},
        {{2, 6}, QStringLiteral("Warming combustion chamber")},
        {{2, 7}, QStringLiteral("Purging after ignition failure")},
        {{3, 0}, QStringLiteral("Low")},
        {{3, 1}, QStringLiteral("Low=>Medium")},
        {{3, 2}, QStringLiteral("High")},
        {{3, 3}, QStringLiteral("High=>Low")},
        {{3, 4}, QStringLiteral("Purging")},
        {{3, 5}, QStringLiteral("Waiting")},
        {{3, 6}, QStringLiteral("Purging after flame failure")},
        {{3, 7}, QStringLiteral("Pump")},
        {{3, 8}, QStringLiteral("Medium")},
        {{4, 0}, QStringLiteral("Switching off")},
        {{4, 1}, QStringLiteral("Purging after failure")},
        {{4, 2}, QStringLiteral("Purging after with FI failure")},
        {{4, 3}, QStringLiteral("Purging w/o FP work")},
    };
    // The raw pair is written first, so a pair missing from the table still shows: Stage 5 with
    // Mode 1 gives "ST:5MD:1".
    StateText = QStringLiteral("ST:%1MD:%2").arg(Stage).arg(Mode);
    const auto known = texts.find({Stage, Mode});
    if (known != texts.end())
        StateText = known->second;
}

QString TOrvel::FaultName(quint8 code) const
{
    return CurrentFaultName(code);
}

void TOrvel::DecodeStatusFields(const QByteArray &frame)
{
    DecodeTimesAndBlower(frame, BlowerLimit);
    // Byte 21 is scaled by 1/100, so 150 gives 1.5.
    FuelPumpFrequency = FrameByte(frame, 21) / 100.0;
    // Byte 18 is multiplied by 200, so 5 gives 1000.
    PlugPwm = FrameByte(frame, 18) * 200.0;
    DecodeFlame(frame);
    TempLiquid = FrameByte(frame, 24);
    NoteCarried(frame, TReading::Liquid, 24, 1);
    const quint8 external = FrameByte(frame, 30);
    // Any value other than 127 is taken as it is.
    TempExternal = external == NoExternalSensor ? 0 : external;
    TempPlate = FrameByte(frame, 26);
    NoteCarried(frame, TReading::Plate, 26, 1);
    DecodeSupply(frame);
    FaultCode = FrameByte(frame, 41);
}

QString TOrvel::PumpFuelRunLogHeader() const
{
    // Every field, including the last, ends with a semicolon.
    return QStringLiteral("Стадия;режим;Вр.Работы;Вр.на стадии;Вр. на режиме;Об.заданные;Об.считанные;Частота ТН;"
                          "U свечи;Импульс ШИМ свечи/1000;ИП;Т внешн. датчика;T платы;U;Неисправность;");
}

bool TOrvel::BlowerAllowedWhileLaunched() const
{
    // Only the pair that the state table calls "Ventilation" lets the blower run while the heater
    // is launched.
    return Stage == 0 && Mode == 3;
}

QStringList TOrvel::EdrReport() const
{
    // Uses the same report layout as the new-revision Zephal-33.
    return HeaterEdrReport(EepromImage);
}

void TOrvel::RunPump(quint16 minutes)
{
    // The pump is a convenience: a failure here has nothing to tell the user.
    try {
        // Command 34 is sent before command 33. An exception from the first command also skips the
        // second, because both sit in one try block.
        SendCommand(3, 0, 34, QByteArray(1, '\0'));
        // Minutes go high byte first, so 300 minutes becomes the bytes 0x01 and 0x2C.
        SendCommand(3, 0, 33, Payload({quint8(minutes >> 8), quint8(minutes & 0xFF)}));
    } catch (...) {
    }
}
