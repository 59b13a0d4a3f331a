/*
 * Binds the shared current-family tables to one handler. The grid, the chart points and the run
 * log take the plug voltage from PlugVoltage and the outlet temperature through the member pointer
 * Outlet, so one class serves each model that names its units and its outlet field.
 */
#include "current/CurrentRowProduct.h"
#include "product/Presentation.h"

TCurrentRowProduct::TCurrentRowProduct(const TCurrentModel &model, const TGridUnits &units, double TProduct::*outlet)
    : TCurrentProduct(model), Units(units), Outlet(outlet)
{
}

void TCurrentRowProduct::FillStringGrid()
{
    const QStringList values = CurrentGridValues(*this, PlugVoltage(), Units, this->*Outlet);
    for (int row = 0; row < values.size(); ++row)
        View().SetGridCell(1, row, values[row]);
}

void TCurrentRowProduct::AddChartPoints(TPresentation &charts, double x)
{
    AddCurrentChartPoints(charts, *this, PlugVoltage(), x, this->*Outlet);
}

void TCurrentRowProduct::DecodeTimesAndBlower(const QByteArray &frame, double blowerLimit)
{
    // Offsets 7, 10 and 13 hold the work, stage and mode times, three bytes each; the blower's set
    // and actual speed follow at 16.
    WorkTime = qint32(FrameBE(frame, 7, 3));
    StageTime = qint32(FrameBE(frame, 10, 3));
    ModeTime = qint32(FrameBE(frame, 13, 3));
    DecodeBlower(frame, 16, blowerLimit);
}

QString TCurrentRowProduct::RunLogRow() const
{
    return CurrentRunLogRow(*this, PlugVoltage());
}

QString TCurrentRowProduct::RunLogHeader() const
{
    return CurrentRunLogHeader();
}
