/*
 * Queues history records in order and writes each one through its own THistoryStore as a single
 * transaction. Add queues a record; WriteWaiting opens the store on demand and works through the
 * queue front to back. A record is popped only once it is written, or once its failure belongs to
 * that record alone. A passing fault pauses the queue and retries it through the single-shot Retry
 * timer; a lasting fault breaks the writer. KeepWaiting saves what is still queued into a file
 * beside the history, and Start reads that file back before new work. A run's file is read once
 * and cached in Prepared until the queue empties.
 */
#include "history/HistoryWriter.h"
#include "core/FileWriting.h"
#include "history/RunSummary.h"
#include "product/RunLogFile.h"
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {
// How long the history waits before it tries again a file that another program holds or a full disk.
constexpr int RetryMs = 1000;
// The kept records' file: its kind and layout, so that another file of that name is not taken for it.
constexpr quint32 WaitingMagic = 0x54485752; // "THWR"
// Start refuses a kept file with any other layout number, so the file is left in place rather than
// misread.
constexpr quint32 WaitingLayout = 1;

QDataStream &operator<<(QDataStream &out, const THistoryEntry &entry)
{
    // The fields are written in a fixed order that operator>> reads back one for one. Changing one
    // side without the other misreads every kept file.
    return out << qint32(entry.Kind) << entry.Model << entry.SerialNumber << entry.Firmware << entry.Path << entry.At
               << entry.Image << entry.Report;
}

QDataStream &operator>>(QDataStream &in, THistoryEntry &entry)
{
    qint32 kind = 0;
    in >> kind >> entry.Model >> entry.SerialNumber >> entry.Firmware >> entry.Path >> entry.At >> entry.Image
        >> entry.Report;
    // A kind outside Heater..EdrRead marks the stream corrupt. Start then treats the whole file as
    // unreadable.
    if (kind < THistoryEntry::Heater || kind > THistoryEntry::EdrRead)
        in.setStatus(QDataStream::ReadCorruptData);
    entry.Kind = THistoryEntry::TKind(kind);
    return in;
}

QString Records(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 history record") : QStringLiteral("%1 history records").arg(count);
}
} // namespace

// The timer is a child of the writer, so it is deleted with the writer and runs on the writer's
// thread. Because it is single-shot, each timeout gives exactly one more try.
THistoryWriter::THistoryWriter(const QString &path) : FilePath(path), Retry(new QTimer(this))
{
    Retry->setSingleShot(true);
    Retry->setInterval(RetryMs);
    connect(Retry, &QTimer::timeout, this, &THistoryWriter::WriteWaiting);
}

QString THistoryWriter::WaitingPath(const QString &historyPath)
{
    return historyPath + QStringLiteral(".waiting");
}

QString THistoryWriter::Native() const
{
    return QDir::toNativeSeparators(FilePath);
}

void THistoryWriter::Break(const QString &reason)
{
    if (IsBroken)
        return;
    IsBroken = true;
    Retry->stop();
    // What waits already stays, to be kept beside the file at the end; new work is dropped.
    emit Failed(QStringLiteral("The service history cannot be kept in \"%1\" (%2). The program goes on without it; "
                               "run logs are saved as before.")
                    .arg(Native(), reason));
}

void THistoryWriter::Pause(const QString &reason)
{
    // Restarted on every pause, so each failed try schedules one more a second later. The message
    // is sent only on the first.
    Retry->start();
    if (Paused_)
        return;
    Paused_ = true;
    emit Paused(QStringLiteral("The service history in \"%1\" waits (%2); what is recorded meanwhile is written "
                               "once the file can be written again.")
                    .arg(Native(), reason));
}

bool THistoryWriter::Open()
{
    if (Store.IsOpen())
        return true;
    // The folder is created first. A folder that cannot be made is lasting, so it breaks the
    // writer instead of pausing it.
    if (const QString folder = QFileInfo(FilePath).absolutePath(); !QDir().mkpath(folder)) {
        Break(QStringLiteral("the folder cannot be made"));
        return false;
    }
    if (Store.Open(FilePath))
        return true;
    // Only a Passing fault, such as a lock or a full disk, is waited out. Any other fault breaks
    // the writer.
    if (Store.Fault() == THistoryFault::Passing)
        Pause(Store.Error());
    else
        Break(Store.Error());
    return false;
}

