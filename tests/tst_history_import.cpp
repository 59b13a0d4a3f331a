// File > "Import run logs...": a folder of run logs goes into the history under the heaters their names
// and headers tell; a file that is not a whole run log of this program is named and skipped, and a file
// already imported is not taken twice.
#include "app/Globals.h"
#include "app/HistoryRecorder.h"
#include "app/RunLogImport.h"
#include "app/fMain.h"
#include "history/HistoryStore.h"
#include "support/Harness.h"
#include <QAction>
#include <QFile>
#include <QProgressDialog>
#include <sys/stat.h>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString CurrentHeader = QStringLiteral(
    "Stage;Mode;WTime;StTime;MdTime;SB;ASB;FP Freq.;Plug Voltage;Plug PWM impulse/1000;FI;T ext. sens.;T plate;Voltage;FaultCode;");
const QString CurrentRow = QStringLiteral("3;0;3;1;3;60;60;2,50;0;0;420;-3;48;12,2;0;");
const QString LiquidHeader =
    QStringLiteral("WorkMode;WorkTime;SB;ASB;FP Freq.;Plug voltage;FI;T liq.1;T liq.2;T plate;U;Relay;Pump;Faultcode;");
const QString LiquidRow = QStringLiteral("2;10;30;30;1.20;6.5;100;40;42;30;24.8;1;1;7;");

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray RunLog(const QString &header, const QString &row, int rows)
{
    QString text = header + QStringLiteral("\r\n");
    for (int i = 0; i < rows; ++i)
        text += row + QStringLiteral("\r\n");
    return QStringEncoder("windows-1251").encode(text);
}
} // namespace

class TestHistoryImport : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    QString Folder() const { return Dir.filePath(QStringLiteral("runs")); }
    QString RunPath(const QString &name) const { return Folder() + QLatin1Char('/') + name; }

