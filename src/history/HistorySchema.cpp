#include "history/HistorySchema.h"
#include "core/FileWriting.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <cerrno>

namespace {
// Times are milliseconds since the epoch (UTC); a visit's day is the local date, as the workshop saw it.
const QStringList Steps[] = {
    // 1: heaters, their runs and EDR reads.
    {QStringLiteral("CREATE TABLE heaters(id INTEGER PRIMARY KEY, model TEXT NOT NULL, serial TEXT NOT NULL,"
                    " firmware TEXT NOT NULL DEFAULT '', first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL,"
                    " UNIQUE(model, serial))"),
     QStringLiteral("CREATE TABLE runs(id INTEGER PRIMARY KEY,"
                    " heater_id INTEGER NOT NULL REFERENCES heaters(id) ON DELETE CASCADE,"
                    " csv_path TEXT NOT NULL, started INTEGER NOT NULL, ended INTEGER NOT NULL,"
                    " duration INTEGER NOT NULL, stages TEXT NOT NULL, highest_temperatures TEXT NOT NULL,"
                    " lowest_voltage REAL, fault_codes TEXT NOT NULL)"),
     QStringLiteral("CREATE TABLE edr_reads(id INTEGER PRIMARY KEY,"
                    " heater_id INTEGER NOT NULL REFERENCES heaters(id) ON DELETE CASCADE,"
                    " read_at INTEGER NOT NULL, image BLOB NOT NULL, report TEXT NOT NULL)")},
    // 2: the days each heater was seen, filled from what version 1 holds.
    {QStringLiteral("CREATE TABLE visits(heater_id INTEGER NOT NULL REFERENCES heaters(id) ON DELETE CASCADE,"
                    " day TEXT NOT NULL, PRIMARY KEY(heater_id, day)) WITHOUT ROWID"),
     QStringLiteral("INSERT OR IGNORE INTO visits SELECT id, date(first_seen / 1000, 'unixepoch', 'localtime') FROM heaters"),
     QStringLiteral("INSERT OR IGNORE INTO visits SELECT id, date(last_seen / 1000, 'unixepoch', 'localtime') FROM heaters"),
     QStringLiteral("INSERT OR IGNORE INTO visits SELECT heater_id, date(ended / 1000, 'unixepoch', 'localtime') FROM runs"),
     QStringLiteral("INSERT OR IGNORE INTO visits SELECT heater_id, date(read_at / 1000, 'unixepoch', 'localtime') FROM edr_reads")},
    // 3: indexes for the window's first page and a heater's lists, and one row per run file (a file
    // recorded twice by version 1 keeps its first row).
    {QStringLiteral("CREATE INDEX heaters_last_seen ON heaters(last_seen)"),
     QStringLiteral("CREATE INDEX heaters_serial ON heaters(serial)"),
     QStringLiteral("CREATE INDEX runs_heater ON runs(heater_id, started)"),
     QStringLiteral("CREATE INDEX edr_reads_heater ON edr_reads(heater_id, read_at)"),
     QStringLiteral("DELETE FROM runs WHERE id NOT IN (SELECT min(id) FROM runs GROUP BY csv_path)"),
     QStringLiteral("CREATE UNIQUE INDEX runs_file ON runs(csv_path)")},
    // 4: the day a run started and the day of an EDR read kept with them, so that a heater's visits are
    // counted by one grouped pass (a run belongs to the day it started, also when it ran past
    // midnight); and a run's content (a hash of its file's bytes), so that the same run from another
    // folder or through a link is known for itself.
    {QStringLiteral("ALTER TABLE runs ADD COLUMN day TEXT NOT NULL DEFAULT ''"),
     QStringLiteral("UPDATE runs SET day = date(started / 1000, 'unixepoch', 'localtime')"),
     QStringLiteral("ALTER TABLE edr_reads ADD COLUMN day TEXT NOT NULL DEFAULT ''"),
     QStringLiteral("UPDATE edr_reads SET day = date(read_at / 1000, 'unixepoch', 'localtime')"),
     QStringLiteral("INSERT OR IGNORE INTO visits SELECT heater_id, day FROM runs"),
     QStringLiteral("CREATE INDEX runs_day ON runs(heater_id, day)"),
     QStringLiteral("CREATE INDEX edr_reads_day ON edr_reads(heater_id, day)"),
     QStringLiteral("ALTER TABLE runs ADD COLUMN content BLOB"),
     QStringLiteral("CREATE UNIQUE INDEX runs_content ON runs(content) WHERE content IS NOT NULL")},
};

// SQLite's primary result codes (the low byte of the extended code Qt reports).
enum : int {
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteIoError = 10,
    SqliteFull = 13,
    SqliteTooBig = 18,
    SqliteConstraint = 19,
    SqliteMismatch = 20,
    SqliteRange = 25,
};

} // namespace

QString HistoryErrorCause(const QSqlError &error)
{
    // SQLite's own words for a full disk ("database or disk is full") leave the technician guessing
    // which of the two.
    if ((error.nativeErrorCode().toInt() & 0xff) == SqliteFull)
        return SystemCause(ENOSPC);
    const QString database = error.databaseText().trimmed();
    return database.isEmpty() ? error.text().trimmed() : database;
}

THistoryFault HistoryFaultOf(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return THistoryFault::None;
    switch (error.nativeErrorCode().toInt() & 0xff) {
    case SqliteBusy:
    case SqliteLocked:
    case SqliteIoError:
    case SqliteFull:
        return THistoryFault::Passing;
    case SqliteTooBig:
    case SqliteConstraint:
    case SqliteMismatch:
    case SqliteRange:
        return THistoryFault::Record;
    default:
        return THistoryFault::Lasting;
    }
}

int LatestHistoryVersion()
{
    return int(std::size(Steps));
}

int HistoryVersion(QSqlDatabase &db, QString &error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        error = HistoryErrorCause(query.lastError());
        return -1;
    }
    return query.value(0).toInt();
}

THistoryFault MigrateHistory(QSqlDatabase &db, QString &error)
{
    QSqlQuery query(db);
    auto failed = [&](const QString &prefix) {
        const QSqlError cause = query.lastError();
        error = prefix + HistoryErrorCause(cause);
        query.exec(QStringLiteral("ROLLBACK"));
        const THistoryFault fault = HistoryFaultOf(cause);
        return fault == THistoryFault::None ? THistoryFault::Lasting : fault;
    };
    // Each step reads the version inside a write transaction: two connections opening a new file at
    // once (the writer thread and the History window, or two programs) do not both run the same step.
    for (;;) {
        if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return failed(QString());
        const int stored = HistoryVersion(db, error);
        if (stored < 0)
            return failed(QString());
        if (stored > LatestHistoryVersion()) {
            query.exec(QStringLiteral("ROLLBACK"));
            error = NewerVersionText(stored);
            return THistoryFault::Lasting;
        }
        if (stored == LatestHistoryVersion())
            return query.exec(QStringLiteral("COMMIT")) ? THistoryFault::None : failed(QString());
        const int version = stored + 1;
        QStringList statements = Steps[version - 1];
        statements << QStringLiteral("PRAGMA user_version = %1").arg(version);
        for (const QString &statement : statements)
            if (!query.exec(statement))
                return failed(QStringLiteral("upgrade to version %1: ").arg(version));
        if (!query.exec(QStringLiteral("COMMIT")))
            return failed(QString());
    }
}

QString NewerVersionText(int stored)
{
    return QStringLiteral("the file is of a newer version (%1) than this program knows (%2)")
        .arg(stored)
        .arg(LatestHistoryVersion());
}
