#pragma once
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

class THistoryStore;

// File > "Import run logs...": the run-log files of a folder ("[serial] YYYY-MM-DD HH-MM-SS.csv") into
// the history, each under the heater its name and header tell (the serial number from the name, the
// model from the header; a header several models write goes to the one of them the history already
// knows with that serial number). Only regular files are read; a file's header is checked before the
// rest of it is read, and a file larger than a month of rows is skipped unread. A run already in the
// history (by its file or by its content: the same bytes from another folder or through a link) is not
// taken twice; a file that cannot be read, or holds a value that does not fit, is named, with the
// reason, and skipped. Each file is written as one short transaction of its own, so that the live
// recording never waits behind an import.
struct TImportOutcome {
    int Imported = 0;
    QStringList Skipped; // "<file name> (<reason>)"
    bool Cancelled = false;
    // "Imported 3 run logs, skipped 1: [1] 2026-01-01 10-00-00.csv (Line 4: the last line is cut short.)",
    // after "Import cancelled. " when it was.
    QString Summary() const;
};

// How an import running on a thread of its own tells how far it is and learns that it is to stop.
struct TImportControl {
    // Files done and files in all, after each file.
    std::function<void(int done, int total)> Progress;
    // Set to stop before the next file; what is imported stays.
    const std::atomic<bool> *Cancel = nullptr;
};

// log receives one line per file skipped.
TImportOutcome ImportRunLogs(THistoryStore &store, const QString &folder,
                             const std::function<void(const QString &)> &log, const TImportControl &control = {});
