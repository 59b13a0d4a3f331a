// The service history as the program keeps it by itself: a workshop day of heaters of every family on
// their simulators leaves each heater, its run and its EDR read in the file; a file the program cannot
// use (locked by another program, read-only, not a database) turns the history off with one log line
// and the status bar, and every run is saved to its file as before.
#include "app/Globals.h"
#include "app/HistoryRecorder.h"
#include "app/StatusBar.h"
#include "app/fMain.h"
#include "history/HistoryStore.h"
#include "product/Product.h"
#include "product/RunJournal.h"
#include "product/RunLogFile.h"
#include "sim/HeaterSimulator.h"
#include "sim/Simulators.h"
#include "support/Harness.h"
#include "support/RunLogHeaders.h"
#include "views/fBB.h"
#include "views/fControl.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <unistd.h>

namespace {
const QString HistoryOff = QStringLiteral("The service history cannot be kept");

bool Polled()
{
    return CurrentProduct && CurrentProduct->Identified && CurrentProduct->StatusActive;
}
} // namespace

class TestHistoryRecording : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<THarness> H;
    std::unique_ptr<THeaterSimulator> Heater;
    QStringList SavedRuns;

    bool Until(const std::function<bool()> &what, qint64 ms) { return H->Clock.AdvanceUntil(what, ms, 50); }

    // The model chosen against its simulated heater and identified.
    bool Connect(const QString &model)
    {
        H->Connect(nullptr);
        Heater = CreateSimulator(model);
        if (!Heater)
            return false;
        H->Connect(Heater.get());
        H->Choose(model);
        return Until(Polled, 30000);
    }
    // A run started and stopped from the control panel, saved to its file.
    bool RecordRun()
    {
        frmControl->btnStart->click();
        if (!Until([] { return CurrentProduct->Running && CurrentProduct->RunLog().size() > 20; }, 120000))
            return false;
        frmControl->Button2->click();
        if (!Until([] { return !CurrentProduct->Running; }, 600000))
            return false;
        return CurrentProduct->LogSaved;
    }
    bool ReadEdr()
    {
        frmBB->Clear();
        frmControl->Button3->click();
        return Until([] { return !CurrentProduct->EdrReading; }, 600000) && !frmBB->Lines().isEmpty();
    }
    // Everything handed to the writer done, and its report (if any) delivered to the windows.
    void Settle()
    {
        History->Drain();
        QCoreApplication::sendPostedEvents();
    }
    // The history on this file, a Hydrel-7S run twice and its EDR read: both runs saved to their files
    // whatever becomes of the history.
    void TwoRunsAndARead(const QString &path)
    {
        StartHistory(path);
        QVERIFY(Connect(QStringLiteral("Hydrel-7S")));
        const QStringList before = RunFiles();
        QVERIFY(RecordRun());
        QVERIFY(RecordRun());
        QVERIFY(ReadEdr());
        Settle();
        QCOMPARE(RunFiles().size(), before.size() + 2);
    }
    int HistoryOffLines() const
    {
        int count = 0;
        for (const QString &line : H->LogLines())
            count += line.contains(HistoryOff) ? 1 : 0;
        return count;
    }
    static QStringList RunFiles()
    {
        return QDir(RunLogFolder()).entryList({QStringLiteral("*.csv")}, QDir::Files);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale::c());
    }
    void init()
    {
        Dir = std::make_unique<QTemporaryDir>();
        SavedRuns = RunFiles();
        H = std::make_unique<THarness>();
    }
    void cleanup()
    {
        if (TProduct *product = CurrentProduct) {
            CurrentProduct = nullptr;
            product->Destroy();
            delete product;
        }
        StopHistory();
        H->Connect(nullptr);
        Heater.reset();
        H.reset();
        for (const QString &name : RunFiles())
            if (!SavedRuns.contains(name))
                QFile::remove(RunLogFolder() + name);
        Dir.reset();
    }

    // Four heaters of the three families, one after the other, each run once and its EDR read: the
    // history holds each heater with its firmware, its run with the file's figures and its EDR read
    // with the image and the report the EDR window showed, all on today's visit.
    void workshopDayIsRecorded()
    {
        const QString path = Dir->filePath(QStringLiteral("history.sqlite"));
        StartHistory(path);
        struct TSeen {
            QString Model, Serial, Firmware, Report;
        };
        QList<TSeen> seen;
        for (const QString model : {"Hydrel-7S", "Corva-mini", "Zephal-3/-33/-6 [old rev.]", "Hydrel-7"}) {
            QVERIFY2(Connect(model), qPrintable(model));
            QVERIFY2(RecordRun(), qPrintable(model));
            QVERIFY2(ReadEdr(), qPrintable(model));
            seen.append({model, CurrentProduct->SerialNumberText, CurrentProduct->VersionText, frmBB->Lines().join('\n')});
        }
        Settle();
        QCOMPARE(HistoryOffLines(), 0);

        THistoryStore store;
        QVERIFY2(store.Open(path), qPrintable(store.Error()));
        const THeaterPage page = store.Heaters(QString(), 0, 100);
        QCOMPARE(page.Total, qint64(seen.size()));
        for (const TSeen &heater : seen) {
            const QList<THeaterRecord> found = store.HeatersWithSerial(heater.Serial);
            QCOMPARE(found.size(), 1);
            QCOMPARE(found[0].Model, heater.Model);
            QCOMPARE(found[0].Firmware, heater.Firmware);
            QCOMPARE(store.Visits(found[0].Id).size(), 1);
            QCOMPARE(store.Visits(found[0].Id)[0].Day, QDate::currentDate());

            const QList<TRunRecord> runs = store.Runs(found[0].Id);
            QCOMPARE(runs.size(), 1);
            QVERIFY2(QFileInfo::exists(runs[0].CsvPath), qPrintable(runs[0].CsvPath));
            QVERIFY2(QFileInfo(runs[0].CsvPath).fileName().startsWith('[' + heater.Serial + ']'), qPrintable(runs[0].CsvPath));
            QVERIFY(runs[0].DurationSeconds > 20);
            // The run went from rest through its stages and back.
            QVERIFY2(runs[0].Stages.contains(','), qPrintable(heater.Model + ": " + runs[0].Stages));
            QVERIFY2(runs[0].LowestVoltage && *runs[0].LowestVoltage > 5, qPrintable(heater.Model));
            QVERIFY2(!runs[0].HighestTemperatures.isEmpty(), qPrintable(heater.Model));

            const QList<TEdrReadRecord> reads = store.EdrReads(found[0].Id);
            QCOMPARE(reads.size(), 1);
            const std::optional<TEdrReadRecord> read = store.EdrRead(reads[0].Id);
            QVERIFY(read);
            // The report as the handler made it: the EDR window shows it from its first text line.
            QVERIFY2(read->Report.endsWith(heater.Report), qPrintable(heater.Model));
            QCOMPARE(read->Report.chopped(heater.Report.size()).trimmed(), QString());
            QVERIFY2(read->Image.size() >= 256, qPrintable(heater.Model));
        }
    }

    // A model chosen that the heater's answers do not fit (a Hydrel-7S tried as Zephal-33 [new rev.]):
    // the run recorded meanwhile is saved to its file, but neither the false identity nor the run
    // enters the history. The right model then chosen records the heater, once its answers have
    // fitted for the guard's whole window, not at the identification.
    void wrongModelTrialStaysOutOfHistory()
    {
        const QString path = Dir->filePath(QStringLiteral("history.sqlite"));
        StartHistory(path);
        H->Connect(nullptr);
        Heater = CreateSimulator(QStringLiteral("Hydrel-7S"));
        H->Connect(Heater.get());
        H->Choose(QStringLiteral("Zephal-33 [new rev.]"));
        QVERIFY(Until(Polled, 30000));
        QVERIFY(Until([this] { return !H->LogLines().filter(QStringLiteral("do not fit")).isEmpty(); }, 10000));
        const QStringList filesBefore = RunFiles();
        QVERIFY(RecordRun());
        QCOMPARE(RunFiles().size(), filesBefore.size() + 1);
        QVERIFY(ReadEdr());
        Settle();

        THistoryStore store;
        QVERIFY2(store.Open(path), qPrintable(store.Error()));
        QCOMPARE(store.Heaters(QString(), 0, 100).Total, qint64(0));

        H->Choose(QStringLiteral("Hydrel-7S"));
        QVERIFY(H->Clock.AdvanceUntil([] { return CurrentProduct->Identified; }, 30000, 10));
        Settle();
        QCOMPARE(store.Heaters(QString(), 0, 100).Total, qint64(0));
        QVERIFY(Until([] { return CurrentProduct->FitConfirmed(); }, 10000));
        Settle();
        const THeaterPage page = store.Heaters(QString(), 0, 100);
        QCOMPARE(page.Total, qint64(1));
        const QList<THeaterRecord> found = store.HeatersWithSerial(CurrentProduct->SerialNumberText);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].Model, QStringLiteral("Hydrel-7S"));
        QCOMPARE(store.Runs(found[0].Id).size(), 0);
        QVERIFY(RecordRun());
        Settle();
        QCOMPARE(store.Runs(found[0].Id).size(), 1);
        QCOMPARE(store.Heaters(QString(), 0, 100).Total, qint64(1));
    }

    // Another program holds the file while two runs are saved and the EDR read: the runs are saved
    // as before, the log and the status bar say once that the history waits, and once the file is
    // free every record is written by itself, the status bar clear again.
    void lockedFileWaitsAndLosesNothing()
    {
        const QString path = Dir->filePath(QStringLiteral("history.sqlite"));
        {
            THistoryStore store;
            QVERIFY(store.Open(path));
        }
        QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        auto unlock = qScopeGuard([&] {
            if (locker.isOpen())
                locker.close();
            locker = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        });
        locker.setDatabaseName(path);
        QVERIFY(locker.open());
        QVERIFY(QSqlQuery(locker).exec(QStringLiteral("BEGIN IMMEDIATE")));

        TwoRunsAndARead(path);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(HistoryOffLines(), 0);
        QCOMPARE(H->LogLines().filter(QStringLiteral("The service history in \"") + QDir::toNativeSeparators(path) + QStringLiteral("\" waits")).size(), 1);
        QCOMPARE(frmMain->Status->HistoryText(), QStringLiteral("History waiting"));

        QVERIFY(QSqlQuery(locker).exec(QStringLiteral("ROLLBACK")));
        QTRY_VERIFY_WITH_TIMEOUT(H->LogContains(QStringLiteral("is written again")), 10000);
        QCOMPARE(frmMain->Status->HistoryText(), QString());
        THistoryStore store;
        QVERIFY(store.Open(path));
        const QList<THeaterRecord> heaters = store.HeatersWithSerial(CurrentProduct->SerialNumberText);
        QCOMPARE(heaters.size(), 1);
        QCOMPARE(store.Runs(heaters[0].Id).size(), 2);
        QCOMPARE(store.EdrReads(heaters[0].Id).size(), 1);
    }

    // A run a crash left in its journal is recovered at start and recorded under the heater its
    // journal names, with the model its header tells.
    void recoveredRunIsRecorded()
    {
        QTemporaryDir program;
        QVERIFY(QDir().mkpath(TRunJournal::Folder()));
        QFile journal(TRunJournal::Folder() + QStringLiteral("run-left-behind.runjournal"));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        QByteArray run = "700000001\n" + RunLogHeaders::English.toLatin1() + "\r\n";
        for (int row = 0; row < 40; ++row)
            run += "3;0;3;1;3;60;60;2,50;0;0;420;-3;48;12,2;0;\r\n";
        journal.write(run);
        journal.close();

        const QString path = Dir->filePath(QStringLiteral("history.sqlite"));
        StartHistory(path);
        RecoverUnsavedRuns(program.path());
        Settle();
        QVERIFY(H->LogContains(QStringLiteral("Unsaved run of the last session recovered")));
        THistoryStore store;
        QVERIFY(store.Open(path));
        const QList<THeaterRecord> heaters = store.HeatersWithSerial(QStringLiteral("700000001"));
        QCOMPARE(heaters.size(), 1);
        QCOMPARE(heaters[0].Model, QStringLiteral("Hydrel-7S / Zephal-1 / Zephal-33 [new rev.]"));
        const QList<TRunRecord> runs = store.Runs(heaters[0].Id);
        QCOMPARE(runs.size(), 1);
        QCOMPARE(QFileInfo(runs[0].CsvPath).absolutePath(), QFileInfo(program.path()).absoluteFilePath());
        QCOMPARE(runs[0].DurationSeconds, qint64(40));
    }

    // Whatever is wrong with the file, the run is saved as before, and the program says once, in
    // the log and the status bar, that it goes on without history; it asks nothing.
    void unusableFileLeavesRunsAlone_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason"); // as SQLite or the writer words it
        QTest::newRow("read-only") << "read-only" << "readonly database";
        QTest::newRow("not a database") << "garbage" << "file is not a database";
        QTest::newRow("folder cannot be made") << "no folder" << "the folder cannot be made";
    }
    void unusableFileLeavesRunsAlone()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        QString path = Dir->filePath(QStringLiteral("history.sqlite"));
        if (damage == QStringLiteral("read-only")) {
            {
                THistoryStore store;
                QVERIFY(store.Open(path));
            }
            QFile::remove(path + QStringLiteral("-wal"));
            QFile::remove(path + QStringLiteral("-shm"));
            QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
            QFile(Dir->path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            if (access(qPrintable(path), W_OK) == 0) {
                QFile(Dir->path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                QSKIP("The tests run with rights that write a read-only file.");
            }
        } else if (damage == QStringLiteral("garbage")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray garbage;
            for (int i = 0; i < 8192; ++i)
                garbage += char(i * 37 % 251);
            file.write(garbage);
        } else {
            QFile blocker(Dir->filePath(QStringLiteral("file")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            path = Dir->filePath(QStringLiteral("file/history.sqlite"));
        }
        auto writable = qScopeGuard([&] {
            QFile(Dir->path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });

        TwoRunsAndARead(path);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(HistoryOffLines(), 1);
        QVERIFY2(H->LogContains(reason), qPrintable(H->LogLines().filter(HistoryOff).join('\n')));
        QCOMPARE(frmMain->Status->HistoryText(), QStringLiteral("History off"));
        QVERIFY(H->LogContains(HistoryOff + QStringLiteral(" in \"") + QDir::toNativeSeparators(path) + '"'));
        QVERIFY2(H->Messages().filter(QStringLiteral("history"), Qt::CaseInsensitive).isEmpty(),
                 qPrintable(H->Messages().join('\n')));
    }
};

QTEST_MAIN(TestHistoryRecording)
#include "tst_history_recording.moc"
