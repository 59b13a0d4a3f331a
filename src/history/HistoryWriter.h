#pragma once
#include "history/HistoryStore.h"
#include "product/RunLogReader.h"
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>

class QTimer;

// One thing to record, as it waits its turn: a heater seen, a run saved, an EDR read.
struct THistoryEntry {
    enum TKind : qint32 { Heater, Run, EdrRead };
    TKind Kind = Heater;
    QString Model;        // a run's model is empty when its file's header tells it (a run recovered at start)
    QString SerialNumber; // a run's comes from its file's name
    QString Firmware;
    QString Path;         // a run's file
    QDateTime At;
    QByteArray Image;
    QString Report;
};

// The history's writing side, away from the line: it lives on a thread of its own with a store of
// its own, and is given its work as queued calls. Every record waits in order until it is written,
// each as one short transaction. Another program (or the History window, or an import) holding the
// file, or a full disk, pauses the history: said once through Paused, tried again every second, and
// said through Resumed once the file takes the records again. Only a cause that lasts (the folder
// cannot be made, the file is no history, of a newer version, read-only) turns it off, said once
// through Failed; from then on new work is dropped (what waited already is kept). Records still waiting at the end are kept in a
// file beside the history and written first at the next start.
class THistoryWriter : public QObject {
    Q_OBJECT
public:
    explicit THistoryWriter(const QString &path);

    // The models a run log's header fits ("Hydrel-7S / Zephal-1"), for a run whose model is not told.
    std::function<QString(const TRunLogContent &)> HeaderModels;

    // Takes the records the last session kept beside the file, before anything else, and writes them.
    void Start();
    void NoteHeater(const QString &model, const QString &serialNumber, const QString &firmware, const QDateTime &at);
    // A run's file was saved by the handler of this model (empty: the one its header tells): read
    // back, summarised, recorded under the serial number its name carries. A run of a heater never
    // identified belongs to no heater.
    void NoteRun(const QString &model, const QString &csvPath, const QDateTime &ended);
    void NoteEdrRead(const QString &model, const QString &serialNumber, const QString &firmware,
                     const QDateTime &readAt, const QByteArray &image, const QString &report);
    // The records still waiting kept beside the file (or that file removed when none waits); the log
    // line that says so, empty when nothing waits.
    QString KeepWaiting();

    bool Broken() const { return IsBroken; }
    bool IsPaused() const { return Paused_; }
    qsizetype Waiting() const { return Queue.size(); }
    // Where waiting records are kept between sessions.
    static QString WaitingPath(const QString &historyPath);

signals:
    // Once, with the reason and the file's path.
    void Failed(const QString &message);
    // The history waits for its file, and writes again; once each a pause.
    void Paused(const QString &message);
    void Resumed(const QString &message);
    // A record that goes without being written (its run log cannot be read, a run recorded already
    // by another way), or the records of the last session taken up.
    void Said(const QString &message);

private:
    void Add(THistoryEntry entry);
    // Writes what waits, in order, until it is all written or the file cannot take more.
    void WriteWaiting();
    bool Open();
    // One record as one transaction; false with the store's fault when it was not written.
    bool Write(const THistoryEntry &entry);
    bool WriteRun(const THistoryEntry &entry);
    void Pause(const QString &reason);
    void Break(const QString &reason);
    QString Native() const;

    QString FilePath;
    THistoryStore Store;
    std::deque<THistoryEntry> Queue;
    QTimer *Retry;
    bool IsBroken = false;
    bool Paused_ = false;
    // A file of records kept by the last session exists and goes once they are written.
    bool KeptFile = false;
    // A run's file read once while the history waits, not on every try.
    QString PreparedPath;
    TRunLogContent Prepared;
    QByteArray PreparedHash;
};
