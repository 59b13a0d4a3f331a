// The history's writer against what happens to a shared file: another connection holding it, a disk
// that takes no more bytes, the program closing while records wait, and two programs recording into
// one file at once (this test program started twice as a writer of its own, see main below).
#include "history/HistorySchema.h"
#include "history/HistoryStore.h"
#include "history/HistoryWriter.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace {
const QString Model = QStringLiteral("Hydrel-7S");
constexpr int RecordsPerProgram = 1000;

QString Serial(int i)
{
    return QString::number(700000000 + i);
}

// Another program's connection to the file, holding its write lock until Release.
class TLocker {
public:
    explicit TLocker(const QString &path)
    {
        Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        Db.setDatabaseName(path);
        Held = Db.open() && QSqlQuery(Db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~TLocker()
    {
        Release();
        Db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    }
    void Release()
    {
        if (Db.isOpen()) {
            QSqlQuery(Db).exec(QStringLiteral("ROLLBACK"));
            Db.close();
        }
    }
    bool Held = false;

private:
    QSqlDatabase Db;
};

qint64 Count(const QString &path, const QString &sql)
{
    qint64 count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(path);
        QSqlQuery query(db);
        if (db.open() && query.exec(sql) && query.next())
            count = query.value(0).toLongLong();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return count;
}

// Runs the writer's events until nothing waits, or the deadline.
bool WrittenWithin(THistoryWriter &writer, int ms)
{
    QDeadlineTimer deadline(ms);
    while (writer.Waiting() > 0 && !writer.Broken() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return writer.Waiting() == 0 && !writer.Broken();
}

// One of the two programs: waits for the word to go, then records its EDR reads as fast as it can
// (each one also the heater and its visit, the heaters shared with the other program), and says how
// often it had to wait.
int WriteRecords(const QString &path, const QString &tag)
{
    while (!QFile::exists(path + QStringLiteral(".go")))
        QThread::usleep(200);
    THistoryWriter writer(path);
    int pauses = 0;
    QString failure;
    QObject::connect(&writer, &THistoryWriter::Paused, [&] { ++pauses; });
    QObject::connect(&writer, &THistoryWriter::Failed, [&](const QString &message) { failure = message; });
    QObject::connect(&writer, &THistoryWriter::Said, [&](const QString &message) { failure = message; });
    for (int i = 0; i < RecordsPerProgram; ++i) {
        writer.NoteEdrRead(Model, Serial(i % 50), tag, QDateTime::currentDateTimeUtc(), QByteArray(512, char(i)),
                           tag + QString::number(i));
        QCoreApplication::processEvents();
    }
    const bool written = WrittenWithin(writer, 120000);
    std::printf("pauses %d\n%s\n", pauses, qPrintable(failure));
    return written && failure.isEmpty() ? 0 : 1;
}
} // namespace

class TestHistorySharing : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    QString NewPath(const QString &name) const { return Dir.filePath(name); }

private slots:
    // What a failure means for the records: a lock or a full disk is waited out, a file that is no
    // history or cannot be written turns the history off, a run recorded already goes alone.
    void failuresAreSortedByWhatTheyMean_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("fault");
        QTest::newRow("busy") << "5" << int(THistoryFault::Passing);
        QTest::newRow("locked") << "6" << int(THistoryFault::Passing);
        QTest::newRow("busy snapshot") << "517" << int(THistoryFault::Passing);
        QTest::newRow("full disk") << "13" << int(THistoryFault::Passing);
        QTest::newRow("write error") << "778" << int(THistoryFault::Passing);
        QTest::newRow("same file twice") << "2067" << int(THistoryFault::Record);
        QTest::newRow("read-only") << "8" << int(THistoryFault::Lasting);
        QTest::newRow("not a database") << "26" << int(THistoryFault::Lasting);
        QTest::newRow("corrupt") << "11" << int(THistoryFault::Lasting);
    }
    void failuresAreSortedByWhatTheyMean()
    {
        QFETCH(QString, code);
        QFETCH(int, fault);
        QCOMPARE(HistoryFaultOf(QSqlError(QStringLiteral("driver"), QStringLiteral("database"),
                                          QSqlError::StatementError, code)),
                 THistoryFault(fault));
    }