void THistoryWriter::Start()
{
    QFile file(WaitingPath(FilePath));
    if (!file.exists())
        return;
    // Set before the file is checked, so a file that cannot be opened is still counted as this
    // program's. A later KeepWaiting may remove it or overwrite it.
    KeptFile = true;
    if (!file.open(QIODevice::ReadOnly)) {
        emit Said(QStringLiteral("The history records kept in \"%1\" cannot be read: %2")
                      .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
        return;
    }
    QDataStream in(&file);
    quint32 magic = 0, layout = 0;
    qint64 count = 0;
    in >> magic >> layout >> count;
    std::deque<THistoryEntry> kept;
    // Reading stops at the stored count or at the first stream error. An entry read only in part
    // is never queued.
    while (in.status() == QDataStream::Ok && qint64(kept.size()) < count) {
        THistoryEntry entry;
        in >> entry;
        if (in.status() == QDataStream::Ok)
            kept.push_back(entry);
    }
    if (magic != WaitingMagic || layout != WaitingLayout || in.status() != QDataStream::Ok) {
        // Left where it is for a look, and not taken for records.
        KeptFile = false;
        emit Said(QStringLiteral("\"%1\" holds no history records this program can read; it is left as it is.")
                      .arg(QDir::toNativeSeparators(file.fileName())));
        return;
    }
    emit Said(QStringLiteral("%1 kept from the last session in \"%2\" written to the history now.")
                  .arg(Records(kept.size()), QDir::toNativeSeparators(file.fileName())));
    // Kept records go to the front, ahead of anything already queued, so the order of the last
    // session is preserved.
    Queue.insert(Queue.begin(), kept.begin(), kept.end());
    WriteWaiting();
}

QString THistoryWriter::KeepWaiting()
{
    Retry->stop();
    const QString path = WaitingPath(FilePath);
    // With nothing waiting, a kept file that has already been written to the history is removed. A
    // next start then does not write its records twice.
    if (Queue.empty()) {
        if (KeptFile)
            QFile::remove(path);
        KeptFile = false;
        return QString();
    }
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << WaitingMagic << WaitingLayout << qint64(Queue.size());
        for (const THistoryEntry &entry : Queue)
            out << entry;
    }
    if (const QString error = WriteWholeFile(path, bytes); !error.isEmpty())
        return QStringLiteral("%1 could not be written and cannot be kept in \"%2\" either: %3")
            .arg(Records(Queue.size()), QDir::toNativeSeparators(path), error);
    KeptFile = true;
    return QStringLiteral("%1 could not be written to \"%2\" yet; kept in \"%3\", they are written at the next start.")
        .arg(Records(Queue.size()), Native(), QDir::toNativeSeparators(path));
}

void THistoryWriter::Add(THistoryEntry entry)
{
    if (IsBroken)
        return;
    Queue.push_back(std::move(entry));
    // While the history waits, the timer tries again; the new record waits behind the others.
    if (!Retry->isActive())
        WriteWaiting();
}

void THistoryWriter::WriteWaiting()
{
    if (IsBroken || !Open())
        return;
    while (!Queue.empty()) {
        bool written = false;
        try {
            written = Write(Queue.front());
        } catch (const std::exception &error) {
            Break(QString::fromLocal8Bit(error.what()));
            return;
        }
        // A Record fault belongs to this record alone: it is reported, then popped so the rest can
        // continue. A Passing fault leaves it at the front for the retry.
        if (!written) {
            switch (Store.Fault()) {
            case THistoryFault::Passing:
                Pause(Store.Error());
                return;
            case THistoryFault::Record:
                emit Said(QStringLiteral("Not recorded in the history: %1").arg(Store.Error()));
                break;
            default:
                Break(Store.Error());
                return;
            }
        }
        Queue.pop_front();
    }
    // The cached run file is dropped once the queue is empty. Each path is read at most once per
    // run of the queue.
    PreparedPath.clear();
    Prepared = TRunLogContent();
    if (KeptFile) {
        QFile::remove(WaitingPath(FilePath));
        KeptFile = false;
    }
    if (Paused_) {
        Paused_ = false;
        emit Resumed(QStringLiteral("The service history in \"%1\" is written again; nothing recorded while it "
                                    "waited was lost.")
                         .arg(Native()));
    }
}

