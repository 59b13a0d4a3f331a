#pragma once
#include "sim/HeaterFaults.h"
#include "sim/LineFaults.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The failure modes a simulator is given by name, the same scheme for every family: the line faults,
// the heater faults, "fault-N" (the heater reports fault code N, 0..255), the simulator's own
// switches (each a flag its name sets) and "none", which clears them all and the fault code.
struct TFailureSwitch {
    QString Name;
    bool *Flag;
};

class TFailureModes {
public:
    using TSetFaultCode = std::function<void(quint8 code)>;

    TFailureModes(TLineFaults &line, THeaterFaults &faults, TSetFaultCode setFaultCode, QList<TFailureSwitch> switches);

    // Chooses a mode; false for a name that is none of them (what was chosen before stays).
    bool Select(const QString &name) const;
    // "none", the line and heater faults, the example fault code, the switches.
    QStringList Names(quint8 exampleFaultCode) const;

private:
    TLineFaults &Line;
    THeaterFaults &Faults;
    TSetFaultCode SetFaultCode;
    QList<TFailureSwitch> Switches;
};
