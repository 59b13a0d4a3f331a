/*
 * Lets the live program record heaters, runs and EDR reads without waiting for the disk. Each Note
 * call takes its timestamp on the caller's thread and queues a call to a THistoryWriter that lives
 * on its own "history" thread. The writer's Failed, Paused, Resumed and Said signals come back
 * queued to the recorder's thread. StartHistory turns those signals into log lines and status bar
 * changes. StopHistory deletes the recorder, and its destructor waits for the queued work before
 * ending the thread.
 */
#include "app/HistoryRecorder.h"
#include "app/Globals.h"
#include "app/RunLogReplay.h"
#include "app/StatusBar.h"
#include "app/fMain.h"
#include "core/LogMemo.h"
#include "history/HistoryWriter.h"
#include "history/RunSummary.h"
#include "product/RunJournal.h"
#include <QDateTime>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

// The writer is made without a parent, as moveToThread requires, and is moved before any call
// reaches it.
THistoryRecorder::THistoryRecorder(const QString &path)
    : FilePath(path), Thread(new QThread), Writer(new THistoryWriter(path))
{
    Thread->setObjectName(QStringLiteral("history"));
    Writer->moveToThread(Thread);
    // The writer's store is made, used and closed on its thread.
    connect(Thread, &QThread::finished, Writer, &QObject::deleteLater);
    // This is set before the thread runs anything, so no other thread reads the field while it is
    // written.
    Writer->HeaderModels = RunLogModels;
    // Queued connections deliver these signals on the thread the recorder was made on, not on the
    // writer's thread.
    connect(Writer, &THistoryWriter::Failed, this, &THistoryRecorder::Failed, Qt::QueuedConnection);
    connect(Writer, &THistoryWriter::Paused, this, &THistoryRecorder::Paused, Qt::QueuedConnection);
    connect(Writer, &THistoryWriter::Resumed, this, &THistoryRecorder::Resumed, Qt::QueuedConnection);
    connect(Writer, &THistoryWriter::Said, this, &THistoryRecorder::Said, Qt::QueuedConnection);
    Thread->start();
    // Start is queued to the writer's thread, so it runs there before any Note call queued later.
    QMetaObject::invokeMethod(Writer, &THistoryWriter::Start);
}

THistoryRecorder::~THistoryRecorder()
{
    // What was handed over is written before the thread ends; what cannot be yet is kept for the next
    // start.
    QString kept;
    // The blocking call returns only after every call queued earlier has run, because the writer's
    // thread handles them in order. KeepWaiting then reports what is left.
    QMetaObject::invokeMethod(Writer, [writer = Writer, &kept] { kept = writer->KeepWaiting(); },
                              Qt::BlockingQueuedConnection);
    // Said is emitted here on the recorder's thread, so the log line connected in StartHistory is
    // written before the thread ends.
    if (!kept.isEmpty())
        emit Said(kept);
    Thread->quit();
    Thread->wait();
    delete Thread;
}

void THistoryRecorder::NoteHeater(const QString &model, const QString &serialNumber, const QString &firmware)
{
    // The time is taken when the heater is reported, not when the writer gets to it, so a backlog
    // does not shift the recorded times.
    QMetaObject::invokeMethod(Writer, [writer = Writer, model, serialNumber, firmware, at = QDateTime::currentDateTimeUtc()] {
        writer->NoteHeater(model, serialNumber, firmware, at);
    });
}

void THistoryRecorder::NoteRun(const QString &model, const QString &csvPath)
{
    QMetaObject::invokeMethod(Writer, [writer = Writer, model, csvPath, at = QDateTime::currentDateTimeUtc()] {
        writer->NoteRun(model, csvPath, at);
    });
}

void THistoryRecorder::NoteRecoveredRun(const QString &csvPath)
{
    // The file is named after its journal's last row, which is when the run ended.
    const std::optional<TRunLogName> name = ParseRunLogName(QFileInfo(csvPath).fileName());
    // A file whose name does not parse is not recorded.
    if (!name)
        return;
    // The model is passed empty, and the end time comes from the file's name rather than the
    // clock.
    QMetaObject::invokeMethod(Writer, [writer = Writer, csvPath, at = name->Saved] { writer->NoteRun(QString(), csvPath, at); });
}

void THistoryRecorder::NoteEdrRead(const THeaterIdentity &heater, const QByteArray &image, const QStringList &report)
{
    QMetaObject::invokeMethod(Writer, [writer = Writer, heater, image, text = report.join(QLatin1Char('\n')),
                                       at = QDateTime::currentDateTimeUtc()] {
        writer->NoteEdrRead(heater.Model, heater.SerialNumber, heater.Firmware, at, image, text);
    });
}

// An empty call queued behind all earlier ones, blocking until the writer's thread reaches it.
void THistoryRecorder::Drain()
{
    QMetaObject::invokeMethod(Writer, [] {}, Qt::BlockingQueuedConnection);
}

QString DefaultHistoryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/history.sqlite");
}

void StartHistory(const QString &path)
{
    // Any recorder already running is drained and deleted before the new one opens the file.
    StopHistory();
    History = new THistoryRecorder(path);
    auto log = [](const QString &message) {
        if (mLog)
            mLog->Append(QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) + message);
    };
    // Using History as the context object drops these connections when the recorder is deleted.
    QObject::connect(History, &THistoryRecorder::Said, History, log);
    QObject::connect(History, &THistoryRecorder::Failed, History, [log](const QString &message) {
        log(message);
        // While frmMain is null, the message reaches only the log.
        if (frmMain)
            frmMain->Status->ShowHistoryOff(message);
    });
    QObject::connect(History, &THistoryRecorder::Paused, History, [log](const QString &message) {
        log(message);
        if (frmMain)
            frmMain->Status->ShowHistoryWaiting(message);
    });
    QObject::connect(History, &THistoryRecorder::Resumed, History, [log](const QString &message) {
        log(message);
        if (frmMain)
            frmMain->Status->HideHistory();
    });
}

void StopHistory()
{
    delete History;
    History = nullptr;
}

void RecoverUnsavedRuns(const QString &programFolder)
{
    QStringList runs;
    // Recovery lines are logged even when no recorder runs. The recovered runs are recorded only
    // when one does.
    for (const QString &line : TRunJournal::RecoverLeftBehind(programFolder, &runs))
        if (mLog)
            mLog->Append(line);
    if (History)
        for (const QString &path : std::as_const(runs))
            History->NoteRecoveredRun(path);
}
