/*
 * Builds run-log file names from a serial number and a local time, chooses a folder that can be
 * written, and writes a run's bytes as one file. SaveRunLog chains the steps: RunLogFolder, then
 * FreeRunLogPath for a name not yet taken, then WriteRunLog, whose result carries the path and any
 * error text.
 */
#include "product/RunLogFile.h"
#include "core/FileWriting.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString HeaterFileStem(const QString &serialNumber, const QDateTime &localTime)
{
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    const QString name = serialNumber.isEmpty() ? UnidentifiedSerialNumber() : serialNumber;
    // %.2d and %.4d pad with zeros, so month 3 reads "03" and names sort by time.
    return QString::asprintf("[%s] %.4d-%.2d-%.2d %.2d-%.2d-%.2d", name.toUtf8().constData(), date.year(),
                             date.month(), date.day(), time.hour(), time.minute(), time.second());
}

QString RunLogFileName(const QString &serialNumber, const QDateTime &localTime)
{
    return HeaterFileStem(serialNumber, localTime) + QStringLiteral(".csv");
}

QString UnidentifiedSerialNumber()
{
    return QStringLiteral("unidentified");
}

QString FreeRunLogPath(const QString &folder, const QString &serialNumber, QDateTime localTime)
{
    QString path = folder + RunLogFileName(serialNumber, localTime);
    // When a name is taken, the next second is tried: a taken "…10-00-00.csv" leads to
    // "…10-00-01.csv", and so on until a name is free.
    while (QFileInfo::exists(path)) {
        localTime = localTime.addSecs(1);
        path = folder + RunLogFileName(serialNumber, localTime);
    }
    return path;
}

QString RunLogFolder(const QString &programFolder)
{
    const QString preferred = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    const QFileInfo info(preferred);
    if (info.isDir() && info.isWritable())
        return QDir::cleanPath(preferred) + QLatin1Char('/');
    // An installed program's folder is read-only: the user's documents take the logs instead.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                              + QStringLiteral("/Thermoryx Diagnostic/");
    QDir().mkpath(documents);
    return documents;
}

TRunLogSave WriteRunLog(const QString &path, const QByteArray &bytes)
{
    TRunLogSave result;
    result.Path = path;
    result.Error = WriteWholeFile(path, bytes);
    // Success is read from the error text alone: an empty error means the file was written.
    result.Saved = result.Error.isEmpty();
    return result;
}

TRunLogSave SaveRunLog(const QByteArray &bytes, const QString &serialNumber, const QDateTime &localTime,
                       const QString &programFolder)
{
    return WriteRunLog(FreeRunLogPath(RunLogFolder(programFolder), serialNumber, localTime), bytes);
}
