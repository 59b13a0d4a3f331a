/*
 * Keeps the service history in one SQLite file reached through a Qt connection that belongs to
 * this store alone. Open must succeed before any write: it checks what the file is, switches on
 * foreign keys and the write-ahead log, and migrates the tables. Writes go through Record, or
 * through Begin and Commit, so that each record's statements share one immediate transaction.
 * NoteHeater, AddRun and AddEdrRead each end by noting the day as a visit. Every failure goes
 * through Fail, which keeps the message and its fault class for Error and Fault.
 */
#include "history/HistoryStore.h"
#include "history/HistorySchema.h"
#include <QAtomicInt>
#include <QStringList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// How long a statement waits for another connection (the window, an import, a second program) to
// finish writing before it gives up as locked.
constexpr int BusyTimeoutMs = 2000;

// Each store needs a connection name of its own, because Qt keeps connections in one table for the
// whole process. The atomic counter makes the names distinct across threads. fetchAndAddRelaxed
// returns the value before the increment, so the first store gets "history-0", the next
// "history-1".
QString NewConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("history-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Passing false looks the connection up without opening it. An unopened store then fails its
// statements instead of opening the file behind Open's checks.
QSqlDatabase Db(const QString &name)
{
    return QSqlDatabase::database(name, false);
}

// Times are stored as integer milliseconds since the epoch. Comparisons such as min(first_seen, …)
// and ORDER BY last_seen are therefore numeric.
qint64 Ms(const QDateTime &time)
{
    return time.toMSecsSinceEpoch();
}

QDateTime Time(const QVariant &value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong());
}

// The day is the local calendar date as yyyy-MM-dd. Its text sorts in date order, which Visits
// relies on in ORDER BY v.day.
QString Day(const QDateTime &time)
{
    return time.toLocalTime().date().toString(Qt::ISODate);
}

// Qt binds a null string as NULL; the text columns hold "" for nothing.
QString Text(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// "%" and "_" typed in the search field are searched for as themselves.
QString ContainsPattern(const QString &text)
{
    // The backslash is doubled first, so the escapes added for '%' and '_' are not escaped again.
    // For example, "5%_a" becomes "%5\%\_a%", and "a\b" becomes "%a\\b%". This pairs with ESCAPE
    // '\' in Heaters.
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Reads the columns in the order id, model, serial, firmware, first_seen, last_seen. Any SELECT
// passed here must list them in exactly that order.
THeaterRecord HeaterOf(const QSqlQuery &query)
{
    return {query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
            query.value(3).toString(), Time(query.value(4)), Time(query.value(5))};
}
} // namespace

THistoryStore::THistoryStore() : ConnectionName(NewConnectionName()) {}

// The temporary that Db returns is destroyed at the end of the close statement, before
// removeDatabase. This way no QSqlDatabase handle to the connection is still alive when Qt removes
// it.
THistoryStore::~THistoryStore()
{
    if (QSqlDatabase::contains(ConnectionName)) {
        Db(ConnectionName).close();
        QSqlDatabase::removeDatabase(ConnectionName);
    }
}

// Always returns false. This lets callers write "return query.exec() || Fail(...)" and pass the
// failure straight up.
bool THistoryStore::Fail(const QString &what, const QString &reason, THistoryFault fault)
{
    LastError = what + QStringLiteral(": ") + reason;
    LastFault = fault;
    return false;
}

bool THistoryStore::Fail(const QString &what, const QSqlError &error)
{
    const THistoryFault fault = HistoryFaultOf(error);
    // An error that HistoryFaultOf cannot classify is counted as Lasting. A failure therefore
    // never reports None, which means success to its readers.
    return Fail(what, HistoryErrorCause(error), fault == THistoryFault::None ? THistoryFault::Lasting : fault);
}

bool THistoryStore::Open(const QString &path)
{
    // Set before any check, so Path() names the file tried even when opening fails.
    FilePath = path;
    const QString opening = QStringLiteral("opening");
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return Fail(opening, QStringLiteral("the SQLite driver of Qt is not installed (libqt6sql6-sqlite)"),
                    THistoryFault::Lasting);
    // A second call after a failed open reuses the connection already registered under this name.
    // Calling addDatabase again would replace it.
    QSqlDatabase db = QSqlDatabase::contains(ConnectionName) ? Db(ConnectionName)
                                                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    // isOpen skips reopening when a retry finds the connection already open.
    if (!db.isOpen() && !db.open())
        return Fail(opening, db.lastError());
    // What the file is, read before anything is written or switched: a file that is no database, of a
    // newer version or another program's tables is left byte for byte as it was.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return Fail(opening, query.lastError());
    const int version = query.value(0).toInt();
    if (version > LatestHistoryVersion())
        return Fail(opening, NewerVersionText(version), THistoryFault::Lasting);
    // Version 0 is either a new, empty file or a file some other program made. Only the first has
    // no rows in sqlite_master; for example, a count of 3 refuses the file untouched.
    if (version == 0) {
        if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next())
            return Fail(opening, query.lastError());
        if (query.value(0).toLongLong() > 0)
            return Fail(opening, QStringLiteral("the file holds another program's tables"), THistoryFault::Lasting);
    }
    query.finish();
    for (const QString &pragma : {QStringLiteral("PRAGMA foreign_keys = ON"), QStringLiteral("PRAGMA journal_mode = WAL"),
                                  QStringLiteral("PRAGMA synchronous = NORMAL")})
        if (!query.exec(pragma))
            return Fail(opening, query.lastError());
    query.finish();
    QString error;
    if (const THistoryFault fault = MigrateHistory(db, error); fault != THistoryFault::None)
        return Fail(opening, error, fault);
    // Opened becomes true only after migration succeeds, so Record and NoteHeater refuse to write
    // into a half-prepared file.
    Opened = true;
    LastFault = THistoryFault::None;
    return true;
}

