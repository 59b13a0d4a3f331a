#include "product/RunJournal.h"
#include "product/RunLogFile.h"
#include "core/FileWriting.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTime>
#include <cerrno>
#include <sys/file.h>
#include <unistd.h>

namespace {
const QString Suffix = QStringLiteral(".runjournal");

// An exclusive lock on the open file; the system releases it when the program ends.
bool LockOpenFile(const QFile &file)
{
    return ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
}

QString TimeText()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

// The run-log file of this serial number that already holds the run: a program that ended after
// saving the run and before removing its journal left the run twice. Only a file written at or after
// the journal's last row counts, so that an earlier run that happens to hold the same rows is not
// taken for this one.
QString SavedCopy(const QString &folder, const QString &serialNumber, const QByteArray &run, const QDateTime &lastRow)
{
    const QString sample = RunLogFileName(serialNumber, lastRow);
    const QString prefix = sample.left(sample.indexOf(QStringLiteral("] ")) + 2);
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.csv")}, QDir::Files);
    for (const QFileInfo &info : files) {
        if (!info.fileName().startsWith(prefix) || info.size() != run.size() || info.lastModified() < lastRow)
            continue;
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly) && file.readAll() == run)
            return info.filePath();
    }
    return QString();
}

QString Recover(const QString &journal, const QString &programFolder, QStringList &runs)
{
    const QString native = QDir::toNativeSeparators(journal);
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly))
        return TimeText() + QStringLiteral(" Unsaved run in \"%1\" cannot be read: %2").arg(native, file.errorString());
    // A journal whose program still runs is that program's run.
    if (!LockOpenFile(file))
        return QString();
    const QString serialNumber = QString::fromUtf8(file.readLine()).chopped(1);
    QByteArray run = file.readAll();
    const QDateTime lastRow = QFileInfo(file).lastModified().toLocalTime();
    // A line cut short by a power cut is not a row.
    const qsizetype lastLineEnd = run.lastIndexOf("\r\n");
    run.truncate(lastLineEnd < 0 ? 0 : lastLineEnd + 2);
    // The header alone, or not even that: the run had no row yet, and a file of it would be empty.
    if (run.count("\r\n") < 2) {
        file.remove();
        return QString();
    }
    const QString folder = RunLogFolder(programFolder);
    if (const QString copy = SavedCopy(folder, serialNumber, run, lastRow); !copy.isEmpty()) {
        file.remove();
        runs << copy;
        return TimeText() + QStringLiteral(" Unsaved run of the last session had been saved already to ")
               + QDir::toNativeSeparators(copy);
    }
    const TRunLogSave saved = WriteRunLog(FreeRunLogPath(folder, serialNumber, lastRow), run);
    if (!saved.Saved)
        return TimeText() + QStringLiteral(" Unsaved run kept in \"%1\": %2").arg(native, saved.Error);
    file.remove();
    runs << saved.Path;
    return TimeText() + QStringLiteral(" Unsaved run of the last session recovered. Log saved to ")
           + QDir::toNativeSeparators(saved.Path);
}
} // namespace

TRunJournal::TRunJournal() = default;

TRunJournal::~TRunJournal()
{
    Keep();
}

QString TRunJournal::Folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/');
}

bool TRunJournal::Begin(const QString &serialNumber, const QByteArray &headerLine)
{
    Keep();
    QDir().mkpath(Folder());
    // Two runs begun within the same millisecond still get journals of their own.
    static int sequence = 0;
    const QString path = Folder() + QStringLiteral("run-%1-%2-%3%4")
                                        .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
                                        .arg(QCoreApplication::applicationPid())
                                        .arg(++sequence)
                                        .arg(Suffix);
    File.setFileName(path);
    FirstLine = serialNumber.toUtf8() + '\n';
    Whole = 0;
    IsBehind = false;
    if (!Open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return Write(FirstLine) && Write(headerLine);
}

bool TRunJournal::Append(const QByteArray &line)
{
    if (!File.isOpen() || IsBehind)
        return false;
    return Write(line);
}

bool TRunJournal::Resume(const QByteArray &run)
{
    if (File.fileName().isEmpty())
        return false;
    if (!File.isOpen() && !Open(QIODevice::ReadWrite))
        return false;
    // The serial number's line is written again when not even it is whole.
    if (Whole < FirstLine.size())
        Whole = 0;
    if (::ftruncate(File.handle(), Whole) != 0 || ::lseek(File.handle(), Whole, SEEK_SET) < 0) {
        LastError = SystemCause(errno);
        IsBehind = true;
        return false;
    }
    IsBehind = false;
    if (Whole == 0 && !Write(FirstLine))
        return false;
    return Write(run.mid(Whole - FirstLine.size()));
}

bool TRunJournal::Open(QIODevice::OpenMode mode)
{
    // Written straight to the descriptor: every row reaches the system at once, and a failure is
    // told in the system's words.
    if (!File.open(mode | QIODevice::Unbuffered)) {
        LastError = File.errorString();
        IsBehind = true;
        return false;
    }
    LockOpenFile(File);
    return true;
}

bool TRunJournal::Write(const QByteArray &bytes)
{
    if (const int error = WriteAll(File.handle(), bytes)) {
        LastError = SystemCause(error);
        IsBehind = true;
        return false;
    }
    Whole += bytes.size();
    return true;
}

void TRunJournal::Remove()
{
    if (!File.fileName().isEmpty())
        File.remove();
    File.setFileName(QString());
}

void TRunJournal::Keep()
{
    if (File.isOpen())
        File.close();
}

QStringList TRunJournal::RecoverLeftBehind(const QString &programFolder, QStringList *runs)
{
    QStringList recovered;
    QStringList lines;
    const QDir folder(Folder());
    for (const QString &name : folder.entryList({QLatin1Char('*') + Suffix}, QDir::Files, QDir::Name)) {
        const QString line = Recover(folder.filePath(name), programFolder, recovered);
        if (!line.isEmpty())
            lines << line;
    }
    if (runs)
        *runs = recovered;
    return lines;
}
