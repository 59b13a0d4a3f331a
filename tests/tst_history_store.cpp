// The service history's file: the tables a version 1 file held upgraded in place, heaters found by
// serial number or model a page at a time, a heater's visits, runs and EDR reads, and the summary a run
// log gives whichever family wrote it.
#include "history/HistorySchema.h"
#include "history/HistoryStore.h"
#include "history/RunSummary.h"
#include "product/RunLogReader.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The tables as the first version of the program wrote them.
const char *const Version1[] = {
    "CREATE TABLE heaters(id INTEGER PRIMARY KEY, model TEXT NOT NULL, serial TEXT NOT NULL,"
    " firmware TEXT NOT NULL DEFAULT '', first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL, UNIQUE(model, serial))",
    "CREATE TABLE runs(id INTEGER PRIMARY KEY, heater_id INTEGER NOT NULL REFERENCES heaters(id) ON DELETE CASCADE,"
    " csv_path TEXT NOT NULL, started INTEGER NOT NULL, ended INTEGER NOT NULL, duration INTEGER NOT NULL,"
    " stages TEXT NOT NULL, highest_temperatures TEXT NOT NULL, lowest_voltage REAL, fault_codes TEXT NOT NULL)",
    "CREATE TABLE edr_reads(id INTEGER PRIMARY KEY, heater_id INTEGER NOT NULL REFERENCES heaters(id) ON DELETE CASCADE,"
    " read_at INTEGER NOT NULL, image BLOB NOT NULL, report TEXT NOT NULL)",
    "PRAGMA user_version = 1",
};

// Parses local time at minute precision, so every expected time below is built the same way; text
// that does not fit the pattern gives an invalid QDateTime.
QDateTime At(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Only the row count and stages vary between calls. As the tests read it, AddRun takes the time it
// is given as the run's end and reaches back one second per row: Summary(60) passed with 09:00
// comes back as a run started at 08:59.
TRunSummary Summary(int rows, QList<int> stages = {0, 1, 2, 3})
{
    TRunSummary summary;
    summary.Rows = rows;
    summary.Stages = stages;
    summary.HighestTemperatures = {{QStringLiteral("T plate"), 85.5}};
    summary.LowestVoltage = 11.8;
    summary.FaultCodes = {12};
    return summary;
}

// Run logs are read as bytes, so the test text is encoded as windows-1251 first; the Russian
// header row is only read correctly in that encoding.
QByteArray Cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// Keeps the page's order, so comparing the result with a list checks both which heaters were found
// and their order.
QStringList Serials(const THeaterPage &page)
{
    QStringList serials;
    for (const THeaterRecord &heater : page.Heaters)
        serials << heater.SerialNumber;
    return serials;
}
} // namespace

class TestHistoryStore : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    // Each test names its own file in the shared temporary directory. Data-driven tests add the
    // row tag to the name where rows must not see each other's rows.
    QString NewPath(const QString &name) const { return Dir.filePath(name); }