    // Another program holds the file: the writer says once that it waits, keeps every record in
    // order, and writes them all by itself once the file is free.
    void lockPausesAndResumesInOrder()
    {
        const QString path = NewPath(QStringLiteral("locked.sqlite"));
        {
            THistoryStore store;
            QVERIFY2(store.Open(path), qPrintable(store.Error()));
        }
        THistoryWriter writer(path);
        QSignalSpy paused(&writer, &THistoryWriter::Paused);
        QSignalSpy resumed(&writer, &THistoryWriter::Resumed);
        QSignalSpy failed(&writer, &THistoryWriter::Failed);
        TLocker locker(path);
        QVERIFY(locker.Held);
        const QDateTime at = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < 3; ++i)
            writer.NoteHeater(Model, Serial(i), QStringLiteral("1.0"), at.addSecs(i));
        QCOMPARE(paused.size(), 1);
        QVERIFY2(paused[0][0].toString().contains(QStringLiteral("database is locked")), qPrintable(paused[0][0].toString()));
        QCOMPARE(writer.Waiting(), qsizetype(3));
        locker.Release();
        QVERIFY(WrittenWithin(writer, 10000));
        QCOMPARE(resumed.size(), 1);
        QCOMPARE(paused.size(), 1);
        QVERIFY(failed.isEmpty());
        THistoryStore store;
        QVERIFY(store.Open(path));
        const THeaterPage page = store.Heaters(QString(), 0, 10);
        QCOMPARE(page.Total, qint64(3));
        // Written in the order they came: the first has the lowest id.
        QCOMPARE(store.HeatersWithSerial(Serial(0))[0].Id + 2, store.HeatersWithSerial(Serial(2))[0].Id);
    }

    // The disk takes no more bytes (the file size limit stands in for a full disk), then room again:
    // the history waits and then writes what came meanwhile.
    void fullDiskPausesAndResumes()
    {
        const QString path = NewPath(QStringLiteral("full.sqlite"));
        THistoryWriter writer(path);
        QSignalSpy paused(&writer, &THistoryWriter::Paused);
        QSignalSpy resumed(&writer, &THistoryWriter::Resumed);
        QSignalSpy failed(&writer, &THistoryWriter::Failed);
        writer.NoteHeater(Model, Serial(1), QStringLiteral("1.0"), QDateTime::currentDateTimeUtc());
        QVERIFY(WrittenWithin(writer, 1000));

        std::signal(SIGXFSZ, SIG_IGN);
        rlimit before{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
        rlimit full = before;
        full.rlim_cur = rlim_t(QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size());
        QVERIFY(setrlimit(RLIMIT_FSIZE, &full) == 0);
        auto room = qScopeGuard([&] { setrlimit(RLIMIT_FSIZE, &before); });
        for (int i = 0; i < 2; ++i)
            writer.NoteEdrRead(Model, Serial(1), QStringLiteral("1.0"), QDateTime::currentDateTimeUtc(),
                               QByteArray(256 * 1024, char(i)), QStringLiteral("read %1").arg(i));
        QCOMPARE(paused.size(), 1);
        QCOMPARE(writer.Waiting(), qsizetype(2));
        QVERIFY(failed.isEmpty());

        room.dismiss();
        QVERIFY(setrlimit(RLIMIT_FSIZE, &before) == 0);
        QVERIFY(WrittenWithin(writer, 10000));
        QCOMPARE(resumed.size(), 1);
        QVERIFY(failed.isEmpty());
        QCOMPARE(Count(path, QStringLiteral("SELECT count(*) FROM edr_reads")), qint64(2));
    }

    // The program closes while the file is held: the records waiting are kept beside the file, the
    // log line says where, and the next start writes them first and removes the kept file.
    void waitingRecordsAreKeptForTheNextStart()
    {
        const QString path = NewPath(QStringLiteral("kept.sqlite"));
        {
            THistoryStore store;
            QVERIFY(store.Open(path));
        }
        const QString kept = THistoryWriter::WaitingPath(path);
        {
            TLocker locker(path);
            QVERIFY(locker.Held);
            THistoryWriter writer(path);
            writer.NoteHeater(Model, Serial(7), QStringLiteral("1.0"), QDateTime::currentDateTimeUtc());
            writer.NoteEdrRead(Model, Serial(7), QStringLiteral("1.0"), QDateTime::currentDateTimeUtc(),
                               QByteArray("\x01\x02", 2), QStringLiteral("report"));
            QCOMPARE(writer.Waiting(), qsizetype(2));
            const QString line = writer.KeepWaiting();
            QVERIFY2(line.contains(QStringLiteral("2 history records")) && line.contains(QDir::toNativeSeparators(kept))
                         && line.contains(QStringLiteral("next start")),
                     qPrintable(line));
        }
        QVERIFY(QFile::exists(kept));

        THistoryWriter next(path);
        QSignalSpy said(&next, &THistoryWriter::Said);
        next.Start();
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0][0].toString().contains(QStringLiteral("2 history records kept from the last session")),
                 qPrintable(said[0][0].toString()));
        QVERIFY(WrittenWithin(next, 1000));
        QVERIFY(!QFile::exists(kept));
        THistoryStore store;
        QVERIFY(store.Open(path));
        const QList<THeaterRecord> heaters = store.HeatersWithSerial(Serial(7));
        QCOMPARE(heaters.size(), 1);
        const QList<TEdrReadRecord> reads = store.EdrReads(heaters[0].Id);
        QCOMPARE(reads.size(), 1);
        QCOMPARE(store.EdrRead(reads[0].Id)->Image, QByteArray("\x01\x02", 2));
    }

    // Two programs on one new file, 1,000 records each at the same moment: every record of both is
    // in the file and neither program turned its history off.
    void twoProgramsRecordIntoOneFile()
    {
        const QString path = NewPath(QStringLiteral("shared.sqlite"));
        QProcess first, second;
        for (QProcess *program : {&first, &second}) {
            program->setProcessChannelMode(QProcess::MergedChannels);
            program->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--write-records"), path, program == &first ? QStringLiteral("A") : QStringLiteral("B")});
            QVERIFY(program->waitForStarted());
        }
        QElapsedTimer took;
        took.start();
        QFile go(path + QStringLiteral(".go"));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        for (QProcess *program : {&first, &second}) {
            QVERIFY(program->waitForFinished(180000));
            const QByteArray said = program->readAll();
            qInfo("%s", said.trimmed().replace('\n', ", ").constData());
            QVERIFY2(program->exitStatus() == QProcess::NormalExit && program->exitCode() == 0, said.constData());
        }
        qInfo("2 x %d records in %lld ms", RecordsPerProgram, took.elapsed());
        QCOMPARE(Count(path, QStringLiteral("SELECT count(*) FROM edr_reads")), qint64(2 * RecordsPerProgram));
        QCOMPARE(Count(path, QStringLiteral("SELECT count(DISTINCT report) FROM edr_reads")), qint64(2 * RecordsPerProgram));
        QCOMPARE(Count(path, QStringLiteral("SELECT count(*) FROM heaters")), qint64(50));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--write-records") == 0)
        return WriteRecords(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestHistorySharing test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_history_sharing.moc"
