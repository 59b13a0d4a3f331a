// The Hydrel-7S handler against the simulated heater on an in-memory line, on the virtual clock:
// search, identification, the status flow, a recorded run saved to its CSV file, a connection lost
// and found again, and an EDR read with a block that is answered only when asked a second time.
#include "app/Globals.h"
#include "app/fMain.h"
#include "product/Product.h"
#include "product/RunLogFile.h"
#include "serial/MemoryChannel.h"
#include "sim/current/CurrentHeaterSim.h"
#include "support/Harness.h"
#include "views/StringGrid.h"
#include "views/fBB.h"
#include "views/fGraph.h"
#include "views/fViewData.h"
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace {
// A serial number of its own, so that this test's run logs cannot be mistaken for another test's.
constexpr quint16 SerialPrefix = 41;
// Drives the Hydrel-7S handler against the simulated heater through the test harness, checking
// each outcome on the virtual clock rather than in real time. Before every test function, init
// builds a fresh harness and simulator and joins them by an in-memory line; cleanup takes them
// down in reverse order. Each test then chooses the model, waits for identification and status,
// and checks the outcome through the status grid column read by Cell, the global CurrentProduct,
// the harness log and messages, the bytes the line recorded, and the CSV run logs filtered by this
// test's serial. Run logs carrying this serial are deleted both before and after every test, so
// each one starts with none.
constexpr quint32 SerialNumber = 7700123;
// The prefix followed by the number, as it appears in the identified title and in run-log file
// names.
const QString Serial = QStringLiteral("417700123");
const QString IdentifiedTitle = QStringLiteral("Thermoryx Diagnostic - Hydrel-7S #417700123 firmware version: 1.2.0.3.17");
const QString SearchingTitle = QStringLiteral("Thermoryx Diagnostic - Hydrel-7S - Connecting...");
const QString Header = QStringLiteral(
    "Stage;Mode;WTime;StTime;MdTime;SB;ASB;FP Freq.;Plug Voltage;Plug PWM impulse/1000;FI;T ext. sens.;T plate;Voltage;FaultCode;");

// Reads column 1 of the live status grid; row 0 holds the stage name, and the other rows hold the
// values the tests check.
QString Cell(int row)
{
    return frmViewData->strngrd->Cells(1, row);
}

// Only CSV files whose names begin with "[417700123] " count, sorted by name, so run logs written
// by other tests never change the count.
QStringList RunLogFiles()
{
    QStringList ours;
    for (const QString &name : QDir(RunLogFolder()).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name))
        if (name.startsWith(QLatin1Char('[') + Serial + QLatin1String("] ")))
            ours << name;
    return ours;
}
} // namespace

class TestLinkCurrent : public QObject {
    Q_OBJECT

    std::unique_ptr<THarness> H;
    std::unique_ptr<TCurrentHeaterSim> Sim;
    TMemoryChannel *Line = nullptr;

    // Called from both init and cleanup, so a failed test cannot leave a file behind that would
    // spoil the next file count.
    static void RemoveRunLogs()
    {
        for (const QString &name : RunLogFiles())
            QFile::remove(QDir(RunLogFolder()).filePath(name));
    }

    // Runs the virtual clock until the condition holds or limitMs has passed, with the same third
    // argument, 50, for every wait; the result goes to QVERIFY, so a timeout fails the test.
    bool Advance(const std::function<bool()> &until, qint64 limitMs) { return H->Clock.AdvanceUntil(until, limitMs, 50); }

    // Chooses the model and waits until the heater is identified and its status flows.
    void ConnectAndStream()
    {
        H->Choose(QStringLiteral("Hydrel-7S"));
        // The searching title shows straight after the choice, before any virtual time has passed.
        QCOMPARE(H->Title(), SearchingTitle);
        QVERIFY(Advance([&] { return H->Title() == IdentifiedTitle; }, 5000));
        QVERIFY(Advance([&] { return Sim->Streaming() && Cell(0) == QLatin1String("Pause"); }, 5000));
    }

private slots:
    void init()
    {
        RemoveRunLogs();
        H = std::make_unique<THarness>();
        // Each test function gets a new simulator, so a failure mode set by one test never carries
        // into the next.
        Sim = std::make_unique<TCurrentHeaterSim>(*FindCurrentVariant(QStringLiteral("Hydrel-7S")));
        Sim->SetIdentity(SerialPrefix, SerialNumber, QByteArray("\x01\x02\x00\x03\x11", 5));
        // The line is kept so tests can read its baud rate and clear or inspect the bytes written
        // to the heater.
        Line = H->Connect(Sim.get());
    }

    void cleanup()
    {
        // The line goes before the heater and the heater before the clock it keeps its time on.
        H->Connect(nullptr);
        Sim.reset();
        H.reset();
        RemoveRunLogs();
    }

