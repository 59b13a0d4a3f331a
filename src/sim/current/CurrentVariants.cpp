/*
 * Holds the fixed table of current-protocol heater models the simulator can play, and looks them
 * up by name. Each builder fills a TCurrentVariant with its line speed, identity answers,
 * programme, EEPROM builder and a status layout. The layout gives the frame offset, width and
 * encoding of each value, and the two air heaters share one layout through AirHeaterStatus.
 * Variants builds the four entries once, on first use, into a static vector. FindCurrentVariant
 * and CurrentVariantModels both read from that vector, so the pointers they return and the order
 * of the list follow it.
 */
#include "sim/current/CurrentVariants.h"
#include "sim/current/CurrentEeprom.h"
#include "sim/current/CurrentProgrammes.h"
#include <vector>

namespace {
// Every model answers its status with more payload bytes than the handlers read, as a heater is free
// to: the fields sit at the same offsets, the bytes after them are zero.
constexpr int StatusPayloadBytes = 60;

// Liquid heater. Its pump frequency goes out as hundredths of a hertz in one byte, so PutField
// holds it to 255, that is 2.55 Hz. It reports a liquid temperature, which the air layout leaves
// out.
TCurrentVariant Hydrel7S()
{
    TCurrentVariant hydrel;
    hydrel.Model = QStringLiteral("Hydrel-7S");
    hydrel.BaudRate = 2400;
    // Frame offsets count from the start byte. With the payload starting at offset 5, the 60
    // payload bytes reach frame offset 64, so a fault code at 41 lies well inside them.
    hydrel.Status = {.PayloadLength = StatusPayloadBytes, // fields up to frame offset 41
                     .Stage = {5, 1, Encode::Whole},
                     .Mode = {6, 1, Encode::Whole},
                     .WorkTime = {7, 3, Encode::Whole},
                     .StageTime = {10, 3, Encode::Whole},
                     .ModeTime = {13, 3, Encode::Whole},
                     .BlowerSet = {16, 1, Encode::Whole},
                     .BlowerActual = {17, 1, Encode::Whole},
                     .PlugPwm = {18, 1, Encode::Whole},
                     .FuelPump = {21, 1, Encode::Hundredths},
                     .FlameIndicator = {22, 2, Encode::Kelvin},
                     .TempLiquid = {24, 1, Encode::Whole},
                     .TempPlate = {26, 1, Encode::Whole},
                     .Voltage = {27, 2, Encode::Tenths},
                     .TempExternal = {30, 1, Encode::SensorCelsius},
                     .FaultCode = {41, 1, Encode::Whole}};
    hydrel.SerialPrefixBytes = 2;
    hydrel.SerialPrefix = 7;
    hydrel.SerialNumber = 1234;
    hydrel.VersionAnswer = QByteArray("\x01\x02\x00\x03\x11", 5); // 1.2.0.3.17
    // The variant stores the EEPROM builder function, not an image, so the image is built wherever
    // BuildEeprom is called.
    hydrel.Programme = LiquidHeaterProgramme();
    hydrel.BuildEeprom = &LiquidHeaterEeprom;
    return hydrel;
}

// The two air heaters share their status answer but for the fault code's place.
TStatusLayout AirHeaterStatus(int faultOffset)
{
    // Any field not named here keeps TField's default offset of -1, so PutField skips it;
    // TempLiquid is one such field. The pump goes out as a two-byte period at 18–19, and the plug
    // PWM comes after it at 24.
    return {.PayloadLength = StatusPayloadBytes, // fields up to frame offset faultOffset
            .Stage = {5, 1, Encode::Whole},
            .Mode = {6, 1, Encode::Whole},
            .WorkTime = {7, 3, Encode::Whole},
            .StageTime = {10, 3, Encode::Whole},
            .ModeTime = {13, 3, Encode::Whole},
            .BlowerSet = {16, 1, Encode::Whole},
            .BlowerActual = {17, 1, Encode::Whole},
            .PlugPwm = {24, 1, Encode::Whole},
            .FuelPump = {18, 2, Encode::PumpPeriod},
            .FlameIndicator = {27, 2, Encode::Kelvin},
            .TempPlate = {31, 1, Encode::Whole},
            .Voltage = {32, 2, Encode::Tenths},
            .TempExternal = {30, 1, Encode::SensorCelsius},
            .FaultCode = {faultOffset, 1, Encode::Whole}};
}

TCurrentVariant Zephal33D()
{
    TCurrentVariant zephal;
    zephal.Model = QStringLiteral("Zephal-33 [new rev.]");
    zephal.BaudRate = 2400;
    // A fault code at frame offset 56 is payload index 51, still inside the 60 payload bytes.
    zephal.Status = AirHeaterStatus(56);
    zephal.ExternalSensor = true;
    zephal.SerialPrefixBytes = 1;
    zephal.SerialPrefix = 33;
    zephal.SerialNumber = 120456;
    zephal.VersionAnswer = QByteArray("\x00\x12\x83\x05", 4); // 18.3.1.5
    zephal.Programme = Zephal33Programme();
    zephal.BuildEeprom = &Zephal33Eeprom;
    return zephal;
}

TCurrentVariant Zephal1()
{
    TCurrentVariant zephal;
    zephal.Model = QStringLiteral("Zephal-1");
    zephal.BaudRate = 9600;
    // This is the same air layout with the fault code two bytes earlier, at 54. This model also
    // runs the line at 9600 instead of 2400.
    zephal.Status = AirHeaterStatus(54);
    zephal.ExternalSensor = true;
    zephal.SerialPrefixBytes = 1;
    zephal.SerialPrefix = 1;
    zephal.SerialNumber = 98765;
    zephal.VersionAnswer = QByteArray("\x00\x07\x02\x0B", 4); // 7.2.0.11
    zephal.Programme = Zephal1Programme();
    zephal.BuildEeprom = &Zephal1Eeprom;
    return zephal;
}

TCurrentVariant CorvaMini()
{
    TCurrentVariant corva;
    corva.Model = QStringLiteral("Corva-mini");
    corva.BaudRate = 19200;
    // Corva-mini is the only variant here given wake-up bytes and a wake-up baud rate of its own:
    // 2400, against its working rate of 19200.
    corva.WakeUp = QByteArray("\x96\x96\x97\x97", 4);
    corva.WakeUpBaudRate = 2400;
    // Times are narrower here. PutField caps each value at its width, so a two-byte work time
    // holds at most 65535 s and a one-byte mode time at most 255 s.
    corva.Status = {.PayloadLength = StatusPayloadBytes, // fields up to frame offset 54
                    .Stage = {5, 1, Encode::Whole},
                    .Mode = {6, 1, Encode::Whole},
                    .WorkTime = {7, 2, Encode::Whole},
                    .StageTime = {9, 2, Encode::Whole},
                    .ModeTime = {11, 1, Encode::Whole},
                    .BlowerSet = {12, 1, Encode::Whole},
                    .BlowerActual = {13, 1, Encode::Whole},
                    .PlugPwm = {20, 1, Encode::Whole},
                    .FuelPump = {14, 2, Encode::PumpPeriod},
                    .FlameIndicator = {23, 2, Encode::Kelvin},
                    .TempLiquid = {27, 1, Encode::Whole},
                    .TempPlate = {29, 1, Encode::Whole},
                    .TempOverheat = {28, 1, Encode::Whole},
                    .Voltage = {30, 2, Encode::Tenths},
                    .CirculationPump = {21, 1, Encode::Whole},
                    .FanRelay = {22, 1, Encode::Whole},
                    .FaultCode = {54, 1, Encode::Whole}};
    corva.SerialPrefixBytes = 1;
    corva.SerialPrefix = 15;
    corva.SerialNumber = 2024017;
    corva.VersionAnswer = QByteArray("\x00\x03\x81\x02", 4); // 3.1.1.2
    corva.Programme = CorvaMiniProgramme();
    corva.BuildEeprom = &CorvaMiniEeprom;
    return corva;
}

const std::vector<TCurrentVariant> &Variants()
{
    // A function-local static is built once, on the first call, and is never changed afterwards,
    // so pointers into it stay valid for the rest of the program.
    static const std::vector<TCurrentVariant> variants = {Hydrel7S(), Zephal33D(), Zephal1(), CorvaMini()};
    return variants;
}
} // namespace

const TCurrentVariant *FindCurrentVariant(const QString &model)
{
    // Searches in table order and ignores case, so "zephal-1" finds "Zephal-1". An unknown name
    // gives nullptr.
    for (const TCurrentVariant &variant : Variants())
        if (variant.Model.compare(model, Qt::CaseInsensitive) == 0)
            return &variant;
    return nullptr;
}

QStringList CurrentVariantModels()
{
    // Captions come back in table order: Hydrel-7S, Zephal-33 [new rev.], Zephal-1, Corva-mini.
    QStringList models;
    for (const TCurrentVariant &variant : Variants())
        models << variant.Model;
    return models;
}
