// The legacy air family's values: the answers' formulas with their grid texts, the status bits and
// fault texts, the stage bands, the run log's rows and its saving once a run ends, after a loss of
// the line, and again after the heater started by itself.
#include "support/AirPeer.h"
#include "app/Globals.h"
#include "app/StatusBar.h"
#include "app/fMain.h"
#include "core/Timer.h"
#include "views/BandSeries.h"
#include "views/StringGrid.h"
#include "views/fGraph.h"
#include "views/fViewData.h"
#include <QLocale>
#include <QtTest>

using namespace AirTest;

namespace {
// Tests the air family's decoding and presentation through TAirFixture and the global windows
// frmViewData (its value grid) and frmGraph (band bars, legend labels and save caption).
// Answered() queues one command and feeds its answer so the product decodes it as in flight, and
// TransmitTimerEvent(nullptr) is called directly to push the decoded values into the grid and
// append a run-log row without waiting on the clock. Start() opens a run whose log begins with a
// header row. A run is saved to a file, whose path the graph caption shows after "Log saved to ",
// when a stage-0 answer ends it after the work time passes nine, when the line is lost, or when
// another model is chosen; a run the heater started by itself is recorded and saved the same way.
// The C locale is set before each test so decimals print with a point.
const QString Zephal = QStringLiteral("Zephal-3/-33/-6 [old rev.]");
const QString Corva = QStringLiteral("Corva");

// Column 1 holds the values; column 0 holds the labels.
QString Cell(int row)
{
    return frmViewData->strngrd->Cells(1, row);
}

QStringList SavedRunLog(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty list, so a size check fails instead of the test aborting.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The file is read as Latin-1 and split on CRLF; empty pieces are dropped, so a trailing line
    // break adds no row.
    return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}
} // namespace

class TestAirTelemetry : public QObject {
    Q_OBJECT

    // Answers one command as if it were in flight.
    static void Answered(TAirFixture &f, quint8 code, const QByteArray &answer)
    {
        f.Product->SendCommand(code);
        f.Feed(answer);
    }
    // Gives serial 05/1193046 and version 2-7, so saved file names carry "[051193046] ".
    static void Identify(TAirFixture &f)
    {
        Answered(f, 56, Answer(1, 5, 18));
        Answered(f, 57, Answer(1, 52, 86));
        Answered(f, 4, Answer(1, 2, 7));
    }

private slots:
    void init() { QLocale::setDefault(QLocale::c()); }

