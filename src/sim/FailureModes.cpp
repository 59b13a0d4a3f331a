/*
 * Resolves a failure-mode name by trying, in order: the line faults, the heater faults, "none",
 * the simulator's switches, then "fault-N". The first match wins, so a switch named like a line or
 * heater fault is never reached. Names lists the same modes for display, with one sample fault
 * code.
 */
#include "sim/FailureModes.h"
#include <QRegularExpression>

TFailureModes::TFailureModes(TLineFaults &line, THeaterFaults &faults, TSetFaultCode setFaultCode,
                             QList<TFailureSwitch> switches)
    : Line(line), Faults(faults), SetFaultCode(std::move(setFaultCode)), Switches(std::move(switches))
{
}

bool TFailureModes::Select(const QString &name) const
{
    // Up to three digits, so "fault-999" matches the pattern; the value check below turns anything
    // above 255 away to false.
    static const QRegularExpression faultPattern(QStringLiteral("^fault-(\\d{1,3})$"));
    if (Line.Select(name) || Faults.Select(name))
        return true;
    if (name == QLatin1String("none")) {
        Line.Clear();
        Faults.Clear();
        SetFaultCode(0);
        // The switches are cleared through their pointers, so each flag must still exist whenever
        // "none" is chosen.
        for (const TFailureSwitch &item : Switches)
            *item.Flag = false;
        return true;
    }
    for (const TFailureSwitch &item : Switches)
        if (name == item.Name) {
            *item.Flag = true;
            return true;
        }
    if (const auto match = faultPattern.match(name); match.hasMatch() && match.captured(1).toInt() <= 255) {
        SetFaultCode(quint8(match.captured(1).toInt()));
        return true;
    }
    return false;
}

QStringList TFailureModes::Names(quint8 exampleFaultCode) const
{
    QStringList names = QStringList{QStringLiteral("none")} + TLineFaults::Names() + THeaterFaults::Names();
    names << QStringLiteral("fault-%1").arg(exampleFaultCode);
    for (const TFailureSwitch &item : Switches)
        names << item.Name;
    return names;
}