    void runIsRecordedSavedAndConnectionLossIsNoticed()
    {
        ConnectAndStream();
        // The handler talks to this model at 2400 baud.
        QCOMPARE(Line->LineBaudRate(), 2400);
        // The decimal point comes from the current locale, so the expected frequency and voltage
        // texts hold in any locale.
        const QChar point = QLocale().decimalPoint().front();
        QCOMPARE(Cell(1), QStringLiteral("0 с"));
        QCOMPARE(Cell(2), QStringLiteral("0"));
        QCOMPARE(Cell(4), QStringLiteral("0") + point + QStringLiteral("00 Hz"));
        QCOMPARE(Cell(6), QStringLiteral("18 °C"));
        QCOMPARE(Cell(7), QStringLiteral("18 °C"));
        // The voltage may read anywhere from 12.5 to 12.7 V, so it is matched with a pattern
        // rather than compared exactly.
        QVERIFY2(QRegularExpression(QStringLiteral("^12[%1][567] V$").arg(point)).match(Cell(9)).hasMatch(), qPrintable(Cell(9)));
        QCOMPARE(Cell(10), QStringLiteral("-"));

        CurrentProduct->Start();
        QVERIFY(Advance([&] { return H->LogContains(QStringLiteral("Start OK")); }, 2000));
        QVERIFY(CurrentProduct->Running);
        // The first entry of a run log is the header row, not a data row.
        QCOMPARE(CurrentProduct->RunLog().value(0), Header);

        // One row a second, whatever the heater streams.
        QVERIFY(Advance([&] { return Cell(0) == QLatin1String("Plug heating"); }, 6000));
        const qsizetype rows = CurrentProduct->RunLog().size();
        H->Clock.AdvanceBy(10000);
        // One row per second of clock: advancing 10000 ms must add exactly 10 rows.
        QCOMPARE(CurrentProduct->RunLog().size(), rows + 10);

        QVERIFY(Advance([&] { return Cell(0) == QLatin1String("Medium"); }, 90000));
        QVERIFY2(Cell(4) == QStringLiteral("1") + point + QStringLiteral("90 Hz"), qPrintable(Cell(4)));
        QCOMPARE(Cell(5), QStringLiteral("0 V"));
        QVERIFY(Cell(6).remove(QStringLiteral(" °C")).toInt() > 200);
        // Data rows only; the 1 removed is the header.
        const qsizetype rowsBeforeStop = CurrentProduct->RunLog().size() - 1;

        CurrentProduct->Stop();
        QVERIFY(Advance([&] { return Cell(0) == QLatin1String("Switching off"); }, 2000));
        // The save-path text appears only once the run log has been written, which may take up to
        // 40 s after switching off.
        QVERIFY(Advance([&] { return !frmGraph->SavePath().isEmpty(); }, 40000));
        QVERIFY(!CurrentProduct->Running);
        QVERIFY(Advance([&] { return Cell(0) == QLatin1String("Pause"); }, 1000));

        const QStringList files = RunLogFiles();
        QCOMPARE(files.size(), 1);
        // The file name is the bracketed serial, then the date and the time with dashes, then
        // .csv.
        QVERIFY(QRegularExpression(QStringLiteral("^\\[417700123\\] \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.csv$")).match(files[0]).hasMatch());
        const QString path = QDir(RunLogFolder()).filePath(files[0]);
        QCOMPARE(frmGraph->SavePath(), QStringLiteral("Log saved to ") + QDir::toNativeSeparators(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY(content.endsWith("\r\n"));
        QList<QByteArray> lines = content.split('\n');
        // Splitting on '\n' leaves an empty element after the final "\r\n", which is dropped so
        // each remaining line is a row.
        lines.removeLast();
        QCOMPARE(lines.value(0), Header.toLatin1() + '\r');
        QVERIFY(lines.size() > rowsBeforeStop + 25); // the rows of the switching off are there too
        QSet<int> stages;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines[i].split(';');
            QCOMPARE(fields.size(), 16); // 15 values, each followed by ";"
            QCOMPARE(fields.last(), QByteArray("\r"));
            stages.insert(fields[0].toInt());
        }
        // The first field is the stage number, and stages 2, 3 and 4 must all appear in the file.
        QVERIFY(stages.contains(2) && stages.contains(3) && stages.contains(4));

        // Staying at rest writes no second file.
        H->Clock.AdvanceBy(20000);
        // Twenty more seconds at rest must still leave exactly one file.
        QCOMPARE(RunLogFiles().size(), 1);

        Sim->SetFailureMode(QStringLiteral("silence"));
        const qint64 silentFrom = H->Clock.Now();
        QVERIFY(Advance([&] { return H->LogContains(QStringLiteral("Connection lost.")); }, 20000));
        const qint64 lostAfter = H->Clock.Now() - silentFrom;
        // Silence must be declared a lost connection no sooner than 10 s and no later than 14 s
        // after it begins.
        QVERIFY2(lostAfter >= 10000 && lostAfter <= 14000, qPrintable(QString::number(lostAfter)));
        QCOMPARE(H->Title(), SearchingTitle);
        QCOMPARE(Cell(0), QString());
        // A lost connection empties the status grid, the stage and fault rows included.
        QCOMPARE(Cell(10), QString());

        Sim->SetFailureMode(QStringLiteral("none"));
        // Once answers return, the handler identifies the heater again without the model being
        // chosen again.
        QVERIFY(Advance([&] { return H->Title() == IdentifiedTitle; }, 5000));
        QVERIFY(Advance([&] { return Cell(0) == QLatin1String("Pause"); }, 5000));
    }

    // The line may garble or chop the heater's answers; the handler still finds and follows it.
    void damagedLineStillIdentifies_data()
    {
        // Each row runs damagedLineStillIdentifies once, with its name as the failure mode.
        QTest::addColumn<QString>("mode");
        QTest::newRow("split-frames") << "split-frames";
        QTest::newRow("noise") << "noise";
    }

    void damagedLineStillIdentifies()
    {
        QFETCH(QString, mode);
        // SetFailureMode reports whether it knows the mode, so a misspelt row name fails here
        // instead of testing a clean line.
        QVERIFY(Sim->SetFailureMode(mode));
        ConnectAndStream();
        // Thirty seconds of status over the damaged line must pass with no loss declared.
        H->Clock.AdvanceBy(30000);
        QVERIFY(!H->LogContains(QStringLiteral("Connection lost.")));
        QCOMPARE(Cell(0), QStringLiteral("Pause"));
    }

    // Nothing with a bad checksum is taken for an answer: the heater is never identified, and as no
    // connection was made none is declared lost.
    void badCrcIsNeverAccepted()
    {
        Sim->SetFailureMode(QStringLiteral("bad-crc"));
        H->Choose(QStringLiteral("Hydrel-7S"));
        H->Clock.AdvanceBy(30000);
        QVERIFY(!H->LogContains(QStringLiteral("Connection lost.")));
        QCOMPARE(H->Title(), SearchingTitle);
        // No identification is ever logged while every answer fails its checksum.
        QVERIFY(!H->LogContains(QStringLiteral("Version: ")));
    }

    void fault27StopsTheHeaterAndItsBlower()
    {
        ConnectAndStream();
        CurrentProduct->Start();
        QVERIFY(Advance([&] { return Cell(0) == QLatin1String("Low"); }, 60000));
        Sim->SetFailureMode(QStringLiteral("fault-27"));
        // Fault 27, raised during the Low stage, must switch the heater off within 3 s and show in
        // the fault row.
        QVERIFY(Advance([&] { return Cell(0) == QLatin1String("Switching off"); }, 3000));
        QCOMPARE(Cell(10), QStringLiteral("[27]Air pump’ motor won’t rotate"));
    }

    // The control panel's commands reach the heater and show in what it streams back; refusals send nothing.
    void commandsReachTheHeater()
    {
        ConnectAndStream();
        const QString launched = QStringLiteral("Unable to perform: Hydrel-7S launched.");

        // Setting the blower on an idle heater starts ventilation and counts as running.
        CurrentProduct->SetBlower(40);
        QVERIFY(Advance([&] { return Cell(0) == QLatin1String("Ventilation"); }, 2000));
        QVERIFY(CurrentProduct->Running);
        QVERIFY(Advance([&] { return Cell(2) == QLatin1String("40") && Cell(3).toInt() >= 38; }, 6000));
        Line->Written.clear();
        CurrentProduct->Start();
        // Start while ventilating is refused with exactly one message and nothing written to the
        // line.
        QCOMPARE(H->Messages(), QStringList{launched});
        QVERIFY(Line->Written.isEmpty());
        CurrentProduct->SetBlower(0);
        QVERIFY(Advance([&] { return Cell(0) == QLatin1String("Pause"); }, 2000));
        // Running clears only some time after the Pause stage shows, within 8 s here.
        QVERIFY(Advance([&] { return !CurrentProduct->Running; }, 8000));

        CurrentProduct->RunPump(2);
        H->Clock.AdvanceBy(1000);
        // One second after RunPump(2), the simulated circulation pump still has more than 110 s to
        // run.
        QVERIFY2(Sim->Heater().CirculationPumpSecondsLeft() > 110, qPrintable(QString::number(Sim->Heater().CirculationPumpSecondsLeft())));

        const QChar point = QLocale().decimalPoint().front();
        CurrentProduct->PumpFuel(10);
        // Priming starts its own run log, whose header begins with different text from Header.
        QVERIFY(CurrentProduct->RunLog().value(0).startsWith(QStringLiteral("Стадия;режим;")));
        QVERIFY(Advance([&] { return Cell(4) == QStringLiteral("2") + point + QStringLiteral("50 Hz"); }, 2000));
        QVERIFY(Advance([&] { return Cell(0) == QLatin1String("Pause"); }, 6000));
        QVERIFY(Advance([&] { return !CurrentProduct->Running; }, 8000)); // the priming run is saved

        CurrentProduct->Start();
        QVERIFY(Advance([&] { return Cell(0) == QLatin1String("Plug heating"); }, 6000));
        Line->Written.clear();
        CurrentProduct->SetBlower(90);
        // This refusal is the second message of the test, with the same wording as the first.
        QCOMPARE(H->Messages().size(), 2);
        QCOMPARE(H->Messages().last(), launched);
        QVERIFY(Line->Written.isEmpty());
        H->Clock.AdvanceBy(2000);
        // The refused blower command leaves the blower row at 15.
        QCOMPARE(Cell(2), QStringLiteral("15"));
    }

    void edrBlockAnsweredOnItsSecondRequest()
    {
        ConnectAndStream();
        Sim->SetFailureMode(QStringLiteral("edr-first-request-unanswered"));
        Line->Written.clear();
        // None of the checks below advances the clock, so the whole read, the repeated request
        // included, has taken place by the time ReadEDR returns.
        CurrentProduct->ReadEDR();
        QVERIFY(H->Messages().isEmpty());
        QCOMPARE(Sim->EepromRequestsIgnored(), 1);
        QVERIFY(!H->LogContains(QStringLiteral("EEPROM reading error.")));
        const QByteArray firstBlock("\xAA\x03\x03\x00\x0B\x00\x00\x40", 8);
        // The first block's request is written twice: once unanswered, then repeated and answered.
        QCOMPARE(Line->Written.count(firstBlock), 2);

        const QStringList report = frmBB->Lines();
        QCOMPARE(report.value(0), QStringLiteral("Version: 3"));
        // The report writes the serial as prefix, dash, number.
        QCOMPARE(report.value(1), QStringLiteral("Number: 41-7700123"));
        QVERIFY(report.contains(QStringLiteral("Ignition attempts: 152")));
        // The durations from the heater's counters (the closing bracket is the report's own business).
        auto hasLine = [&](const QString &start) {
            return std::any_of(report.begin(), report.end(), [&](const QString &line) { return line.startsWith(start); });
        };
        QVERIFY(hasLine(QStringLiteral("Total operation time: 000083 hours.(003-11:33.06")));
        QVERIFY(hasLine(QStringLiteral("Operation time at power 5: 000025 hours.(001-01:01.01")));
        QVERIFY(hasLine(QStringLiteral("Operation time at power 9: 000001 hours.(000-01:02.05")));
        QVERIFY(report.contains(QStringLiteral("Operation time at power 0: ---")));
        QVERIFY(report.contains(QStringLiteral("Number of the last record of failure: 5")));
        // A table line is its label padded to 32 characters, followed by cells of 8 characters
        // each.
        auto table = [](const char *label, const QStringList &cells) {
            return QString::fromLatin1(label).leftJustified(32) + cells.join(QString());
        };
        QVERIFY(report.contains(table("Faultcode", {"      8 ", "      9 ", "     15 ", "      5 ", "     29 ", "     17 "})));
        QVERIFY(report.contains(table("Stage/Mode", {"  3/  0 ", "  2/  1 ", "  3/  8 ", "  3/  8 ", "  3/  2 ", "  2/  3 "})));
        QVERIFY(report.contains(table("Ventilation is permitted", {"      V ", "      X ", "      V ", "      V ", "      X ", "      V "})));
        QVERIFY(report.contains(table("Work on...", {"    Pwr ", " Тplate ", "  Т RCU ", "  Тext. ", "    Pwr ", "    Pwr "})));

        // The stream comes back after the read.
        Line->Written.clear();
        // After the read, status resumes within 3 s and then flows for 15 s without a loss being
        // declared.
        QVERIFY(Advance([&] { return Sim->Streaming(); }, 3000));
        H->Clock.AdvanceBy(15000);
        QVERIFY(!H->LogContains(QStringLiteral("Connection lost.")));
    }
};

// QTEST_MAIN creates the application and runs every private slot, calling init before and cleanup
// after each test function.
QTEST_MAIN(TestLinkCurrent)
#include "tst_scenario_current.moc"
