// The program's log: repetition folded for the window with honest counts, every line kept for the
// --log-file, the window's bound over a day of errors, and a failing log file told once.
#include "app/Globals.h"
#include "app/LogFile.h"
#include "app/fLog.h"
#include "core/LogMemo.h"
#include "core/VirtualScheduler.h"
#include "serial/ComPort.h"
#include "support/Harness.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

namespace {
// Reads back what the log window shows, one string per text block of frmLog->Text's document, so
// each test compares exactly the visible lines after folding, filtering and trimming.
QStringList WindowLines()
{
    QStringList lines;
    for (QTextBlock block = frmLog->Text->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

// The numbers of the count lines, added up.
qint64 CountedRepeats(const QStringList &shown)
{
    // Matches both forms of count line, "… (repeated N times" and "… (N line(s) not shown"; "…
    // (repeated once)" carries no digits and adds nothing. For example, "… (repeated 2 times, the
    // last at 10:00:03)" adds 2 to the sum.
    static const QRegularExpression count(QStringLiteral("^… \\((?:repeated )?(\\d+) (?:times|lines? not shown)"));
    qint64 sum = 0;
    for (const QString &line : shown)
        if (const QRegularExpressionMatch match = count.match(line); match.hasMatch())
            sum += match.captured(1).toLongLong();
    return sum;
}
} // namespace

// Drives TLogMemo directly on a virtual clock for the folding rules, and the harness's mLog,
// frmLog and TLogFile for the window, its bound, its filter and the file.
class TestLog : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the lines appended in order and the lines the window must show for them; the
    // record must always equal what was appended.
    void folding_data()
    {
        QTest::addColumn<QStringList>("appended");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("different lines pass") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"};
        // The leading time of day is not part of the comparison, so the three "X failed" lines are
        // one line: the first shows, the other two fold into a count that names the last one's
        // time.
        QTest::newRow("one line repeating, times differ")
            << QStringList{"10:00:01 X failed", "10:00:02 X failed", "10:00:03 X failed", "10:00:04 Y"}
            << QStringList{"10:00:01 X failed", "… (repeated 2 times, the last at 10:00:03)", "10:00:04 Y"};
        // A single repeat is told in words rather than as a count of 1.
        QTest::newRow("a single repeat") << QStringList{"p", "p", "q"} << QStringList{"p", "… (repeated once)", "q"};
        // The pair "tick." and "err" is shown once; the next three lines (tick, err, tick) repeat
        // lines of the pair, so they fold into one count line, which "Z" closes.
        QTest::newRow("a cycle of two lines")
            << QStringList{"10:00:01 tick.", "10:00:01 err", "10:00:02 tick.", "10:00:02 err", "10:00:03 tick.", "Z"}
            << QStringList{"10:00:01 tick.", "10:00:01 err",
                           "… (3 lines not shown, repeating 2 of the lines above, the last at 10:00:03)", "Z"};
        // The line right above did not repeat: "repeated" under it would name the wrong line.
        QTest::newRow("an earlier line, not the last")
            << QStringList{"a", "b", "a", "c"} << QStringList{"a", "b", "… (1 line not shown, repeating one of the lines above)", "c"};
        QTest::newRow("an earlier line, several times")
            << QStringList{"a", "b", "a", "a", "c"}
            << QStringList{"a", "b", "… (2 lines not shown, repeating one of the lines above)", "c"};
        QTest::newRow("after a new line the old one shows again")
            << QStringList{"a", "a", "b", "a"} << QStringList{"a", "… (repeated once)", "b", "a"};
        // Eight other lines separate the two "l1" lines, so the second lies beyond the memo's
        // reach for earlier lines and is shown as new.
        QTest::newRow("a line that dropped out of reach shows again")
            << QStringList{"l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9", "l1"}
            << QStringList{"l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9", "l1"};
        // With nothing after the repeat, no count line appears before the memo is destroyed at the
        // end of the inner block.
        QTest::newRow("a different time of day is not a different line")
            << QStringList{"9:59:59 e", "10:00:00 e"} << QStringList{"9:59:59 e"};
    }
    // The virtual clock is installed before the memo is built and removed only after the inner
    // block destroys it, so its timers never run on the real clock.
    void folding()
    {
        QFETCH(QStringList, appended);
        QFETCH(QStringList, shown);
        TVirtualScheduler clock;
        TScheduler::Install(&clock);
        QStringList seen, recorded;
        {
            TLogMemo log;
            connect(&log, &TLogMemo::LineShown, this, [&](const QString &line) { seen << line; });
            connect(&log, &TLogMemo::LineRecorded, this, [&](const QString &line) { recorded << line; });
            for (const QString &line : appended)
                log.Append(line);
        }
        TScheduler::Install(nullptr);
        QCOMPARE(seen, shown);
        // Folding only changes LineShown; LineRecorded passes every appended line unchanged.
        QCOMPARE(recorded, appended);
    }

    // A repetition that never ends still reports, once a minute, and the counts add up to every repeat.
    void endlessRepetitionReportsEveryMinute()
    {
        TVirtualScheduler clock;
        TScheduler::Install(&clock);
        QStringList seen;
        {
            TLogMemo log;
            connect(&log, &TLogMemo::LineShown, this, [&](const QString &line) { seen << line; });
            // The loop appends 601 lines, one second apart, over ten virtual minutes.
            const int seconds = 10 * 60;
            for (int i = 0; i <= seconds; ++i) {
                log.Append(QStringLiteral("Port not open"));
                clock.AdvanceBy(1000);
            }
            QCOMPARE(seen.first(), QStringLiteral("Port not open"));
            // The first line, then one count line for each of the ten minutes the repetition
            // lasts.
            QCOMPARE(seen.size(), 1 + 10);
            // Flushes the count still open, so the counts add up to the 600 repeats after the
            // first line.
            log.ReportRepeats();
            QCOMPARE(CountedRepeats(seen), qint64(seconds));
        }
        TScheduler::Install(nullptr);
    }

    void windowKeepsTheLatestLines()
    {
        THarness h;
        const int appended = TfrmLog::MaxLines + 2500;
        for (int i = 0; i < appended; ++i)
            mLog->Append(QStringLiteral("line %1").arg(i));
        const QStringList lines = WindowLines();
        QCOMPARE(lines.size(), TfrmLog::MaxLines);
        QCOMPARE(lines.first(), QStringLiteral("line %1").arg(appended - TfrmLog::MaxLines));
        QCOMPARE(lines.last(), QStringLiteral("line %1").arg(appended - 1));
        QCOMPARE(h.LogLines().size(), appended);
    }

    // A day on the virtual clock with a heater that never answers, and with the adapter pulled out
    // after the choice: the window stays within its bound and far below what was logged.
    void dayOfErrorsStaysBounded_data()
    {
        QTest::addColumn<bool>("adapterOut");
        QTest::newRow("silent heater") << false;
        QTest::newRow("adapter out") << true;
    }
    // A whole virtual day lets the program's timers and the protocol log whatever they log. The
    // window must stay at or under MaxLines, hold under a tenth of what was logged and average
    // under 200 characters a line at its bound.
    void dayOfErrorsStaysBounded()
    {
        QFETCH(bool, adapterOut);
        THarness h;
        h.Choose(QStringLiteral("Hydrel-7S"));
        // Closing the port after a model is chosen stands for the adapter pulled out mid-session.
        if (adapterOut)
            ComPort->Close();
        constexpr qint64 Day = 24LL * 3600 * 1000;
        h.Clock.AdvanceBy(Day);
        const QStringList lines = WindowLines();
        QVERIFY(lines.size() <= TfrmLog::MaxLines);
        QVERIFY2(h.LogLines().size() > 10 * lines.size(),
                 qPrintable(QStringLiteral("%1 logged, %2 shown").arg(h.LogLines().size()).arg(lines.size())));
        QVERIFY(frmLog->Text->document()->characterCount() < TfrmLog::MaxLines * 200);
    }

    void failingLogFileIsToldOnce()
    {
        // /dev/full opens for writing, but every write to it fails for lack of space; the test is
        // skipped where it is absent.
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        THarness h;
        TLogFile file(mLog);
        QString error;
        QVERIFY2(file.Open(QStringLiteral("/dev/full"), error), qPrintable(error));
        for (int i = 0; i < 5; ++i)
            mLog->Append(QStringLiteral("line %1").arg(i));
        // Advancing the virtual clock lets the scheduled work run, so the failure is found and
        // reported.
        h.Clock.AdvanceBy(1);
        QVERIFY(file.Failed());
        // Five failing lines give one dialog, one record line and one window line: the failure is
        // told once.
        QCOMPARE(h.Dialogs.size(), size_t(1));
        QCOMPARE(h.Dialogs.front().first, TDialogKind::Message);
        QVERIFY(h.Dialogs.front().second.contains(QStringLiteral("/dev/full")));
        QCOMPARE(h.LogLines().filter(QStringLiteral("could not be written")).size(), 1);
        QCOMPARE(WindowLines().filter(QStringLiteral("could not be written")).size(), 1);
    }

    // Every line reaches the file as it comes, repeats too, each one on disk before the next.
    void logFileKeepsTheWholeRecord()
    {
        THarness h;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("program.log"));
        TLogFile file(mLog);
        QString error;
        // The reader is opened before any line is appended, so each readAll returns only what that
        // append wrote.
        QVERIFY2(file.Open(path, error), qPrintable(error));
        QFile reader(path);
        QVERIFY(reader.open(QIODevice::ReadOnly));
        const QStringList lines{"10:00:01 X failed", "10:00:02 X failed", "10:00:03 X failed", "10:00:04 Y"};
        QByteArray expected;
        for (const QString &line : lines) {
            mLog->Append(line);
            expected += line.toUtf8() + '\n';
            // Each line must be on disk right after its own Append, including the repeats that the
            // window would fold.
            QCOMPARE(reader.readAll(), line.toUtf8() + '\n');
        }
        QVERIFY(!file.Failed());
        QVERIFY(h.Dialogs.empty());
        QFile whole(path);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QCOMPARE(whole.readAll(), expected);
    }

