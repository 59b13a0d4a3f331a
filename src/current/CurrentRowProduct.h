#pragma once
#include "current/CurrentProduct.h"
#include "current/CurrentTables.h"

// The liquid heater and the air heaters on the current protocol show their values alike: the
// eleven-row grid, the family's chart points and its fifteen-column run log. A model names its grid
// units and the temperature its outlet line and grid row 7 show.
class TCurrentRowProduct : public TCurrentProduct {
public:
    TCurrentRowProduct(const TCurrentModel &model, const TGridUnits &units, double TProduct::*outlet);

    QString RunLogRow() const override;
    QString RunLogHeader() const override;

protected:
    void FillStringGrid() override;
    void AddChartPoints(TPresentation &charts, double x) override;
    // The work, stage and mode times (three bytes each from offset 7) and the blower from 16.
    void DecodeTimesAndBlower(const QByteArray &frame, double blowerLimit);

private:
    const TGridUnits &Units;
    double TProduct::*const Outlet;
};
