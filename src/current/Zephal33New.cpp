/*
 * Defines the new-revision Zephal-33 model, based on the air heaters' shared model at 2400 baud,
 * and TZephal33new. That class reads its fault code from frame byte 56, names faults from the
 * shared table and builds its EDR report with the liquid heater's layout.
 */
#include "current/Zephal33New.h"
#include "current/EdrReport.h"

namespace {

const TCurrentModel Zephal33D = [] {
    TCurrentModel model = TAirHeater::SharedModel();
    model.Caption = QStringLiteral("Zephal-33 [new rev.]");
    model.BaudRate = TBaudRate::Br2400;
    model.TitleName = QStringLiteral("Zephal-33D");
    // Settings are sent whether the heater runs or not.
    model.ApplySettingsNeedsLaunch = false;
    return model;
}();

const TGridUnits GridUnits{QStringLiteral(" s"), QStringLiteral(" Hz"), QStringLiteral(" V")};

constexpr int FaultByte = 56;

} // namespace

const TCurrentModel &Zephal33NewModel()
{
    return Zephal33D;
}

TZephal33new::TZephal33new() : TAirHeater(Zephal33D, FaultByte, GridUnits) {}

QString TZephal33new::FaultName(quint8 code) const
{
    return CurrentFaultName(code);
}

QStringList TZephal33new::EdrReport() const
{
    return HeaterEdrReport(EepromImage);
}