private slots:
    // A file of version 1 with a heater, two rows of the same run file and an EDR read: opened, it is
    // at the latest version with its rows, a visit for each day they tell, and one row per run file.
    void upgradesAStoredVersion1File()
    {
        // The version 1 file is built by hand under its own connection name. Its scope ends before
        // removeDatabase, so no handle is still open when the store opens the file.
        const QString path = NewPath(QStringLiteral("v1.sqlite"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            // The last statement sets user_version to 1, which is what the store reads to choose
            // the upgrade path.
            for (const char *statement : Version1)
                QVERIFY2(query.exec(QLatin1String(statement)), qPrintable(query.lastError().text()));
            // Times are stored as milliseconds since the epoch, as the version 1 columns expect.
            // Monday becomes the first sighting and Tuesday the last.
            const qint64 monday = At(QStringLiteral("2026-12-07 09:00")).toMSecsSinceEpoch();
            const qint64 tuesday = At(QStringLiteral("2026-12-08 15:00")).toMSecsSinceEpoch();
            QVERIFY(query.exec(QStringLiteral("INSERT INTO heaters VALUES(1, 'Hydrel-7S', '070001234', '1.2.0.3.17', %1, %2)")
                                   .arg(monday)
                                   .arg(tuesday)));
            // Version 1 had no uniqueness on csv_path, so the same run file goes in twice. After
            // the upgrade only one of the two rows may remain.
            for (int copy = 0; copy < 2; ++copy)
                QVERIFY(query.exec(QStringLiteral("INSERT INTO runs(heater_id, csv_path, started, ended, duration, stages,"
                                                  " highest_temperatures, lowest_voltage, fault_codes)"
                                                  " VALUES(1, '/runs/a.csv', %1, %2, 600, '0, 3', 'T plate 80', 12.1, '')")
                                       .arg(monday)
                                       .arg(monday + 600000)));
            // x'0102' is an SQLite blob literal for the two bytes that are compared after the
            // upgrade.
            QVERIFY(query.exec(QStringLiteral("INSERT INTO edr_reads VALUES(1, 1, %1, x'0102', 'Report')").arg(tuesday)));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("v1"));

        THistoryStore store;
        // Open performs the upgrade; on failure Error carries the reason.
        QVERIFY2(store.Open(path), qPrintable(store.Error()));
        {
            // A separate connection checks what Open left on disk, rather than trusting the
            // store's own view.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QString error;
            QCOMPARE(HistoryVersion(db, error), LatestHistoryVersion());
            // Requiring at least 3 means the upgrade from 1 goes past more than one version.
            QVERIFY(LatestHistoryVersion() >= 3);
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
            QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));

        const QList<THeaterRecord> heaters = store.HeatersWithSerial(QStringLiteral("070001234"));
        QCOMPARE(heaters.size(), 1);
        QCOMPARE(heaters[0].Firmware, QStringLiteral("1.2.0.3.17"));
        // The two copies of /runs/a.csv collapse into one run that keeps its lowest voltage.
        QCOMPARE(store.Runs(1).size(), 1);
        QCOMPARE(store.Runs(1)[0].LowestVoltage, std::optional<double>(12.1));
        // The visits come only from existing rows. The run on Monday gives 7 December, and the EDR
        // read on Tuesday gives 8 December.
        const QList<TVisitRecord> visits = store.Visits(1);
        QCOMPARE(visits.size(), 2);
        QCOMPARE(visits[0].Day, QDate(2026, 12, 7));
        QCOMPARE(visits[0].Runs, 1);
        QCOMPARE(visits[1].Day, QDate(2026, 12, 8));
        QCOMPARE(visits[1].EdrReads, 1);
        QCOMPARE(store.EdrRead(1)->Image, QByteArray("\x01\x02", 2));
        // Upgraded, the file takes each run file once.
        QVERIFY(!store.AddRun(1, QStringLiteral("/runs/a.csv"), At(QStringLiteral("2026-12-09 10:00")), Summary(5)));
    }

    // A file this program did not write, or of a version it does not know, is refused and left byte
    // for byte as it was: nothing is written or switched before its kind and version are read.
    void refusesFilesItCannotUpgrade_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("reason");
        // 4096 bytes of one value do not form an SQLite header, so the file cannot be read as a
        // database at all.
        QTest::newRow("garbage") << QByteArray(4096, '\x5a') << QStringList() << "not a database";
        // A valid database with only user_version set to 99, above any version the store knows.
        QTest::newRow("newer version") << QByteArray() << QStringList{"PRAGMA user_version = 99"} << "newer version";
        // A valid database at version 0 that holds a table and a row the history never creates.
        QTest::newRow("another program's file")
            << QByteArray() << QStringList{"CREATE TABLE contacts(name TEXT, phone TEXT)", "INSERT INTO contacts VALUES('a', '1')"}
            << "another program's tables";
    }
    void refusesFilesItCannotUpgrade()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, statements);
        QFETCH(QString, reason);
        // The data tag in the name keeps each row on a fresh file.
        const QString path = NewPath(QStringLiteral("refused-%1.sqlite").arg(QTest::currentDataTag()));
        // An empty byte array means the row's file is built with SQL statements instead of raw
        // bytes.
        if (bytes.isEmpty()) {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                db.setDatabaseName(path);
                QVERIFY(db.open());
                for (const QString &statement : statements)
                    QVERIFY(QSqlQuery(db).exec(statement));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        } else {
            // This QFile is destroyed at the end of the else block, which closes and flushes the
            // file before it is read back.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A snapshot of the whole file, compared byte for byte after the refused Open.
        const QByteArray before = file.readAll();
        file.close();
        {
            // The store lives in its own scope, so it is destroyed and lets go of the file before
            // the bytes are compared.
            THistoryStore store;
            QVERIFY(!store.Open(path));
            QVERIFY2(store.Error().contains(reason), qPrintable(store.Error()));
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == before);
        // A -wal file would mean Open switched the journal mode before refusing the file.
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    }

    // Heaters seen last come first; the search narrows by a part of the serial number or the model,
    // in any letter case, "%" and "_" taken as they are; pages follow each other without overlap.
    void findsHeatersBySerialOrModel_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("serials");
        // The order is by last sighting, newest first: 4, 3, 2 and 1 December give 100000004,
        // 152024017, 070001234 and 070009999.
        QTest::newRow("all, seen last first") << "" << QStringList{"100000004", "152024017", "070001234", "070009999"};
        QTest::newRow("serial part") << "0700" << QStringList{"070001234", "070009999"};
        QTest::newRow("model in lower case") << "corva" << QStringList{"152024017"};
        QTest::newRow("model of two heaters") << "hydrel-7s" << QStringList{"070001234", "070009999"};
        // As a LIKE wildcard "%" would match all four heaters; taken literally it matches only the
        // model "Test 100%".
        QTest::newRow("percent sign is literal") << "%" << QStringList{"100000004"};
        QTest::newRow("nothing matches") << "zzz" << QStringList{};
    }
    void findsHeatersBySerialOrModel()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, serials);
        THistoryStore store;
        // Every data row reopens the same file. The four NoteHeater calls repeat the same model,
        // serial and time, so they must find the existing heaters, or the totals would grow past
        // the expected counts.
        QVERIFY(store.Open(NewPath(QStringLiteral("search.sqlite"))));
        store.NoteHeater("Hydrel-7S", "070009999", "1.0", At("2026-12-01 08:00"));
        store.NoteHeater("Hydrel-7S", "070001234", "1.2", At("2026-12-02 08:00"));
        store.NoteHeater("Corva-mini", "152024017", "3.1", At("2026-12-03 08:00"));
        store.NoteHeater("Test 100%", "100000004", "", At("2026-12-04 08:00"));
        const THeaterPage page = store.Heaters(search, 0, 10);
        QCOMPARE(Serials(page), serials);
        QCOMPARE(page.Total, qint64(serials.size()));
        // With one heater per page, offsets 0 and 1 must give the first two of the full list.
        // Total still counts every match, not just the page.
        if (serials.size() > 1) {
            const THeaterPage first = store.Heaters(search, 0, 1), second = store.Heaters(search, 1, 1);
            QCOMPARE(Serials(first) + Serials(second), serials.mid(0, 2));
            QCOMPARE(first.Total, qint64(serials.size()));
        }
    }

    // A heater seen again keeps its first sighting and its firmware when the new sighting tells none;
    // its days, runs and EDR reads come in time order.
    void keepsAHeatersVisitsRunsAndReads()
    {
        THistoryStore store;
        QVERIFY(store.Open(NewPath(QStringLiteral("heater.sqlite"))));
        // NoteHeater returns an optional id. It is dereferenced here because the new heater is
        // expected to be stored.
        const qint64 id = *store.NoteHeater("Zephal-1", "010098765", "7.2.0.11", At("2026-12-01 08:00"));
        // A later sighting with no firmware moves the last sighting to 5 December but keeps
        // firmware 7.2.0.11.
        QCOMPARE(*store.NoteHeater("Zephal-1", "010098765", QString(), At("2026-12-05 16:30")), id);
        // An earlier sighting on 1 December at 08:10 moves neither the first sighting (08:00) nor
        // the last (16:30 on 5 December).
        QCOMPARE(*store.NoteHeater("Zephal-1", "010098765", QString(), At("2026-12-01 08:10")), id);
        // b.csv is added first but ends later, so the run list must still put a.csv ahead of it.
        QVERIFY(store.AddRun(id, "/runs/b.csv", At("2026-12-05 17:00"), Summary(1800)));
        QVERIFY(store.AddRun(id, "/runs/a.csv", At("2026-12-01 09:00"), Summary(60, {0, 1})));
        QVERIFY(store.AddEdrRead(id, At("2026-12-05 17:05"), QByteArray(1024, '\x07'), "line 1\nline 2"));
        // A different model with the same serial number is another heater.
        const qint64 other = *store.NoteHeater("Hydrel-7S", "010098765", "1.0", At("2026-12-06 08:00"));
        QVERIFY(other != id);

        // Two heaters now share this serial number. The first match is the heater noted first,
        // which is the Zephal-1.
        const THeaterRecord heater = store.HeatersWithSerial("010098765").first();
        QCOMPARE(heater.Id, id);
        QCOMPARE(heater.Firmware, QStringLiteral("7.2.0.11"));
        QCOMPARE(heater.FirstSeen, At("2026-12-01 08:00"));
        QCOMPARE(heater.LastSeen, At("2026-12-05 16:30"));

        // Run b ends at 17:00 after 1800 rows, so it starts at 16:30 on 5 December and falls on
        // the same day as the EDR read. The Hydrel sighting on 6 December belongs to the other
        // heater.
        const QList<TVisitRecord> visits = store.Visits(id);
        QCOMPARE(visits.size(), 2);
        QCOMPARE(visits[0].Day, QDate(2026, 12, 1));
        QCOMPARE(visits[0].Runs, 1);
        QCOMPARE(visits[0].EdrReads, 0);
        QCOMPARE(visits[1].Day, QDate(2026, 12, 5));
        QCOMPARE(visits[1].Runs, 1);
        QCOMPARE(visits[1].EdrReads, 1);

        const QList<TRunRecord> runs = store.Runs(id);
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs[0].CsvPath, QStringLiteral("/runs/a.csv"));
        // 09:00 minus 60 rows of one second each gives 08:59.
        QCOMPARE(runs[0].Started, At("2026-12-01 08:59"));
        QCOMPARE(runs[1].DurationSeconds, qint64(1800));
        // The stored texts are the summary's lists joined as Summary built them: stages 0 to 3, "T
        // plate" at 85.5, and fault 12.
        QCOMPARE(runs[1].Stages, QStringLiteral("0, 1, 2, 3"));
        QCOMPARE(runs[1].HighestTemperatures, QStringLiteral("T plate 85.5"));
        QCOMPARE(runs[1].FaultCodes, QStringLiteral("12"));

        const QList<TEdrReadRecord> reads = store.EdrReads(id);
        QCOMPARE(reads.size(), 1);
        // The list of reads leaves the image empty; only EdrRead by id loads the bytes.
        QVERIFY(reads[0].Image.isEmpty());
        const std::optional<TEdrReadRecord> read = store.EdrRead(reads[0].Id);
        QVERIFY(read);
        QCOMPARE(read->Image, QByteArray(1024, '\x07'));
        QCOMPARE(read->Report, QStringLiteral("line 1\nline 2"));
        // An id that does not exist gives an empty optional, not a record.
        QVERIFY(!store.EdrRead(reads[0].Id + 100));
        QVERIFY(store.Runs(other).isEmpty());
    }

    // A run belongs to the day it started, also one that ran past midnight or for a week: that day's
    // visit counts it, and no later day does.
    void runBelongsToTheDayItStarted_data()
    {
        QTest::addColumn<QDateTime>("started");
        QTest::addColumn<int>("seconds");
        // AddRun is given 00:30 on 8 December, one hour after the start. The one visit must still
        // be 7 December.
        QTest::newRow("23:30 to 00:30") << At("2026-12-07 23:30") << 3600;
        // AddRun is given 10:00 on 8 December, so only 1 December may have a visit.
        QTest::newRow("seven days") << At("2026-12-01 10:00") << 7 * 86400;
        QTest::newRow("within the day") << At("2026-12-03 08:00") << 600;
    }
    void runBelongsToTheDayItStarted()
    {
        QFETCH(QDateTime, started);
        QFETCH(int, seconds);
        THistoryStore store;
        QVERIFY(store.Open(NewPath(QStringLiteral("day-%1.sqlite").arg(QTest::currentDataTag()))));
        const qint64 id = *store.NoteHeater("Zephal-1", "010098765", "7.2", started);
        // The end time goes in, and the start comes back from the row count: started plus seconds,
        // minus Summary(seconds).
        QVERIFY(store.AddRun(id, "/runs/long.csv", started.addSecs(seconds), Summary(seconds)));
        const QList<TVisitRecord> visits = store.Visits(id);
        QCOMPARE(visits.size(), 1);
        QCOMPARE(visits[0].Day, started.date());
        QCOMPARE(visits[0].Runs, 1);
        QCOMPARE(store.Runs(id)[0].Started, started);
    }

    // A heater imported under the three models its run logs' header fits is the one identified later
    // as one of them, its runs with it; a model outside the list is another heater.
    void importedHeaterTakesTheModelItIsSeenAs()
    {
        THistoryStore store;
        QVERIFY(store.Open(NewPath(QStringLiteral("merge.sqlite"))));
        // The model names are joined with " / ", and the last name carries a bracketed suffix, so
        // matching must compare whole names.
        const QString models = QStringLiteral("Hydrel-7S / Zephal-1 / Zephal-33 [new rev.]");
        const qint64 imported = *store.NoteHeater(models, "330120456", QString(), At("2026-11-01 08:00"));
        QVERIFY(store.AddRun(imported, "/runs/old.csv", At("2026-11-01 09:00"), Summary(60)));
        // Hydrel-7 is only a prefix of Hydrel-7S in the list, so it is not a match and a new
        // heater is created.
        QVERIFY(*store.NoteHeater("Hydrel-7", "330120456", "2.0", At("2026-12-01 08:00")) != imported);
        // An exact name from the list finds the imported heater, which then takes that name as its
        // model, as the held list shows.
        QCOMPARE(*store.NoteHeater("Zephal-33 [new rev.]", "330120456", "18.3.1.5", At("2026-12-02 08:00")), imported);
        // Zephal-1 is also in the old list, but the imported heater now has a single model.
        // Zephal-1 therefore becomes a third heater.
        QCOMPARE(*store.NoteHeater("Zephal-1", "330120456", "7.2", At("2026-12-03 08:00")) == imported, false);
        QStringList held;
        for (const THeaterRecord &heater : store.HeatersWithSerial("330120456"))
            held << heater.Model;
        // Heaters with one serial number come in the order they were created: the imported one,
        // then Hydrel-7, then Zephal-1.
        QCOMPARE(held, (QStringList{"Zephal-33 [new rev.]", "Hydrel-7", "Zephal-1"}));
        // The run recorded under the joined model stays with the heater after it takes its new
        // model.
        QCOMPARE(store.Runs(imported).size(), 1);
    }

    // The summary of a run log of each header: the stages in the order reached, the highest value of
    // every temperature column, the lowest supply voltage (not the glow plug's) and the fault codes.
    void summarisesEachFamilysRunLog_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("stages");
        QTest::addColumn<QString>("temperatures");
        QTest::addColumn<double>("lowestVoltage");
        QTest::addColumn<QString>("faults");
        // The stages 1, 2, 3, 1 are reported by first arrival as "1, 2, 3". T ext. sens. peaks at
        // -3, not 0. Plug Voltage drops to 0 but is skipped, so the lowest voltage is 11.9. Fault
        // 33 appears twice and is listed once, while 0 is not listed. Numbers here use decimal
        // commas.
        QTest::newRow("current family") << QStringLiteral(
            "Stage;Mode;WTime;StTime;MdTime;SB;ASB;FP Freq.;Plug Voltage;Plug PWM impulse/1000;FI;T ext. sens.;T plate;"
            "Voltage;FaultCode;\r\n"
            "1;0;1;1;1;0;0;0,00;8,5;0;20;-5;21;12,4;0;\r\n"
            "2;0;2;1;2;40;39;1,50;9,1;0;150;-4;35;11,9;0;\r\n"
            "3;0;3;1;3;60;60;2,50;0;0;420;-3;48;12,2;33;\r\n"
            "1;0;4;1;4;0;0;0,00;0;0;300;-3;51;12,3;33;\r\n")
                                        << "1, 2, 3" << "FI 420, T ext. sens. -3, T plate 51" << 11.9 << "33";
        // The same layout with a Russian header and decimal points: stages 0 then 4, lowest U 12.5
        // of 12.6 and 12.5, fault 5.
        QTest::newRow("current family, Russian header") << QStringLiteral(
            "Стадия;режим;Вр.Работы;Вр.на стадии;Вр. на режиме;Об.заданные;Об.считанные;Частота ТН;U свечи;"
            "Импульс ШИМ свечи/1000;ИП;Т внешн. датчика;T платы;U;Неисправность;\r\n"
            "0;0;1;1;1;0;0;0.00;7.9;0;20;10;22;12.6;0;\r\n"
            "4;0;2;1;2;0;0;0.00;0;0;20;11;24.5;12.5;5;\r\n")
                                                        << "0, 4" << "ИП 20, Т внешн. датчика 11, T платы 24.5" << 12.5 << "5";
        // The stage comes from WorkMode. The plug voltage of 6.5 is skipped in favour of U (lowest
        // 23.9). Every Faultcode is 0, so the fault text is empty.
        QTest::newRow("legacy liquid") << QStringLiteral(
            "WorkMode;WorkTime;SB;ASB;FP Freq.;Plug voltage;FI;T liq.1;T liq.2;T plate;U;Relay;Pump;Faultcode;\r\n"
            "2;10;30;30;1.20;6.5;100;40;42;30;24.8;1;1;0;\r\n"
            "2;11;30;30;1.20;6.5;100;55;57;31;23.9;1;1;0;\r\n")
                                       << "2" << "FI 100, T liq.1 55, T liq.2 57, T plate 31" << 23.9 << "";
        // A single row gives its own values as the highest and the lowest.
        QTest::newRow("legacy air") << QStringLiteral("Stage;SB;ASB;FP frequency;FI;T ext. sensor;T plate;Voltage;FaultCode;\r\n"
                                                      "3;50;50;2.00;400;18;44;12.0;0;\r\n")
                                    << "3" << "FI 400, T ext. sensor 18, T plate 44" << 12.0 << "";
    }
    void summarisesEachFamilysRunLog()
    {
        QFETCH(QString, file);
        QFETCH(QString, stages);
        QFETCH(QString, temperatures);
        QFETCH(double, lowestVoltage);
        QFETCH(QString, faults);
        // The text goes through the same byte reader a file on disk would, so header detection and
        // decimal parsing are part of the test.
        const TRunLogContent content = ReadRunLogBytes(Cp1251(file));
        QVERIFY2(content.Error.isEmpty(), qPrintable(content.Error));
        const TRunSummary summary = SummariseRun(content);
        QCOMPARE(summary.Rows, int(content.Rows.size()));
        QCOMPARE(summary.StagesText(), stages);
        QCOMPARE(summary.TemperaturesText(), temperatures);
        // The lowest voltage is optional, so it is checked for a value before being dereferenced.
        QVERIFY(summary.LowestVoltage);
        QCOMPARE(*summary.LowestVoltage, lowestVoltage);
        QCOMPARE(summary.FaultCodesText(), faults);
    }

    void readsRunLogNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QDateTime>("saved");
        // At has only minute precision, so the seconds from the name are added separately.
        QTest::newRow("run log") << "[070001234] 2026-12-11 10-00-37.csv" << "070001234" << At("2026-12-11 10:00").addSecs(37);
        QTest::newRow("unidentified") << "[unidentified] 2026-01-02 03-04-05.csv" << "unidentified"
                                      << At("2026-01-02 03:04").addSecs(5);
        // A name with anything between the time and ".csv" is not a run log.
        QTest::newRow("chart, not a run") << "[070001234] 2026-12-11 10-00-37 chart.csv" << "" << QDateTime();
        QTest::newRow("no serial") << "2026-12-11 10-00-37.csv" << "" << QDateTime();
        // Month 13 and day 40 pass the name's shape but not date parsing, so no name is returned.
        QTest::newRow("impossible date") << "[1] 2026-13-40 10-00-37.csv" << "" << QDateTime();
    }
    void readsRunLogNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, serial);
        QFETCH(QDateTime, saved);
        const std::optional<TRunLogName> parsed = ParseRunLogName(name);
        // An empty expected serial stands for a name that must not parse.
        QCOMPARE(parsed.has_value(), !serial.isEmpty());
        if (parsed) {
            QCOMPARE(parsed->SerialNumber, serial);
            QCOMPARE(parsed->Saved, saved);
        }
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_history_store.moc"
