#pragma once
#include "product/LineProbe.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// What the line said when it was probed: the models whose answers fit (menu captions; one, a short
// list of models that answer alike, or none), the serial number of the heater that answered, and
// the speeds tried.
struct TDetection {
    QStringList Candidates;
    QString Serial;
    QList<qint32> SpeedsTried;

    // "Detected: Hydrel-7S #070001234" ("Detected: Hydrel-7S" when it stated no serial number),
    // "Detected: one of Corva, Zephal-3/-33/-6 [old rev.]" or
    // "No heater answered at 2400, 1200, 9600 and 19200 bit/s".
    QString Outcome() const;
};

// Finds out which model is on the line by asking for its identity and status only: it never sends a
// start, stop, settings, pump, calibration or EEPROM request. Each family says from its own probe
// whether the line holds one of its models; the detector runs the probes in an order in which no
// heater listening at a speed can take a probe meant for another family for a command of its own,
// and stops at the first heater that answers:
//   1. listening at 2400 baud: a framed heater that streams its status (left so by a handler) is
//      taken for what it is before its frames could read as answers of the command-queue line;
//   2. the command-queue line at 2400 baud: framed heaters there drop its bytes, as none is their
//      start byte;
//   3. the framed requests at 2400 baud, only once no command-queue heater answered: such a heater
//      takes any byte sent twice for a command, and the frames hold 00 00;
//   4. the ten-byte line at 1200 baud;
//   5. the framed requests at 9600 baud;
//   6. the wake-up pairs at 2400 baud and the framed requests at the woken heater's speed, only once
//      nothing answered at 2400 baud, for the same reason as in 3.
// The port must be open; its receive event is the detector's while it runs. Waits go through the
// scheduler, so the program's events go on meanwhile.
class TModelDetector : private TProbeLine {
public:
    explicit TModelDetector(TComPort &port);
    ~TModelDetector() override;
    TModelDetector(const TModelDetector &) = delete;
    TModelDetector &operator=(const TModelDetector &) = delete;

    TDetection Run();

    // How long a probe waits for its answer before it is sent once more, then given up.
    static constexpr int AnswerWaitMs = 300;

private:
    void SetSpeed(TBaudRate rate) override;
    void Send(const QByteArray &bytes) override;
    QByteArray Listen(int ms) override;
    QByteArray Ask(const QByteArray &request, const std::function<QByteArray(QByteArray &)> &taken) override;

    TComPort &Port;
    QByteArray Received;
    QList<qint32> SpeedsTried;
};