private slots:
    void init()
    {
        QDir(Folder()).removeRecursively();
        QVERIFY(QDir().mkpath(Folder()));
        QFile::remove(Dir.filePath(QStringLiteral("h.sqlite")));
    }

    // Three good files and five damaged ones: the good ones are runs of their heaters, the current
    // family's header (three models write it) under the model the history already knows for that
    // serial number; each damaged one is named with its reason, in the log and in the outcome line.
    void importsGoodFilesAndNamesTheOthers()
    {
        Write(RunPath("[070001234] 2026-12-01 10-00-00.csv"), RunLog(CurrentHeader, CurrentRow, 30));
        Write(RunPath("[700000001] 2026-12-02 11-00-00.csv"), RunLog(LiquidHeader, LiquidRow, 12));
        Write(RunPath("[330120456] 2026-12-03 12-00-00.csv"), RunLog(CurrentHeader, CurrentRow, 5));
        QByteArray cut = RunLog(CurrentHeader, CurrentRow, 3);
        cut.chop(8);
        Write(RunPath("[070001234] 2026-12-04 09-00-00.csv"), cut);
        Write(RunPath("[070001234] 2026-12-05 09-00-00.csv"), "Name;Phone;\r\n1;2;\r\n");
        Write(RunPath("[unidentified] 2026-12-05 10-00-00.csv"), RunLog(CurrentHeader, CurrentRow, 3));
        Write(RunPath("notes.csv"), RunLog(CurrentHeader, CurrentRow, 3));
        Write(RunPath("[070001234] 2026-12-06 09-00-00.csv"), QByteArray("\x00\x01\x02\xff", 4));
        Write(RunPath("readme.txt"), "not a run log");

        THistoryStore store;
        QVERIFY(store.Open(Dir.filePath(QStringLiteral("h.sqlite"))));
        const qint64 known = *store.NoteHeater("Zephal-1", "070001234", "7.2.0.11", QDateTime::currentDateTime());
        QStringList logged;
        const TImportOutcome outcome = ImportRunLogs(store, Folder(), [&](const QString &line) { logged << line; });

        QCOMPARE(outcome.Imported, 3);
        QCOMPARE(outcome.Skipped.size(), 5);
        QCOMPARE(logged.size(), 5);
        const QStringList reasons = {
            "[070001234] 2026-12-04 09-00-00.csv (Line 4: the last line is cut short.)",
            "[070001234] 2026-12-05 09-00-00.csv (Line 1: the header is not that of a run log of this program.)",
            "[070001234] 2026-12-06 09-00-00.csv (Line 1: the bytes are not Windows-1251 text.)",
            "[unidentified] 2026-12-05 10-00-00.csv (the heater was never identified)",
            "notes.csv (the name is not \"[serial] YYYY-MM-DD HH-MM-SS.csv\")",
        };
        QCOMPARE(outcome.Skipped, reasons);
        QCOMPARE(outcome.Summary(), QStringLiteral("Imported 3 run logs, skipped 5: ") + reasons.join("; "));
        for (int i = 0; i < logged.size(); ++i)
            QVERIFY2(logged[i].contains(QFileInfo(reasons[i].section(" (", 0, 0)).fileName()), qPrintable(logged[i]));

        const QList<TRunRecord> runs = store.Runs(known);
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].DurationSeconds, qint64(30));
        QCOMPARE(runs[0].Ended, QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
        QCOMPARE(runs[0].Stages, QStringLiteral("3"));
        QCOMPARE(runs[0].LowestVoltage, std::optional<double>(12.2));
        const QList<THeaterRecord> liquid = store.HeatersWithSerial("700000001");
        QCOMPARE(liquid.size(), 1);
        QCOMPARE(liquid[0].Model, QStringLiteral("Hydrel-7"));
        QCOMPARE(store.Runs(liquid[0].Id)[0].FaultCodes, QStringLiteral("7"));
        // A serial number the history has not seen: the header's models, as it cannot tell which.
        QCOMPARE(store.HeatersWithSerial("330120456")[0].Model, QStringLiteral("Hydrel-7S / Zephal-1 / Zephal-33 [new rev.]"));

        const TImportOutcome again = ImportRunLogs(store, Folder(), [](const QString &) {});
        QCOMPARE(again.Imported, 0);
        QCOMPARE(again.Skipped.filter(QStringLiteral("already in the history")).size(), 3);
        QCOMPARE(store.Runs(known).size(), 1);
    }

    // What is no run log to read is named and skipped without reading it: a link to a device, a pipe
    // (which would wait for ever), a file larger than a month of rows; a value that does not fit
    // names its line; the same run from another folder or through a link is the run already imported.
    void skipsWhatIsNoRunLogToRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("link to a device") << "device" << "not a regular file";
        QTest::newRow("pipe") << "pipe" << "not a regular file";
        QTest::newRow("larger than a month") << "huge" << "653 MB, larger than a run log of a month; not read";
        QTest::newRow("stage past an int") << "stage" << "Line 3: the stage 1e+20 is not a whole number from 0 to 2147483647.";
        QTest::newRow("fault code with a fraction") << "fault" << "Line 2: the fault code 3.7 is not a whole number from 0 to 2147483647.";
        QTest::newRow("same run, other folder") << "copy" << "already in the history";
        QTest::newRow("same run, through a link") << "link" << "already in the history";
    }
    void skipsWhatIsNoRunLogToRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString name = QStringLiteral("[700000001] 2026-12-02 11-00-00.csv");
        const QString path = RunPath(name);
        THistoryStore store;
        QVERIFY(store.Open(Dir.filePath(QStringLiteral("h.sqlite"))));
        QTemporaryDir other;
        const QByteArray good = RunLog(LiquidHeader, LiquidRow, 12);
        if (kind == "device") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == "pipe") {
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (kind == "huge") {
            Write(path, RunLog(LiquidHeader, LiquidRow, 1));
            QVERIFY(QFile(path).resize(31LL * 24 * 3600 * 256 + 1));
        } else if (kind == "stage") {
            Write(path, RunLog(LiquidHeader, LiquidRow, 1) + QByteArray("99999999999999999999;10;30;30;1.20;6.5;100;40;42;30;24.8;1;1;7;\r\n"));
        } else if (kind == "fault") {
            Write(path, RunLog(LiquidHeader, QStringLiteral("2;10;30;30;1.20;6.5;100;40;42;30;24.8;1;1;3.7;"), 2));
        } else {
            Write(other.filePath(name), good);
            QCOMPARE(ImportRunLogs(store, other.path(), [](const QString &) {}).Imported, 1);
            if (kind == "copy")
                Write(RunPath(QStringLiteral("[700000001] 2026-12-02 11-00-00.csv")), good);
            else
                QVERIFY(QFile::link(other.filePath(name), path));
        }
        QStringList logged;
        const TImportOutcome outcome = ImportRunLogs(store, Folder(), [&](const QString &line) { logged << line; });
        QCOMPARE(outcome.Imported, 0);
        QCOMPARE(outcome.Skipped, QStringList{name + QStringLiteral(" (") + reason + QLatin1Char(')')});
        QCOMPARE(logged.size(), 1);
        QVERIFY2(logged[0].contains(QDir::toNativeSeparators(path)), qPrintable(logged[0]));
        // Nothing is stored cut or wrapped: the history holds at most the one run imported before.
        QCOMPARE(store.Heaters(QString(), 0, 10).Total, qint64(kind == "copy" || kind == "link" ? 1 : 0));
    }

    // Cancelled after the first file, the import stops there and says so; what it imported stays.
    void cancelStopsBeforeTheNextFile()
    {
        for (int i = 0; i < 3; ++i)
            Write(RunPath(QStringLiteral("[70000000%1] 2026-12-02 11-00-00.csv").arg(i)), RunLog(LiquidHeader, LiquidRow, 5));
        THistoryStore store;
        QVERIFY(store.Open(Dir.filePath(QStringLiteral("h.sqlite"))));
        std::atomic<bool> cancel = false;
        QList<QPair<int, int>> steps;
        TImportControl control;
        control.Cancel = &cancel;
        control.Progress = [&](int done, int total) {
            steps << qMakePair(done, total);
            cancel = done == 1;
        };
        const TImportOutcome outcome = ImportRunLogs(store, Folder(), [](const QString &) {}, control);
        QVERIFY(outcome.Cancelled);
        QCOMPARE(outcome.Imported, 1);
        QCOMPARE(steps, (QList<QPair<int, int>>{{0, 3}, {1, 3}}));
        QVERIFY(outcome.Summary().startsWith(QStringLiteral("Import cancelled. Imported 1 run log")));
        QCOMPARE(store.Heaters(QString(), 0, 10).Total, qint64(1));
    }

    // Through the menu: the folder the technician picks, the outcome in the log and in a message.
    void menuItemImportsIntoTheProgramsHistory()
    {
        Write(RunPath("[700000001] 2026-12-02 11-00-00.csv"), RunLog(LiquidHeader, LiquidRow, 12));
        Write(RunPath("[700000001] 2026-12-02 12-00-00.csv"), "Name;Phone;\r\n1;2;\r\n");
        THarness h;
        StartHistory(Dir.filePath(QStringLiteral("h.sqlite")));
        auto stop = qScopeGuard([] { StopHistory(); });
        QString asked;
        frmMain->AskImportFolder = [&](const QString &start) {
            asked = start;
            return QString();
        };
        frmMain->actImportRunLogs->trigger();
        QVERIFY(!asked.isEmpty());
        QVERIFY(h.Messages().isEmpty());

        frmMain->AskImportFolder = [this](const QString &) { return Folder(); };
        frmMain->actImportRunLogs->trigger();
        // The import goes on its own thread: the window shows its progress and returns at once.
        QVERIFY(frmMain->findChild<QProgressDialog *>(QStringLiteral("dlgImportProgress")));
        const QString outcome = QStringLiteral("Imported 1 run log, skipped 1: [700000001] 2026-12-02 12-00-00.csv "
                                               "(Line 1: the header is not that of a run log of this program.)");
        QTRY_COMPARE_WITH_TIMEOUT(h.Messages(), QStringList{outcome}, 10000);
        QVERIFY(h.LogContains(outcome));
        QVERIFY(h.LogContains(QStringLiteral("Run log not imported: \"") + QDir::toNativeSeparators(RunPath("[700000001] 2026-12-02 12-00-00.csv"))));
        THistoryStore store;
        QVERIFY(store.Open(Dir.filePath(QStringLiteral("h.sqlite"))));
        QCOMPARE(store.Heaters(QString(), 0, 10).Total, qint64(1));
    }
};

QTEST_MAIN(TestHistoryImport)
#include "tst_history_import.moc"