bool THistoryStore::Begin()
{
    QSqlQuery query(Db(ConnectionName));
    // IMMEDIATE takes the write lock at the start. While another connection writes, the busy
    // timeout waits up to BusyTimeoutMs (2000 ms) before the attempt fails.
    return query.exec(QStringLiteral("BEGIN IMMEDIATE")) || Fail(QStringLiteral("writing"), query.lastError());
}

bool THistoryStore::Commit()
{
    QSqlQuery query(Db(ConnectionName));
    if (query.exec(QStringLiteral("COMMIT")))
        return true;
    // The commit's error is stored before the ROLLBACK, and the rollback's own result is ignored.
    // Error() therefore reports why the commit failed.
    Fail(QStringLiteral("writing"), query.lastError());
    query.exec(QStringLiteral("ROLLBACK"));
    return false;
}

bool THistoryStore::Record(const std::function<bool()> &work)
{
    if (!Opened)
        return Fail(QStringLiteral("writing"), QStringLiteral("the history is not open"), THistoryFault::Lasting);
    if (!Begin())
        return false;
    // The work's own calls have already recorded why they failed. The rollback below discards
    // whatever part of the work was written.
    if (work())
        return Commit();
    QSqlQuery(Db(ConnectionName)).exec(QStringLiteral("ROLLBACK"));
    return false;
}

bool THistoryStore::NoteVisit(qint64 heaterId, const QDateTime &at)
{
    QSqlQuery query(Db(ConnectionName));
    // OR IGNORE turns a row the table refuses into no change rather than an error. Noting a heater
    // again on a day that is already a visit therefore still succeeds.
    query.prepare(QStringLiteral("INSERT OR IGNORE INTO visits(heater_id, day) VALUES(?, ?)"));
    query.addBindValue(heaterId);
    query.addBindValue(Day(at));
    return query.exec() || Fail(QStringLiteral("writing"), query.lastError());
}

