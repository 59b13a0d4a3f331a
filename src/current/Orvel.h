#pragma once
#include "current/CurrentRowProduct.h"

// The liquid heater "Hydrel-7S" on the current protocol, at 2400 baud, with fuel pumping and the
// circulation pump.
class TOrvel : public TCurrentRowProduct {
public:
    TOrvel();

    QString ClassName() const override { return QStringLiteral("TOrvel"); }

    void UpdateStateText() override;
    void RunPump(quint16 minutes) override;

    QString PumpFuelRunLogHeader() const override;

protected:
    void DecodeStatusFields(const QByteArray &frame) override;
    QString FaultName(quint8 code) const override;
    bool BlowerAllowedWhileLaunched() const override;
    QStringList EdrReport() const override;
};
