#pragma once
#include "product/EdrSummary.h"
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

class TProduct;

// The seven models of the "Choose a product" menu, in menu order. A model whose handler is not built
// yet has an empty factory. Simulated heaters are found by caption in sim/Simulators.h.
struct TModel {
    QString MenuItem;  // component name, e.g. "Hydrel7S1"
    QString Caption;   // e.g. "Hydrel-7S"
    QString ClassName; // e.g. "TOrvel"
    std::function<TProduct *()> CreateHandler;
    // The counters and fault records of an EEPROM image as this model's EDR read keeps it.
    std::function<TEdrSummary(const QByteArray &image)> EdrSummary;
    // A stage the heater reports, by the name its family gives it.
    std::function<QString(int stage)> StageName;
    // A fault code by the name the model's fault table gives it; empty for a code it does not name.
    std::function<QString(int code)> FaultName;
};

// The table is writable so that a test can stand a double in for a model's handler.
std::vector<TModel> &Models();
// The model with this caption, or nullptr.
const TModel *FindModel(const QString &caption);

// The stages of a run as the history keeps them ("0, 1, 2, 3, 4") by the names the model's family
// gives them, each name once ("Pause, Preparing to launch, Ignition, Burning"). The model may be
// several that write the same run log ("Hydrel-7S / Zephal-1"); an unknown model keeps the numbers.
QString StageNames(const QString &model, const QString &stages);
// A fault code by the name the model's fault table gives it (the first of several models that write
// the same run log); empty for a code or a model it does not know.
QString FaultNameOf(const QString &model, int code);
