/*
 * Wires the History window into the main window and runs the File menu's history actions.
 * CreateHistoryWindow needs frmMain to exist already. It gives the window its callbacks and
 * forwards its requests to the main window, the review windows and the EDR window.
 * ShowHistoryWindow points the window at the running recorder's file each time it is shown.
 * ImportRunLogFolder runs at most one import at a time, tracked by the file-scoped Import pointer.
 * The thread opens its own store on the recorder's path, and its progress and log lines are posted
 * back to the window's thread. The finished handler clears the pointer and reports the outcome.
 */
#include "app/HistoryActions.h"
#include "app/Globals.h"
#include "app/HistoryRecorder.h"
#include "app/Models.h"
#include "app/RunLogReplay.h"
#include "app/RunLogImport.h"
#include "app/RunLogWindow.h"
#include "app/StatusBar.h"
#include "app/fMain.h"
#include "core/Dialogs.h"
#include "core/LogMemo.h"
#include "history/HistoryStore.h"
#include "views/fBB.h"
#include "views/fHistory.h"
#include <QDir>
#include <QProgressDialog>
#include <QThread>
#include <atomic>
#include <memory>
#include <QTime>

namespace {
// Each line gets a time prefix, e.g. "14:03:07 " followed by the text. While no log memo exists,
// the line is dropped.
void LogLine(const QString &text)
{
    if (mLog)
        mLog->Append(QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) + text);
}

// How long "Saved: <path>" stays in the status bar.
constexpr int SavedNoteMs = 15000;

// The import under way, if one is.
QThread *Import = nullptr;
} // namespace

void CreateHistoryWindow()
{
    frmHistory = new TfrmHistory;
    frmHistory->SummarizeEdr = [](const QString &model, const QByteArray &image) {
        const TModel *found = FindModel(model);
        // A model that is unknown, or that has no EDR summary function, gives an empty
        // TEdrSummary.
        return found && found->EdrSummary ? found->EdrSummary(image) : TEdrSummary();
    };
    frmHistory->DrawRun = ReplayRunLog;
    frmHistory->NameStages = StageNames;
    frmHistory->NameFault = FaultNameOf;
    QObject::connect(frmHistory, &TfrmHistory::ReportSaved, frmMain, [](const QString &path) {
        frmMain->Status->showMessage(QStringLiteral("Saved: ") + QDir::toNativeSeparators(path), SavedNoteMs);
    });
    QObject::connect(frmHistory, &TfrmHistory::HideWanted, frmMain, [] { frmMain->HideChild(frmHistory); });
    QObject::connect(frmHistory, &TfrmHistory::OpenRunWanted, frmMain,
                     [](const QString &path) { OpenRunLogWindow(*frmMain, path, frmHistory); });
    QObject::connect(frmHistory, &TfrmHistory::OpenEdrWanted, frmMain,
                     [](const THeaterRecord &heater, const TEdrReadRecord &read) {
                         // The stored report is split back into lines on '\n', the separator that
                         // THistoryRecorder::NoteEdrRead joins them with.
                         frmBB->SetReport(read.Report.split(QLatin1Char('\n')),
                                          {heater.Model, heater.SerialNumber, heater.Firmware}, read.ReadAt);
                         frmBB->BringUp();
                     });
    // The window is added as a child and hidden at once; ShowHistoryWindow shows it later.
    frmMain->AddChild(frmHistory);
    frmMain->HideChild(frmHistory);
}

void ShowHistoryWindow()
{
    if (!frmHistory)
        return;
    // With no recorder running, the window is given an empty path.
    frmHistory->SetFile(History ? History->Path() : QString());
    frmMain->ShowChildNormal(frmHistory);
    // Each showing reads the file afresh, so records written since the last showing appear.
    frmHistory->Refresh();
}

void ImportRunLogFolder(const QString &folder)
{
    if (!History) {
        ShowMessage(QStringLiteral("The program keeps no history to import into."));
        return;
    }
    // Import stays non-null from the start of an import until its finished handler runs.
    if (Import) {
        ShowMessage(QStringLiteral("Run logs are being imported already."));
        return;
    }
    // The import reads and writes on a thread of its own with a connection of its own; the window
    // shows how far it is and can stop it, and the line and the windows go on meanwhile.
    auto *progress = new QProgressDialog(QStringLiteral("Importing the run logs of \"%1\"...").arg(QDir::toNativeSeparators(folder)),
                                         QStringLiteral("Cancel"), 0, 0, frmMain);
    progress->setObjectName(QStringLiteral("dlgImportProgress"));
    progress->setWindowTitle(QStringLiteral("Import run logs"));
    progress->setWindowModality(Qt::NonModal);
    // With a range of 0 to 0 the dialog shows a busy indicator until the first progress report
    // sets a maximum. Turning off auto close and auto reset keeps it on screen at its last value
    // until the finished handler deletes it.
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    // The flag is shared so that it lives as long as the longer-lived of the dialog's slot and the
    // thread's lambda. control.Cancel holds only a raw pointer into it, which stays valid while
    // the lambda keeps its copy.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(progress, &QProgressDialog::canceled, progress, [cancel] { *cancel = true; });
    // The thread writes the outcome and the finished handler reads it. The handler runs only after
    // the thread has ended, so the two never touch it at once.
    auto outcome = std::make_shared<TImportOutcome>();
    const QString path = History->Path();
    // The thread captures the path, not History, and opens a store of its own on it.
    Import = QThread::create([folder, path, cancel, outcome, progress] {
        // Each line reaches the log on the window's thread; the progress window outlives the thread.
        auto log = [progress](const QString &line) {
            QMetaObject::invokeMethod(progress, [line] { LogLine(line); }, Qt::QueuedConnection);
        };
        THistoryStore store;
        // If the store cannot be opened, the outcome names every file as skipped and nothing is
        // imported.
        if (!store.Open(path)) {
            outcome->Skipped << QStringLiteral("all files (the history in \"%1\" cannot be opened: %2)")
                                    .arg(QDir::toNativeSeparators(path), store.Error());
            return;
        }
        TImportControl control;
        control.Cancel = cancel.get();
        // Each report is queued to the dialog's thread. For example, done 250 and total 1000 set
        // the maximum to 1000 and the value to 250, which shows 25%.
        control.Progress = [progress](int done, int total) {
            QMetaObject::invokeMethod(
                progress,
                [progress, done, total] {
                    progress->setMaximum(total);
                    progress->setValue(done);
                },
                Qt::QueuedConnection);
        };
        *outcome = ImportRunLogs(store, folder, log, control);
    });
    Import->setObjectName(QStringLiteral("import"));
    // The handler runs on frmMain's thread. Clearing Import there lets a new import start once the
    // outcome is reported.
    QObject::connect(Import, &QThread::finished, frmMain, [outcome, progress] {
        Import->deleteLater();
        Import = nullptr;
        progress->deleteLater();
        LogLine(outcome->Summary());
        ShowMessage(outcome->Summary());
        // The window is refreshed only while it is visible; a hidden one reads the file again when
        // it is next shown.
        if (frmHistory && frmHistory->isVisible())
            frmHistory->Refresh();
    });
    progress->show();
    Import->start();
}

void FinishImport()
{
    if (!Import)
        return;
    if (auto *progress = frmMain->findChild<QProgressDialog *>(QStringLiteral("dlgImportProgress")))
        progress->cancel();
    // This blocks the calling thread until the import thread has ended.
    Import->wait();
}