    // What counts as a warning: the lines the technician must not miss, and none of the protocol's
    // routine lines that come by the hundred.
    void warningLines_data()
    {
        // The last row is a count line the memo writes itself, and it is not a warning.
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("warning");
        QTest::newRow("connection lost") << "12:28:14 Connection lost." << true;
        QTest::newRow("misfit")
            << "12:28:14 The heater's answers do not fit Corva (supply 0 V). Check the model, or use Detect model." << true;
        QTest::newRow("run not saved") << "12:29:52 The run log was not saved. No space left on device" << true;
        QTest::newRow("run not written through")
            << "12:29:52 The run cannot be written through to \"/x\": denied. It is kept in memory only." << true;
        QTest::newRow("kept for recovery") << "12:29:52 The unsaved run is kept for recovery in \"/x\"." << true;
        QTest::newRow("history not written") << "12:29:52 The imported run logs could not be written to the history: x"
                                             << true;
        QTest::newRow("refusal") << "Unable to perform: Zephal-2 launched." << true;
        QTest::newRow("operation exception") << "12:29:52 TOrvel.Start Exception: EComPort: write failed" << true;
        QTest::newRow("EDR read error") << "EEPROM reading error." << true;
        QTest::newRow("adapter pulled") << "Serial port ttyUSB0: No such device; reading stopped." << true;
        QTest::newRow("timer left on") << "ErTimer is Enabled :(" << true;
        QTest::newRow("command sent") << "12:28:14 SendCommand(7)" << false;
        QTest::newRow("search tick") << "12:28:14 TOrvel.OnSearchTimer." << false;
        QTest::newRow("timer off") << "ErTimer DISABLED! :)" << false;
        QTest::newRow("good frame") << "OK CRC. CMD=121" << false;
        QTest::newRow("start") << "Start OK" << false;
        QTest::newRow("identity") << "Number: 070001234" << false;
        QTest::newRow("saved") << "12:29:52 Log saved to /home/tech/[070001234] 2026-12-12 12-29-52.csv" << false;
        QTest::newRow("EDR read") << "EEPROM READ!" << false;
        QTest::newRow("repeat count") << "… (repeated 2 times, the last at 10:00:03)" << false;
    }
    void warningLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, warning);
        QCOMPARE(IsWarningLine(line), warning);
    }

    // The filter field and "Warnings only" choose what the window shows, as lines come and after; the
    // window keeps every line and the log file gets every line whatever is shown. Warnings are red.
    void filterChangesOnlyWhatIsShown()
    {
        THarness h;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("program.log"));
        TLogFile file(mLog);
        QString error;
        QVERIFY2(file.Open(path, error), qPrintable(error));
        const QStringList first{"12:28:14 SendCommand(7)", "12:28:14 Connection lost.", "OK CRC. CMD=121",
                                "12:28:15 TOrvel.OnSearchTimer."};
        for (const QString &line : first)
            mLog->Append(line);
        QCOMPARE(WindowLines(), first);

        // "crc" matches "OK CRC. CMD=121", so the filter ignores case. It also acts on new lines:
        // "OK CRC. CMD=5" shows, "Start OK" does not.
        frmLog->Filter->setText(QStringLiteral("crc"));
        QCOMPARE(WindowLines(), QStringList{"OK CRC. CMD=121"});
        mLog->Append(QStringLiteral("OK CRC. CMD=5"));
        mLog->Append(QStringLiteral("Start OK"));
        QCOMPARE(WindowLines(), (QStringList{"OK CRC. CMD=121", "OK CRC. CMD=5"}));

        // The filter is cleared first, so only "Warnings only" decides what shows.
        frmLog->Filter->clear();
        frmLog->WarningsOnly->setChecked(true);
        QCOMPARE(WindowLines(), QStringList{"12:28:14 Connection lost."});
        mLog->Append(QStringLiteral("EEPROM reading error."));
        QCOMPARE(WindowLines(), (QStringList{"12:28:14 Connection lost.", "EEPROM reading error."}));

        // Unchecking brings back, in their order, the lines appended while they were hidden;
        // frmLog->Lines() and the file both hold all of them.
        frmLog->WarningsOnly->setChecked(false);
        const QStringList all = first + QStringList{"OK CRC. CMD=5", "Start OK", "EEPROM reading error."};
        QCOMPARE(WindowLines(), all);
        QCOMPARE(frmLog->Lines(), all);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), all);

        // Red for the warnings, the text's own colour for the rest.
        const QTextDocument *document = frmLog->Text->document();
        // Only this exact colour counts as red; any other line must have no foreground brush or a
        // different colour.
        const QColor red(0xb0, 0, 0);
        for (int i = 0; i < all.size(); ++i) {
            const QTextBlock block = document->findBlockByNumber(i);
            // Only the format of each block's first fragment is checked.
            const QTextCharFormat format = block.begin().fragment().charFormat();
            const bool isRed = format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().color() == red;
            QVERIFY2(isRed == IsWarningLine(all[i]), qPrintable(all[i]));
        }
    }
};

QTEST_MAIN(TestLog)
#include "tst_log.moc"
