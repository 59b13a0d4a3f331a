#pragma once
#include "product/ExportName.h"
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QThread;
class THistoryWriter;

// The service history as the live program feeds it: what the handlers report (a heater identified, a
// run saved, an EDR read) and the runs recovered at start are handed to the writer's thread and the
// caller returns at once; nothing on the line waits for the disk. When the history waits for its file
// or fails, the log and the status bar say so once; records still waiting at the end are kept beside
// the file for the next start, and the log says so.
class THistoryRecorder : public QObject {
    Q_OBJECT
public:
    explicit THistoryRecorder(const QString &path);
    ~THistoryRecorder() override;

    QString Path() const { return FilePath; }
    void NoteHeater(const QString &model, const QString &serialNumber, const QString &firmware);
    void NoteRun(const QString &model, const QString &csvPath);
    // A run recovered from its journal at start, saved to this file: recorded under the model its
    // header tells, ended at the time its name carries.
    void NoteRecoveredRun(const QString &csvPath);
    void NoteEdrRead(const THeaterIdentity &heater, const QByteArray &image, const QStringList &report);
    // Returns once the writer has done everything handed to it so far.
    void Drain();

signals:
    void Failed(const QString &message);
    void Paused(const QString &message);
    void Resumed(const QString &message);
    // A line for the log.
    void Said(const QString &message);

private:
    QString FilePath;
    QThread *Thread;
    THistoryWriter *Writer;
};

// The history file when --history-db does not name one: history.sqlite in the program's data folder.
QString DefaultHistoryPath();
// The program's recorder on this file, its failure told in the log and the status bar; replaces one
// already running. StopHistory finishes what was handed to it and closes the file.
void StartHistory(const QString &path);
void StopHistory();
// Runs that a crash, a kill or a power cut left unsaved are saved to their files (in the program's
// folder, or this one), each told in the log, and recorded in the history like any saved run.
void RecoverUnsavedRuns(const QString &programFolder = QString());