    void decodedValues_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown");
        // 0x02*256 + 0x3A = 570, which decodes to about 5.59 °C (see formulas) and is shown
        // rounded to 6; Zephal puts it in row 6 as outside air, Corva in row 5 as overheat.
        QTest::newRow("outside air 570") << Zephal << 15 << Answer(0, 0x02, 0x3A) << 6 << QStringLiteral("6 °C");
        QTest::newRow("overheat 570") << Corva << 15 << Answer(1, 0x02, 0x3A) << 5 << QStringLiteral("6 °C");
        QTest::newRow("plate") << Zephal << 16 << Answer(0, 0x02, 0x3A) << 7 << QStringLiteral("6 °C");
        // 1*256 + 44 = 300 K, and 300 − 273 = 27 °C.
        QTest::newRow("FI 300 K") << Zephal << 26 << Answer(0, 1, 44) << 5 << QStringLiteral("27 °C");
        QTest::newRow("FI on Corva") << Corva << 26 << Answer(1, 1, 44) << 4 << QStringLiteral("27 °C");
        QTest::newRow("voltage") << Zephal << 7 << Answer(0, 0, 125) << 8 << QStringLiteral("12.5 V");
        QTest::newRow("voltage on Corva") << Corva << 7 << Answer(1, 0, 120) << 7 << QStringLiteral("12 V");
        // With the same answer, SB shows the middle byte 40 and ASB the last byte 38.
        QTest::newRow("SB") << Zephal << 29 << Answer(0, 40, 38) << 2 << QStringLiteral("40");
        QTest::newRow("ASB") << Corva << 29 << Answer(1, 40, 38) << 3 << QStringLiteral("38");
        // A middle byte of 25 is shown as 2.50 Hz, with two decimals.
        QTest::newRow("pump frequency") << Zephal << 35 << Answer(0, 25, 0) << 4 << QStringLiteral("2.50 Hz");
        // In the status answer the middle byte's low nibble is the stage (0x13 → 3, "Burning") and
        // the last byte is the fault code, shown as "[code]" plus its name.
        QTest::newRow("burning with fault 5") << Zephal << 3 << Answer(0x02, 0x13, 5) << 9
                                              << QStringLiteral("[5]FI failure");
        QTest::newRow("burning stage text") << Zephal << 3 << Answer(0x02, 0x13, 5) << 0 << QStringLiteral("Burning");
        // With a first byte of 0x22 (34) the fault cell shows "-", even though the last byte is 5.
        QTest::newRow("status 34: no fault") << Zephal << 3 << Answer(0x22, 0x03, 5) << 9 << QStringLiteral("-");
        // Codes without a name, such as 11, or above the table, such as 200, show only "[code]".
        QTest::newRow("fault 11 has no name") << Corva << 1 << Answer(0x02, 0x03, 11) << 8 << QStringLiteral("[11]");
        QTest::newRow("fault 27 named") << Corva << 1 << Answer(0x03, 0x03, 27) << 8
                                        << QStringLiteral("[27]Air pump’ motor won’t rotate");
        QTest::newRow("fault above the table") << Zephal << 3 << Answer(0x02, 0x03, 200) << 9 << QStringLiteral("[200]");
        // 0x36 gives stage 6, "Waiting"; 0x09 gives stage 9, which has no name and shows
        // "Unknown".
        QTest::newRow("stage 6") << Zephal << 3 << Answer(0x01, 0x36, 0) << 0 << QStringLiteral("Waiting");
        QTest::newRow("stage 9") << Zephal << 3 << Answer(0x01, 0x09, 0) << 0 << QStringLiteral("Unknown");
        QTest::newRow("start answer stage 1") << Corva << 23 << Answer(1, 0x01, 0) << 0 << QStringLiteral("Ignition");
    }
    void decodedValues()
    {
        QFETCH(QString, caption);
        QFETCH(int, code);
        QFETCH(QByteArray, answer);
        QFETCH(int, row);
        QFETCH(QString, shown);
        TAirFixture f(caption);
        f.Quiet();
        Answered(f, quint8(code), answer);
        // Calling the timer handler directly writes the decoded values into the grid.
        f.Product->TransmitTimerEvent(nullptr);
        QCOMPARE(Cell(row), shown);
    }

    void formulas()
    {
        TAirFixture f(Zephal);
        f.Quiet();
        Answered(f, 15, Answer(0, 0x02, 0x3A));
        QVERIFY(qAbs(f.Product->TempExternal - 5.59) < 0.005);
        Answered(f, 26, Answer(0, 1, 44));
        QCOMPARE(f.Product->FlameIndicator, 27.0);
        Answered(f, 3, Answer(0x02, 0x13, 5));
        QCOMPARE(f.Product->Stage, quint8(3));
        QVERIFY(f.Product->FaultFlag);
        QVERIFY(!f.Product->StatusBit0);
        QCOMPARE(f.Product->FaultCode, quint8(5));
        // The start answer changes the stage only.
        Answered(f, 23, Answer(0x01, 0x15, 0));
        QCOMPARE(f.Product->Stage, quint8(5));
        // PrevStage keeps the stage before, 3, and the fault code stays 5; the first byte 0x01
        // sets StatusBit0.
        QCOMPARE(f.Product->PrevStage, quint8(3));
        QCOMPARE(f.Product->FaultCode, quint8(5));
        QVERIFY(f.Product->StatusBit0);
    }

    void gridLabelsAndWorkTimeAtRest()
    {
        TAirFixture f(Corva);
        f.Quiet();
        // Corva's grid has nine rows, and the last is labelled "Faultcode".
        QCOMPARE(frmViewData->strngrd->RowCount(), 9);
        QCOMPARE(frmViewData->strngrd->Cells(0, 8), QStringLiteral("Faultcode"));
        f.Product->WorkTime = 40;
        f.Product->TransmitTimerEvent(nullptr);
        // At stage 0 the cell shows 0 sec. whatever WorkTime holds; after stage 2 is decoded it
        // shows 42, two more than the 40 set here.
        QCOMPARE(Cell(1), QStringLiteral("0 sec."));
        Answered(f, 1, Answer(1, 2, 0));
        f.Product->TransmitTimerEvent(nullptr);
        QCOMPARE(Cell(1), QStringLiteral("42 sec."));
    }

    void runIsSavedOnceWorkTimePassesNine()
    {
        TAirFixture f(Zephal);
        f.Quiet();
        Identify(f);
        // Scripts the heater's reply to command 23, the start command, so Start() sees stage 1.
        f.Heater.Answers[23] = Answer(1, 1, 0);
        f.Product->Start();
        QVERIFY(f.Product->Running);
        QCOMPARE(f.Product->StatusCommand, quint8(1));
        QCOMPARE(f.Product->RunLog().first(), QStringLiteral("Stage;SB;ASB;FP frequency;FI;T ext. sensor;T plate;Voltage;FaultCode;"));
        // With TransmitTimer on, the virtual clock drives the ticks: 9000 ms brings WorkTime to 9.
        f.Product->TransmitTimer->SetEnabled(true);
        Answered(f, 1, Answer(1, 0, 0));
        f.H.Clock.AdvanceBy(9000);
        QCOMPARE(f.Product->WorkTime, 9);
        // Stage 0 with the counter at 9: not the end of the run yet.
        Answered(f, 1, Answer(1, 0, 0));
        QVERIFY(f.Product->Running);
        QVERIFY(frmGraph->SavePath().isEmpty());
        // One more second brings WorkTime to 10, so the next stage-0 answer ends the run and saves
        // it.
        f.H.Clock.AdvanceBy(1000);
        Answered(f, 1, Answer(1, 0, 0));
        QVERIFY(!f.Product->Running);
        QVERIFY(f.Product->LogSaved);
        QVERIFY(f.Product->RunLog().isEmpty());
        const QString caption = frmGraph->SavePath();
        QVERIFY2(caption.startsWith(QStringLiteral("Log saved to ")), qPrintable(caption));
        // 13 is the length of "Log saved to ".
        const QString path = caption.mid(13);
        QVERIFY(path.contains(QStringLiteral("[051193046] ")));
        const QStringList lines = SavedRunLog(path);
        // The header plus one row per tick.
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines[1], QStringLiteral("0;0;0;0.00;0.00;0;0;0.00;0;"));
        // A second stage-0 answer saves nothing more.
        Answered(f, 1, Answer(1, 0, 0));
        QCOMPARE(frmGraph->SavePath(), caption);
    }

    void rowsAndBands()
    {
        TAirFixture f(Corva);
        f.Quiet();
        f.Product->Start();
        Answered(f, 1, Answer(1, 0x01, 0));
        Answered(f, 7, Answer(1, 0, 126));
        Answered(f, 26, Answer(1, 1, 48));
        Answered(f, 29, Answer(1, 40, 38));
        f.Product->TransmitTimerEvent(nullptr);
        f.Product->TransmitTimerEvent(nullptr);
        Answered(f, 1, Answer(1, 0x03, 0));
        f.Product->TransmitTimerEvent(nullptr);
        // Stage 3, SB 40, ASB 38, FI (1*256+48) − 273 = 31.00, voltage 126 → 12.60.
        QCOMPARE(f.Product->RunLog().last(), QStringLiteral("3;40;38;0.00;31.00;0;0;12.60;0;"));
        const QVector<TBandSeries::TBar> &bars = frmGraph->gntsrs2->Bars();
        // Each tick's bar spans from the stage's start, so the band of one stage grows as one bar.
        QCOMPARE(bars.size(), 2);
        // The stage-1 band is orange and the burning stage-3 band is green.
        QCOMPARE(bars[0].Color, QColor(255, 128, 0));
        // Bar times are fractions of a day: 2 s = 2/86400.
        QCOMPARE(bars[0].End, 2.0 / 86400);
        QCOMPARE(bars[1].Color, QColor(0, 128, 0));
        // The burning band starts at the tick before the change.
        QCOMPARE(bars[1].Start, 2.0 / 86400);
        QCOMPARE(bars[1].End, 3.0 / 86400);
        QCOMPARE(frmGraph->gntsrs3->Bars().size(), 2);
    }

    void stageWithoutBandAddsNoBar()
    {
        TAirFixture f(Zephal);
        f.Quiet();
        f.Product->Start();
        // Stage 6 has no band, yet a row is still logged: header plus one.
        Answered(f, 3, Answer(1, 0x06, 0));
        f.Product->TransmitTimerEvent(nullptr);
        QVERIFY(frmGraph->gntsrs2->Bars().isEmpty());
        QCOMPARE(f.Product->RunLog().size(), 2);
    }

    void heaterStartedByItselfIsRecordedAndSaved()
    {
        TAirFixture f(Zephal);
        f.Quiet();
        Identify(f);
        // Stage 2 decoded without Start() counts as a run the heater started by itself.
        Answered(f, 3, Answer(1, 0x02, 0));
        QVERIFY(f.Product->Running);
        // Twelve ticks give twelve rows; with the header the saved file has 13 lines.
        for (int i = 0; i < 12; ++i)
            f.Product->TransmitTimerEvent(nullptr);
        Answered(f, 3, Answer(1, 0x00, 0));
        QVERIFY(!f.Product->Running);
        const QString caption = frmGraph->SavePath();
        QVERIFY2(caption.startsWith(QStringLiteral("Log saved to ")), qPrintable(caption));
        const QStringList lines = SavedRunLog(caption.mid(13));
        QCOMPARE(lines.size(), 13);
        QCOMPARE(lines[0], QStringLiteral("Stage;SB;ASB;FP frequency;FI;T ext. sensor;T plate;Voltage;FaultCode;"));
    }

    void runIsSavedWhenTheLineIsLost()
    {
        TAirFixture f(Corva);
        f.Quiet();
        Identify(f);
        f.Product->Start();
        Answered(f, 1, Answer(1, 0x02, 0));
        f.Product->TransmitTimerEvent(nullptr);
        // Found (the version answer is left out here): the silence that follows is a loss.
        f.Product->Identified = true;
        f.Product->SendCommand(7);
        QVERIFY(f.H.Clock.AdvanceUntil([&] { return f.H.LogContains(QStringLiteral(" Connection lost.")); }, 10000));
        QVERIFY(!f.Product->Running);
        const QString caption = frmGraph->SavePath();
        QVERIFY2(caption.contains(QStringLiteral("[051193046] ")), qPrintable(caption));
        // The header plus the single tick's row.
        QCOMPARE(SavedRunLog(caption.mid(13)).size(), 2);
    }

    void runIsSavedWhenAnotherModelIsChosen()
    {
        TAirFixture f(Zephal);
        f.Quiet();
        Identify(f);
        f.Product->Start();
        f.Product->TransmitTimerEvent(nullptr);
        // Choosing another model ends the running Zephal run.
        f.H.Choose(Corva);
        // Saved, and named in the status bar; the graphs window starts clean for the new model.
        QVERIFY(frmGraph->SavePath().isEmpty());
        const QString saved = frmMain->Status->SavedRunText();
        QVERIFY2(saved.contains(QStringLiteral("[051193046] ")), qPrintable(saved));
    }

    void legendAndPanel()
    {
        TAirFixture f(Corva);
        // Corva names lbl7 for the overheat sensor and hides lbl3, lbl17 and lbl8; switching to
        // Zephal renames lbl7 and shows lbl3 again.
        QCOMPARE(frmGraph->lbl7->text(), QStringLiteral("T ovrht.(°C)"));
        QVERIFY(frmGraph->lbl3->isHidden());
        QVERIFY(frmGraph->lbl17->isHidden());
        QVERIFY(frmGraph->lbl8->isHidden());
        f.H.Choose(Zephal);
        QCOMPARE(frmGraph->lbl7->text(), QStringLiteral("T air(ext. sensor) (°C)"));
        QVERIFY(!frmGraph->lbl3->isHidden());
    }
};

QTEST_MAIN(TestAirTelemetry)
#include "tst_air_telemetry.moc"
