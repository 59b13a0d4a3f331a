#pragma once
#include <QObject>
#include <QString>

class QSocketNotifier;
class THeaterSimulator;

// Serves a simulated heater on a pseudo-terminal: the program (or any serial tool) opens SlavePath()
// as its port. Bytes from the program go to the simulator, its answers go back at once. Before each
// read the bridge looks up the speed the program set on the line and tells the simulator when it
// changed, so that a heater hears only what is sent at its own speed, as behind a real adapter.
class TPtyBridge : public QObject {
    Q_OBJECT
public:
    // Opens the pseudo-terminal; raises Exception when the system has none to give.
    explicit TPtyBridge(THeaterSimulator *simulator, QObject *parent = nullptr);
    ~TPtyBridge() override;

    QString SlavePath() const { return Path; }

private:
    void ReadFromProgram();
    // Tells the simulator the line speed the program set, when it differs from the one told last.
    void FollowLineSpeed();

    THeaterSimulator *Simulator;
    int Master = -1;
    // Held open so that the pseudo-terminal survives the program closing and reopening its side.
    int SlaveKeeper = -1;
    QString Path;
    QSocketNotifier *Notifier = nullptr;
    qint32 ToldSpeed = -1;
};
