/*
 * Holds the texts and formulas the current-family models share: fault names with per-model
 * overrides, the eleven grid values, the run log's header and row, the chart points, the fuel-pump
 * frequency and the stage names. Each function reads a TProduct's decoded fields and returns text
 * or plot points; the only state is the static name tables.
 */
#include "current/CurrentTables.h"
#include "product/NumberText.h"
#include "product/Presentation.h"
#include "product/Product.h"

QString CurrentFaultName(quint8 code, const std::map<int, QString> &overrides)
{
    static const std::map<int, QString> names = {
        {1, QStringLiteral("HE overheating")},
        {2, QStringLiteral("Possible overheating on T sensor")},
        {4, QStringLiteral("Built-in T sensor failure")},
        {5, QStringLiteral("FI failure")},
        {6, QStringLiteral("T sensor failure")},
        {8, QStringLiteral("Flame failure")},
        {9, QStringLiteral("Plug failure")},
        {10, QStringLiteral("Air pump motor failure")},
        {12, QStringLiteral("Voltage boost")},
        {13, QStringLiteral("No further activation attempt is possible")},
        {15, QStringLiteral("Low voltage")},
        {16, QStringLiteral("Too long ventilation period")},
        {17, QStringLiteral("Fuel pump failure")},
        {20, QStringLiteral("No connection between Control panel and the heater")},
        {27, QStringLiteral("Air pump’ motor won’t rotate")},
        {28, QStringLiteral("Air pump’ motor won’t switch off")},
        {29, QStringLiteral("Flamout count exceeded")},
        {78, QStringLiteral("Flameout")},
    };
    // A model's override wins over the shared name, so one model can rename or add a code. A code
    // found in neither table gives an empty text, which callers take as no name.
    if (const auto own = overrides.find(code); own != overrides.end())
        return own->second;
    const auto known = names.find(code);
    return known != names.end() ? known->second : QString();
}

QStringList CurrentCommonGridCaptions()
{
    return {QStringLiteral("Workmode"),     QStringLiteral("Worktime"),     QStringLiteral("SB"),
            QStringLiteral("ASB"),          QStringLiteral("FP Frequency"), QStringLiteral("Plug voltage"),
            QStringLiteral("FI")};
}

QStringList CurrentGridValues(const TProduct &product, double plugVoltage, const TGridUnits &units,
                              double row7Value)
{
    const QString degrees = QStringLiteral(" °C");
    // FillStringGrid writes entry n to row n, so the first seven entries must follow
    // CurrentCommonGridCaptions. A plug voltage of 0 or below shows as "0" with the unit, so a
    // negative computed voltage is never shown.
    return {
        product.StateText,
        QString::number(product.WorkTime) + units.Seconds,
        ShortestText(product.BlowerSet),
        ShortestText(product.BlowerActual),
        FixedText(product.FuelPumpFrequency, 2) + units.Hertz,
        plugVoltage > 0 ? FixedText(plugVoltage, 2) + units.Volts : QStringLiteral("0") + units.Volts,
        ShortestText(product.FlameIndicator) + degrees,
        ShortestText(row7Value) + degrees,
        ShortestText(product.TempPlate) + degrees,
        ShortestText(product.Voltage) + units.Volts,
        product.FaultText,
    };
}

QString CurrentRunLogHeader()
{
    // Fifteen fields, each ending in ';', in the same order as the fifteen values of
    // CurrentRunLogRow.
    return QStringLiteral("Stage;Mode;WTime;StTime;MdTime;SB;ASB;FP Freq.;Plug Voltage;Plug PWM impulse/1000;FI;"
                          "T ext. sens.;T plate;Voltage;FaultCode;");
}

QString CurrentRunLogRow(const TProduct &product, double plugVoltage)
{
    // Times, stage, mode and fault code print as integers; the plug PWM is printed divided by
    // 1000, as its header column names it.
    const QStringList fields = {
        QString::number(product.Stage),
        QString::number(product.Mode),
        QString::number(product.WorkTime),
        QString::number(product.StageTime),
        QString::number(product.ModeTime),
        FixedText(product.BlowerSet, 0),
        FixedText(product.BlowerActual, 0),
        FixedText(product.FuelPumpFrequency, 2),
        FixedText(plugVoltage, 1),
        FixedText(product.PlugPwm / 1000, 2),
        FixedText(product.FlameIndicator, 0),
        FixedText(product.TempExternal, 0),
        FixedText(product.TempPlate, 0),
        FixedText(product.Voltage, 2),
        QString::number(product.FaultCode),
    };
    // The trailing ';' makes each row end like the header: two fields a and b give "a;b;".
    return fields.join(QLatin1Char(';')) + QLatin1Char(';');
}

void AddCurrentChartPoints(TPresentation &view, const TProduct &product, double plugVoltage, double x,
                           double outletTemperature)
{
    view.AddPoint(TSeries::Tplate, x, product.TempPlate);
    view.AddPoint(TSeries::U, x, product.Voltage);
    // The frequency is plotted times ten, so 1.35 Hz draws at 13.5.
    view.AddPoint(TSeries::TNperiodX10, x, product.FuelPumpFrequency * 10);
    view.AddPoint(TSeries::Vust, x, product.BlowerSet);
    view.AddPoint(TSeries::Vcalc, x, product.BlowerActual);
    // A negative plug voltage is drawn at 0, as the grid shows it.
    view.AddPoint(TSeries::Uplug, x, plugVoltage > 0 ? plugVoltage : 0);
    view.AddPoint(TSeries::DP, x, product.FlameIndicator);
    view.AddPoint(TSeries::Tout, x, outletTemperature);
}

double FuelPumpFromPeriod(quint32 raw)
{
    // With raw 49911 (65536 - 15625) the result is 1 Hz. Raw 0 gives about 0.24 Hz, which is below
    // 0.25 and reads as 0. A raw above 65536 gives a negative value, which also reads as 0.
    const double hertz = 15625.0 / (65536.0 - double(raw));
    return hertz < 0.25 ? 0 : hertz;
}

QString CurrentStageName(int stage)
{
    static const QStringList names{QStringLiteral("Pause"), QStringLiteral("Preparing to launch"),
                                   QStringLiteral("Ignition"), QStringLiteral("Burning"),
                                   QStringLiteral("Switching off")};
    // Stages 0..4 have names; any other value, negative ones included, reads as "stage 7" for 7.
    return stage >= 0 && stage < names.size() ? names[stage] : QStringLiteral("stage %1").arg(stage);
}