std::optional<qint64> THistoryStore::NoteHeater(const QString &model, const QString &serialNumber,
                                                const QString &firmware, const QDateTime &at)
{
    if (!Opened) {
        Fail(QStringLiteral("writing"), QStringLiteral("the history is not open"), THistoryFault::Lasting);
        return std::nullopt;
    }
    // Runs in four steps on one query: adopt a combined-model row, upsert the heater, read its id,
    // note the visit. Record wraps the steps in one transaction, so a failure at any step undoes
    // the earlier ones.
    QSqlQuery query(Db(ConnectionName));
    // A heater imported under the models its run logs' header fits ("Hydrel-7S / Zephal-1 / ...") is
    // this one once it is seen as one of them: it takes the model, with its runs and reads.
    query.prepare(QStringLiteral(
        "UPDATE heaters SET model = :model WHERE serial = :serial AND model <> :model"
        " AND instr(' / ' || model || ' / ', ' / ' || :model || ' / ') > 0"
        " AND NOT EXISTS (SELECT 1 FROM heaters WHERE model = :model AND serial = :serial)"));
    // Example: model "A" with serial "S" and a stored row ("A / B", "S"). The text ' / A / B / '
    // contains ' / A / ', so the row becomes ("A", "S") and keeps its id. If ("A", "S") already
    // exists, the update is skipped, because it would collide with that row.
    query.bindValue(QStringLiteral(":model"), Text(model));
    query.bindValue(QStringLiteral(":serial"), Text(serialNumber));
    if (!query.exec()) {
        Fail(QStringLiteral("writing"), query.lastError());
        return std::nullopt;
    }
    // A firmware already known is kept when this sighting does not tell one (an imported run log).
    query.prepare(QStringLiteral(
        "INSERT INTO heaters(model, serial, firmware, first_seen, last_seen) VALUES(:model, :serial, :firmware, :at, :at)"
        " ON CONFLICT(model, serial) DO UPDATE SET"
        " firmware = CASE WHEN excluded.firmware = '' THEN firmware ELSE excluded.firmware END,"
        " first_seen = min(first_seen, excluded.first_seen), last_seen = max(last_seen, excluded.last_seen)"));
    // On a known (model, serial), an empty firmware keeps the stored one, so "1.2" stays "1.2".
    // first_seen takes the earlier time and last_seen the later. An old imported sighting
    // therefore moves first_seen back without touching last_seen.
    query.bindValue(QStringLiteral(":model"), Text(model));
    query.bindValue(QStringLiteral(":serial"), Text(serialNumber));
    query.bindValue(QStringLiteral(":firmware"), Text(firmware));
    query.bindValue(QStringLiteral(":at"), Ms(at));
    if (!query.exec()) {
        Fail(QStringLiteral("writing"), query.lastError());
        return std::nullopt;
    }
    // The id is read in a separate query, since the upsert does not return the id of a row it
    // updated.
    query.prepare(QStringLiteral("SELECT id FROM heaters WHERE model = ? AND serial = ?"));
    query.addBindValue(Text(model));
    query.addBindValue(Text(serialNumber));
    if (!query.exec() || !query.next()) {
        Fail(QStringLiteral("writing"), query.lastError());
        return std::nullopt;
    }
    const qint64 id = query.value(0).toLongLong();
    // The read is finished before the visit is written.
    query.finish();
    if (!NoteVisit(id, at))
        return std::nullopt;
    return id;
}

