#pragma once
#include "current/CurrentRowProduct.h"

// What the two air heaters on the current protocol share: their status answer, state texts, the
// external sensor on the outlet line and the blower rule. A model adds its descriptor, the offset of its fault byte,
// its grid units, its fault-name overrides and its EDR.
class TAirHeater : public TCurrentRowProduct {
public:
    TAirHeater(const TCurrentModel &model, int faultOffset, const TGridUnits &units);
    // The descriptor entries both air heaters share (sections, legend, grid, refusal texts).
    static TCurrentModel SharedModel();

    void UpdateStateText() override;

protected:
    void DecodeStatusFields(const QByteArray &frame) override;
    bool BlowerAllowedWhileLaunched() const override;

private:
    const int FaultOffset;
};