bool THistoryWriter::Write(const THistoryEntry &entry)
{
    switch (entry.Kind) {
    case THistoryEntry::Heater:
        return Store.Record([&] { return Store.NoteHeater(entry.Model, entry.SerialNumber, entry.Firmware, entry.At).has_value(); });
    case THistoryEntry::EdrRead:
        return Store.Record([&] {
            const std::optional<qint64> heater = Store.NoteHeater(entry.Model, entry.SerialNumber, entry.Firmware, entry.At);
            return heater && Store.AddEdrRead(*heater, entry.At, entry.Image, entry.Report);
        });
    case THistoryEntry::Run:
        return WriteRun(entry);
    }
    // Reached only by a kind outside the enum. Returning true drops such a record instead of
    // blocking the queue.
    return true;
}

bool THistoryWriter::WriteRun(const THistoryEntry &entry)
{
    // The cache is keyed by path. A run that fails while the history waits is not read and hashed
    // again on each retry.
    if (PreparedPath != entry.Path) {
        QFile file(entry.Path);
        if (!file.open(QIODevice::ReadOnly)) {
            // The run's file is the record's own: gone or unreadable, the run goes without it.
            emit Said(QStringLiteral("Run \"%1\" not recorded in the history: %2")
                          .arg(QDir::toNativeSeparators(entry.Path), file.errorString()));
            // Returning true drops the record. An unreadable file never pauses or breaks the
            // history.
            return true;
        }
        const QByteArray bytes = file.readAll();
        Prepared = ReadRunLogBytes(bytes);
        PreparedHash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        PreparedPath = entry.Path;
    }
    TRunSummary summary = SummariseRun(Prepared);
    // A reader error takes precedence over the summary's error, because the summary of a bad read
    // is not used.
    QString problem = Prepared.Error.isEmpty() ? summary.Error : Prepared.Error;
    const QString models = entry.Model.isEmpty() && HeaderModels ? HeaderModels(Prepared) : entry.Model;
    if (problem.isEmpty() && models.isEmpty())
        problem = QStringLiteral("its header is of no model this program knows");
    if (!problem.isEmpty()) {
        emit Said(QStringLiteral("Run \"%1\" not recorded in the history: %2").arg(QDir::toNativeSeparators(entry.Path), problem));
        return true;
    }
    return Store.Record([&] {
        // A run recorded already (by its file or by its content) is not recorded twice.
        if (Store.HasRun(entry.Path, PreparedHash))
            return true;
        const QString model = entry.Model.isEmpty() ? Store.ModelFor(entry.SerialNumber, models) : entry.Model;
        // The firmware is empty because a run log does not tell one, so NoteHeater keeps the
        // firmware already known.
        const std::optional<qint64> heater = Store.NoteHeater(model, entry.SerialNumber, QString(), entry.At);
        return heater && Store.AddRun(*heater, entry.Path, entry.At, summary, PreparedHash);
    });
}

void THistoryWriter::NoteHeater(const QString &model, const QString &serialNumber, const QString &firmware,
                                const QDateTime &at)
{
    Add({THistoryEntry::Heater, model, serialNumber, firmware, QString(), at, QByteArray(), QString()});
}

void THistoryWriter::NoteRun(const QString &model, const QString &csvPath, const QDateTime &ended)
{
    // The serial number comes from the file name. A name that does not parse, or the unidentified
    // serial number, records nothing.
    const std::optional<TRunLogName> name = ParseRunLogName(QFileInfo(csvPath).fileName());
    if (!name || name->SerialNumber == UnidentifiedSerialNumber())
        return;
    // The path is made absolute, so the same file always gives the same csv_path for HasRun.
    Add({THistoryEntry::Run, model, name->SerialNumber, QString(), QFileInfo(csvPath).absoluteFilePath(), ended,
         QByteArray(), QString()});
}

void THistoryWriter::NoteEdrRead(const QString &model, const QString &serialNumber, const QString &firmware,
                                 const QDateTime &readAt, const QByteArray &image, const QString &report)
{
    // An EDR read with no serial number cannot be tied to a heater, so it is dropped.
    if (serialNumber.isEmpty())
        return;
    Add({THistoryEntry::EdrRead, model, serialNumber, firmware, QString(), readAt, image, report});
}