bool THistoryStore::AddRun(qint64 heaterId, const QString &csvPath, const QDateTime &ended, const TRunSummary &summary,
                           const QByteArray &content)
{
    // One row a second: the run began as many seconds before its end as it has rows, and it belongs
    // to the day it began.
    const QDateTime started = QDateTime::fromMSecsSinceEpoch(Ms(ended) - qint64(summary.Rows) * 1000);
    QSqlQuery query(Db(ConnectionName));
    query.prepare(QStringLiteral(
        "INSERT INTO runs(heater_id, csv_path, started, ended, duration, stages, highest_temperatures, lowest_voltage,"
        " fault_codes, day, content) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(heaterId);
    query.addBindValue(csvPath);
    query.addBindValue(Ms(started));
    query.addBindValue(Ms(ended));
    query.addBindValue(summary.Rows);
    query.addBindValue(Text(summary.StagesText()));
    query.addBindValue(Text(summary.TemperaturesText()));
    // A run without a voltage reading is stored as SQL NULL, not 0. Runs turns NULL back into an
    // empty LowestVoltage.
    query.addBindValue(summary.LowestVoltage ? QVariant(*summary.LowestVoltage) : QVariant(QMetaType(QMetaType::Double)));
    query.addBindValue(Text(summary.FaultCodesText()));
    query.addBindValue(Day(started));
    // An empty content is stored as NULL. In SQL, NULL equals nothing, so HasRun never matches
    // other runs through it.
    query.addBindValue(content.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(content));
    if (!query.exec())
        return Fail(QStringLiteral("writing"), query.lastError());
    return NoteVisit(heaterId, started);
}

bool THistoryStore::HasRun(const QString &csvPath, const QByteArray &content)
{
    QSqlQuery query(Db(ConnectionName));
    // The run counts as known if either its path or its content matches. With empty content, the
    // bound NULL never matches, so only the path decides.
    query.prepare(QStringLiteral("SELECT 1 FROM runs WHERE csv_path = ? OR content = ?"));
    query.addBindValue(csvPath);
    query.addBindValue(content.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(content));
    return query.exec() && query.next();
}

QString THistoryStore::ModelFor(const QString &serialNumber, const QString &headerModels)
{
    // Example: headerModels "A / B" and serial "S" known only as "B" gives "B". If "S" is known as
    // both or neither, the whole "A / B" is returned. A row whose model is itself "A / B" matches
    // neither candidate.
    const QStringList candidates = headerModels.split(QStringLiteral(" / "));
    if (candidates.size() == 1)
        return candidates.first();
    QStringList known;
    for (const THeaterRecord &heater : HeatersWithSerial(serialNumber))
        if (candidates.contains(heater.Model))
            known << heater.Model;
    return known.size() == 1 ? known.first() : headerModels;
}

bool THistoryStore::AddEdrRead(qint64 heaterId, const QDateTime &readAt, const QByteArray &image, const QString &report)
{
    QSqlQuery query(Db(ConnectionName));
    query.prepare(QStringLiteral("INSERT INTO edr_reads(heater_id, read_at, image, report, day) VALUES(?, ?, ?, ?, ?)"));
    query.addBindValue(heaterId);
    query.addBindValue(Ms(readAt));
    // A null image is stored as empty bytes instead of NULL, so EdrRead always returns a byte
    // array.
    query.addBindValue(image.isNull() ? QByteArray("") : image);
    query.addBindValue(Text(report));
    query.addBindValue(Day(readAt));
    if (!query.exec())
        return Fail(QStringLiteral("writing"), query.lastError());
    return NoteVisit(heaterId, readAt);
}

THeaterPage THistoryStore::Heaters(const QString &search, int offset, int limit)
{
    THeaterPage page;
    const QString text = search.trimmed();
    // A blank or all-space search gives no WHERE clause, so every heater counts. LIKE in SQLite
    // ignores ASCII case, so "ab" also finds "AB".
    const QString where = text.isEmpty()
        ? QString()
        : QStringLiteral(" WHERE serial LIKE :p ESCAPE '\\' OR model LIKE :p ESCAPE '\\'");
    QSqlQuery query(Db(ConnectionName));
    query.prepare(QStringLiteral("SELECT count(*) FROM heaters") + where);
    if (!text.isEmpty())
        query.bindValue(QStringLiteral(":p"), ContainsPattern(text));
    if (!query.exec() || !query.next()) {
        Fail(QStringLiteral("reading"), query.lastError());
        return page;
    }
    // Total counts every match, not just this page, so a caller can work out how many pages there
    // are.
    page.Total = query.value(0).toLongLong();
    query.prepare(QStringLiteral("SELECT id, model, serial, firmware, first_seen, last_seen FROM heaters") + where
                  + QStringLiteral(" ORDER BY last_seen DESC LIMIT :limit OFFSET :offset"));
    if (!text.isEmpty())
        query.bindValue(QStringLiteral(":p"), ContainsPattern(text));
    query.bindValue(QStringLiteral(":limit"), limit);
    query.bindValue(QStringLiteral(":offset"), offset);
    if (!query.exec()) {
        Fail(QStringLiteral("reading"), query.lastError());
        return page;
    }
    while (query.next())
        page.Heaters << HeaterOf(query);
    return page;
}

QList<THeaterRecord> THistoryStore::HeatersWithSerial(const QString &serialNumber)
{
    QList<THeaterRecord> heaters;
    QSqlQuery query(Db(ConnectionName));
    query.prepare(QStringLiteral("SELECT id, model, serial, firmware, first_seen, last_seen FROM heaters WHERE serial = ? ORDER BY id"));
    query.addBindValue(serialNumber);
    if (!query.exec())
        Fail(QStringLiteral("reading"), query.lastError());
    while (query.next())
        heaters << HeaterOf(query);
    return heaters;
}

QList<TVisitRecord> THistoryStore::Visits(qint64 heaterId)
{
    QList<TVisitRecord> visits;
    QSqlQuery query(Db(ConnectionName));
    // Each count is grouped by day in a subquery before the join. The runs and reads of one day
    // therefore do not multiply each other's rows. For example, a visit day with 2 runs and no
    // reads gives (day, 2, 0).
    query.prepare(QStringLiteral(
        "SELECT v.day, coalesce(r.n, 0), coalesce(e.n, 0) FROM visits v"
        " LEFT JOIN (SELECT day, count(*) AS n FROM runs WHERE heater_id = :id GROUP BY day) r ON r.day = v.day"
        " LEFT JOIN (SELECT day, count(*) AS n FROM edr_reads WHERE heater_id = :id GROUP BY day) e ON e.day = v.day"
        " WHERE v.heater_id = :id ORDER BY v.day"));
    query.bindValue(QStringLiteral(":id"), heaterId);
    if (!query.exec())
        Fail(QStringLiteral("reading"), query.lastError());
    while (query.next())
        visits << TVisitRecord{QDate::fromString(query.value(0).toString(), Qt::ISODate), query.value(1).toInt(),
                               query.value(2).toInt()};
    return visits;
}

QList<TRunRecord> THistoryStore::Runs(qint64 heaterId)
{
    QList<TRunRecord> runs;
    QSqlQuery query(Db(ConnectionName));
    query.prepare(QStringLiteral("SELECT id, heater_id, csv_path, started, ended, duration, stages, highest_temperatures,"
                                 " lowest_voltage, fault_codes FROM runs WHERE heater_id = ? ORDER BY started, id"));
    query.addBindValue(heaterId);
    if (!query.exec())
        Fail(QStringLiteral("reading"), query.lastError());
    while (query.next()) {
        TRunRecord run;
        run.Id = query.value(0).toLongLong();
        run.HeaterId = query.value(1).toLongLong();
        run.CsvPath = query.value(2).toString();
        run.Started = Time(query.value(3));
        run.Ended = Time(query.value(4));
        run.DurationSeconds = query.value(5).toLongLong();
        run.Stages = query.value(6).toString();
        run.HighestTemperatures = query.value(7).toString();
        if (!query.value(8).isNull())
            run.LowestVoltage = query.value(8).toDouble();
        run.FaultCodes = query.value(9).toString();
        runs << run;
    }
    return runs;
}

QList<TEdrReadRecord> THistoryStore::EdrReads(qint64 heaterId)
{
    QList<TEdrReadRecord> reads;
    QSqlQuery query(Db(ConnectionName));
    query.prepare(QStringLiteral("SELECT id, heater_id, read_at FROM edr_reads WHERE heater_id = ? ORDER BY read_at, id"));
    query.addBindValue(heaterId);
    if (!query.exec())
        Fail(QStringLiteral("reading"), query.lastError());
    while (query.next())
        reads << TEdrReadRecord{query.value(0).toLongLong(), query.value(1).toLongLong(), Time(query.value(2)), {}, {}};
    return reads;
}

std::optional<TEdrReadRecord> THistoryStore::EdrRead(qint64 id)
{
    QSqlQuery query(Db(ConnectionName));
    query.prepare(QStringLiteral("SELECT id, heater_id, read_at, image, report FROM edr_reads WHERE id = ?"));
    query.addBindValue(id);
    if (!query.exec()) {
        Fail(QStringLiteral("reading"), query.lastError());
        return std::nullopt;
    }
    // No row means no read with this id. That returns nothing without calling Fail, so Error()
    // keeps its earlier text.
    if (!query.next())
        return std::nullopt;
    return TEdrReadRecord{query.value(0).toLongLong(), query.value(1).toLongLong(), Time(query.value(2)),
                          query.value(3).toByteArray(), query.value(4).toString()};
}
