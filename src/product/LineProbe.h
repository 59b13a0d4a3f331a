#pragma once
#include "serial/ComPort.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The line as a family's probe uses it while the program looks for a heater of unknown model.
class TProbeLine {
public:
    virtual ~TProbeLine() = default;
    // Sets the line's speed and forgets what was heard before.
    virtual void SetSpeed(TBaudRate rate) = 0;
    virtual void Send(const QByteArray &bytes) = 0;
    // Waits ms and returns what was heard meanwhile.
    virtual QByteArray Listen(int ms) = 0;
    // Sends the request and waits for an answer that taken cuts from the bytes received (it may
    // consume what it passes over); asks twice at most. Empty: no answer.
    virtual QByteArray Ask(const QByteArray &request, const std::function<QByteArray(QByteArray &)> &taken) = 0;
};

// What a probe found on the line: the models whose answers fit (menu captions: one, or a few that
// answer alike), and the serial number the heater stated (empty when it stated none).
struct TProbeFinding {
    QStringList Candidates;
    QString Serial;
};

// One family's way of telling whether the line holds one of its models, at one of its speeds. It
// sends only reads (identity and status requests), never a command that changes the heater, and
// leaves a heater it found as it was (a status stream it switched on is switched off again).
struct TLineProbe {
    std::function<bool(TProbeLine &line, TProbeFinding &finding)> Run;
};

// The serial number as the handlers print it: the high part in two digits, the low part in seven.
QString ProbeSerialText(quint32 high, quint32 low);
