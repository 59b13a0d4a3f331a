#include "app/RunLogImport.h"
#include "app/RunLogReplay.h"
#include "core/FileWriting.h"
#include "history/HistoryStore.h"
#include "history/RunSummary.h"
#include "product/RunLogFile.h"
#include "product/RunLogReader.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// No run log reaches a month of rows (one a second) of the longest rows any family writes.
constexpr qint64 MonthOfRows = 31LL * 24 * 3600;
constexpr qint64 LongestRowBytes = 256;
constexpr qint64 LargestRunLog = MonthOfRows * LongestRowBytes;
// The header is one line; a first line longer than this is no run log's.
constexpr qint64 LongestHeaderBytes = 4096;
// A file's write waits this often for the live recording (or another program) to finish its own.
constexpr int WriteTries = 10;
constexpr int WriteRetryMs = 200;

// A run log read whole for the import, or why it is skipped.
struct TImportFile {
    QString Problem;
    TRunLogContent Content;
    QString Models;
    QByteArray Hash;
};

// Opens a regular file only: without waiting (a pipe would wait for a writer for ever) and checked once
// open, so that a device or a pipe put in its place after the folder was listed is not read.
TImportFile ReadImportFile(const QString &path)
{
    TImportFile read;
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) {
        read.Problem = SystemCause(errno);
        return read;
    }
    struct stat status {};
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(handle);
        read.Problem = QStringLiteral("not a regular file");
        return read;
    }
    if (status.st_size > LargestRunLog) {
        ::close(handle);
        read.Problem = QStringLiteral("%1 MB, larger than a run log of a month; not read").arg(status.st_size >> 20);
        return read;
    }
    QFile file;
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        read.Problem = file.errorString();
        return read;
    }
    // The header first: a file of another kind is refused before the rest of it is read.
    const TRunLogContent header = ReadRunLogBytes(file.readLine(LongestHeaderBytes));
    if (!header.Error.isEmpty() && header.ErrorLine <= 1) {
        read.Problem = header.Error;
        return read;
    }
    read.Models = RunLogModels(header);
    if (read.Models.isEmpty()) {
        read.Problem = RunLogHeaderProblem(header);
        return read;
    }
    if (!file.seek(0)) {
        read.Problem = file.errorString();
        return read;
    }
    const QByteArray bytes = file.readAll();
    read.Content = ReadRunLogBytes(bytes);
    read.Problem = read.Content.Error;
    read.Hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return read;
}
} // namespace

QString TImportOutcome::Summary() const
{
    QString text = QStringLiteral("Imported %1 run log%2, skipped %3").arg(Imported).arg(Imported == 1 ? QString() : QStringLiteral("s")).arg(Skipped.size());
    text = Skipped.isEmpty() ? text + QLatin1Char('.') : text + QStringLiteral(": ") + Skipped.join(QStringLiteral("; "));
    return Cancelled ? QStringLiteral("Import cancelled. ") + text : text;
}

TImportOutcome ImportRunLogs(THistoryStore &store, const QString &folder,
                             const std::function<void(const QString &)> &log, const TImportControl &control)
{
    TImportOutcome outcome;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.csv"), QStringLiteral("*.CSV")}, QDir::Files | QDir::System, QDir::Name);
    for (int done = 0; done < names.size(); ++done) {
        if (control.Progress)
            control.Progress(done, int(names.size()));
        if (control.Cancel && control.Cancel->load()) {
            outcome.Cancelled = true;
            break;
        }
        const QString &name = names[done];
        const QString path = QFileInfo(dir.filePath(name)).absoluteFilePath();
        auto skip = [&](const QString &reason) {
            outcome.Skipped << QStringLiteral("%1 (%2)").arg(name, reason);
            log(QStringLiteral("Run log not imported: \"%1\": %2").arg(QDir::toNativeSeparators(path), reason));
        };
        const std::optional<TRunLogName> fileName = ParseRunLogName(name);
        if (!fileName) {
            skip(QStringLiteral("the name is not \"[serial] YYYY-MM-DD HH-MM-SS.csv\""));
            continue;
        }
        if (fileName->SerialNumber == UnidentifiedSerialNumber()) {
            skip(QStringLiteral("the heater was never identified"));
            continue;
        }
        const TImportFile file = ReadImportFile(path);
        if (!file.Problem.isEmpty()) {
            skip(file.Problem);
            continue;
        }
        const TRunSummary summary = SummariseRun(file.Content);
        if (!summary.Error.isEmpty()) {
            skip(summary.Error);
            continue;
        }
        bool known = false;
        auto write = [&] {
            known = store.HasRun(path, file.Hash);
            if (known)
                return true;
            const QString model = store.ModelFor(fileName->SerialNumber, file.Models);
            const std::optional<qint64> heater = store.NoteHeater(model, fileName->SerialNumber, QString(), fileName->Saved);
            return heater && store.AddRun(*heater, path, fileName->Saved, summary, file.Hash);
        };
        bool written = store.Record(write);
        for (int attempt = 1; !written && store.Fault() == THistoryFault::Passing && attempt < WriteTries; ++attempt) {
            QThread::msleep(WriteRetryMs);
            written = store.Record(write);
        }
        if (!written)
            skip(store.Error());
        else if (known)
            skip(QStringLiteral("already in the history"));
        else
            ++outcome.Imported;
    }
    if (control.Progress && !outcome.Cancelled)
        control.Progress(int(names.size()), int(names.size()));
    return outcome;
}
