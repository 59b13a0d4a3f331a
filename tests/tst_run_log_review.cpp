// A saved run reviewed: a run recorded on the virtual clock against each family's simulated heater is
// saved, opened through File > Open run log into a graphs window of its own, and shows the live run's
// points and stage bars again; a damaged or foreign file is refused with a message naming the line.
#include "app/Globals.h"
#include "app/fMain.h"
#include "product/Product.h"
#include "sim/HeaterSimulator.h"
#include "sim/Simulators.h"
#include "support/Harness.h"
#include "support/ReviewOpening.h"
#include "views/BandSeries.h"
#include "views/LineSeries.h"
#include "views/fControl.h"
#include "views/fGraph.h"
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

namespace {
// The nine series compared one by one between the live graphs and the review window.
const QList<TSeries> AllSeries = {TSeries::DP,          TSeries::Tout, TSeries::Toverheat, TSeries::Tplate, TSeries::U,
                                  TSeries::TNperiodX10, TSeries::Vust, TSeries::Vcalc,     TSeries::Uplug};

// Copies a series' points into QPointFs, key as x and value as y, so two windows' lines can be
// compared with QCOMPARE.
QList<QPointF> Points(const TfrmGraph &graph, TSeries series)
{
    QList<QPointF> points;
    const TLinePoints &line = graph.Graph(series)->Points();
    for (int i = 0; i < line.Count(); ++i)
        points << QPointF(line.KeyAt(i), line.ValueAt(i));
    return points;
}

// The band as it is seen: bars that meet and share a colour make one. (A live run may start a new bar
// where the heater only passed through its stage again between two rows; the file cannot tell.)
QVector<TBandSeries::TBar> Painted(const QVector<TBandSeries::TBar> &bars)
{
    // Bars are merged in order, for example [0, 10) and [10, 25) of the same colour become [0,
    // 25), while a gap or a change of colour starts a new bar.
    QVector<TBandSeries::TBar> painted;
    for (const TBandSeries::TBar &bar : bars) {
        if (!painted.isEmpty() && painted.last().End == bar.Start && painted.last().Color == bar.Color)
            painted.last().End = bar.End;
        else
            painted << bar;
    }
    return painted;
}

// CurrentProduct is set to null before the product is destroyed and deleted, so the global never
// points at a product being torn down; with no product it does nothing.
void DestroyHandler()
{
    if (TProduct *product = CurrentProduct) {
        CurrentProduct = nullptr;
        product->Destroy();
        delete product;
    }
}

} // namespace

class TestRunLogReview : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test: it closes every review window, removes the handler and sets the
    // default locale back to C, because some data rows switch it to de_DE.
    void cleanup()
    {
        for (TfrmGraph *review : ReviewWindows())
            review->close();
        DestroyHandler();
        QLocale::setDefault(QLocale::c());
    }

    void savedRunComesBackAsItWasDrawn_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("locale");
        // The liquid heater's outlet line draws a temperature its file does not hold.
        QTest::addColumn<QList<TSeries>>("notInFile");
        // Only the liquid heater's outlet temperature is drawn live without a file column, so only
        // for it the review's points are counted but not compared.
        QTest::newRow("Hydrel-7S") << QStringLiteral("Hydrel-7S") << QStringLiteral("C") << QList<TSeries>{TSeries::Tout};
        QTest::newRow("Hydrel-7S, decimal comma") << QStringLiteral("Hydrel-7S") << QStringLiteral("de_DE")
                                                  << QList<TSeries>{TSeries::Tout};
        QTest::newRow("Zephal-1") << QStringLiteral("Zephal-1") << QStringLiteral("C") << QList<TSeries>{};
        QTest::newRow("Corva-mini") << QStringLiteral("Corva-mini") << QStringLiteral("C") << QList<TSeries>{};
        QTest::newRow("Zephal old") << QStringLiteral("Zephal-3/-33/-6 [old rev.]") << QStringLiteral("C") << QList<TSeries>{};
        QTest::newRow("Corva") << QStringLiteral("Corva") << QStringLiteral("de_DE") << QList<TSeries>{};
        QTest::newRow("Hydrel-7") << QStringLiteral("Hydrel-7") << QStringLiteral("C") << QList<TSeries>{};
    }
    void savedRunComesBackAsItWasDrawn()
    {
        QFETCH(QString, model);
        QFETCH(QString, locale);
        QFETCH(QList<TSeries>, notInFile);
        // The default locale is set before the harness is built, so the de_DE rows record and save
        // the whole run under a decimal comma.
        QLocale::setDefault(QLocale(locale));
        THarness h;
        // QVERIFY stops the test if no simulator is made for the model name.
        std::unique_ptr<THeaterSimulator> heater = CreateSimulator(model);
        QVERIFY(heater);
        h.Connect(heater.get());
        // The handler and the line go before the heater they talk to.
        auto disconnect = qScopeGuard([&] {
            DestroyHandler();
            h.Connect(nullptr);
        });
        h.Choose(model);
        // Wraps h.Clock.AdvanceUntil with a fixed last argument of 50, so each wait below gives
        // only a condition and a limit in virtual milliseconds.
        auto until = [&](const std::function<bool()> &what, qint64 ms) { return h.Clock.AdvanceUntil(what, ms, 50); };
        // Start is called only once the handler has found the heater active and identified, within
        // 30 virtual seconds.
        QVERIFY(until([] { return CurrentProduct->StatusActive && CurrentProduct->Identified; }, 30000));
        CurrentProduct->Start();
        QVERIFY(until([] { return CurrentProduct->Running; }, 5000));
        // Forty virtual seconds of running give the log its rows.
        h.Clock.AdvanceBy(40000);
        CurrentProduct->Stop();
        QVERIFY(until([] { return !CurrentProduct->Running; }, 60000));
        const QString caption = frmGraph->SavePath();
        QVERIFY2(caption.startsWith(QStringLiteral("Log saved to ")), qPrintable(caption));
        // The caption starts with the 13 characters "Log saved to ", and the rest is the path.
        const QString path = caption.mid(13);
        // The saved log is removed on every exit, including a failed check.
        auto removeFile = qScopeGuard([&] { QFile::remove(path); });

        TfrmGraph *review = OpenAsTheMenuDoes(path);
        // On failure the messages shown to the user become the failure text.
        QVERIFY2(review, qPrintable(h.Messages().join('\n')));
        // The review window is titled with the file name alone, without its folder.
        QCOMPARE(review->windowTitle(), QFileInfo(path).fileName());
        QVERIFY(h.Messages().isEmpty());
        for (TSeries series : AllSeries) {
            const QList<QPointF> live = Points(*frmGraph, series);
            const QList<QPointF> replayed = Points(*review, series);
            if (notInFile.contains(series)) {
                QCOMPARE(replayed.size(), live.size());
                continue;
            }
            // Every row becomes one point, so the review must draw exactly as many points as the
            // live graph.
            QCOMPARE(replayed.size(), live.size());
            for (qsizetype i = 0; i < live.size(); ++i) {
                // Keys must match exactly; only values may differ, by rounding.
                QCOMPARE(replayed[i].x(), live[i].x());
                // The file holds the values rounded as its row format writes them.
                QVERIFY2(qAbs(replayed[i].y() - live[i].y()) <= 0.5,
                         qPrintable(QStringLiteral("series %1 point %2: %3 drawn, %4 replayed")
                                        .arg(int(series)).arg(i).arg(live[i].y()).arg(replayed[i].y())));
            }
        }
        // Proves the set-point line was drawn live, so the comparison above did not pass on two
        // empty lines.
        QVERIFY(!Points(*frmGraph, TSeries::Vust).isEmpty());
        for (TBand band : {TBand::Upper, TBand::Lower}) {
            // Both sides are merged the same way, so a live bar split in two where the stage only
            // repeated compares equal to the single bar the file gives.
            const QVector<TBandSeries::TBar> live = Painted(frmGraph->Band(band)->Bars());
            const QVector<TBandSeries::TBar> replayed = Painted(review->Band(band)->Bars());
            // A live band without bars would make the comparison pass with nothing to compare.
            QVERIFY(!live.isEmpty());
            QCOMPARE(replayed.size(), live.size());
            for (qsizetype i = 0; i < live.size(); ++i) {
                QCOMPARE(replayed[i].Start, live[i].Start);
                QCOMPARE(replayed[i].End, live[i].End);
                QCOMPARE(replayed[i].Color, live[i].Color);
            }
        }
    }

    // A reviewed run's exported chart is titled with the run's start: the file is named at the run's
    // end and holds a row a second, so 99 rows saved at 12:29:52 began at 12:28:14.
    void reviewTitleTellsTheStartFromTheRows()
    {
        THarness h;
        QTemporaryDir dir;
        // The file name carries the serial number in brackets and the time of saving; the 99 rows
        // are a second apart, so the first is 98 seconds earlier.
        const QString path = dir.filePath(QStringLiteral("[070001234] 2026-12-12 12-29-52.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The header has fifteen columns, and each row below fills all fifteen.
        file.write("Stage;Mode;WTime;StTime;MdTime;SB;ASB;FP Freq.;Plug Voltage;Plug PWM impulse/1000;FI;"
                   "T ext. sens.;T plate;Voltage;FaultCode;\r\n");
        for (int i = 0; i < 99; ++i)
            file.write(QStringLiteral("3;1;%1;%1;%1;40;40;2;0;0;0;20;%2;12;0;\r\n").arg(i).arg(20 + i % 7).toLatin1());
        file.close();
        TfrmGraph *review = OpenAsTheMenuDoes(path);
        QVERIFY2(review, qPrintable(h.Messages().join('\n')));
        QVERIFY2(review->ExportTitle().endsWith(QStringLiteral("run of 2026-12-12 12:28:14")),
                 qPrintable(review->ExportTitle()));
        // The serial number in the title comes from the bracketed part of the file name.
        QVERIFY(review->ExportTitle().contains(QStringLiteral("serial number 070001234")));
    }

    void badFilesAreRefusedNamingTheLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray hydrel7 =
            "WorkMode;WorkTime;SB;ASB;FP Freq.;Plug voltage;FI;T liq.1;T liq.2;T plate;U;Relay;Pump;Faultcode;\r\n";
        // Each refusal names the file and then gives the reader's own message.
        QTest::newRow("empty") << QByteArray() << QStringLiteral("\"run.csv\" is not a run log. The file is empty.");
        QTest::newRow("foreign header") << QByteArray("Date;Amount;\r\n1;2;\r\n")
                                        << QStringLiteral("\"run.csv\" is not a run log. Line 1: the header is not that of a run log of this program.");
        QTest::newRow("short row at line 3")
            << hydrel7 + "24;300;60;58;2.50;0.0;410.00;45;50;80;12.00;1;1;0;\r\n24;300;60;\r\n"
            << QStringLiteral("\"run.csv\" is not a run log. Line 3: 3 values where the header has 14 columns.");
        QTest::newRow("not a number at line 2") << hydrel7 + "24;300;60;58;2.50;0.0;410.00;45;50;80;12.00;1;on;0;\r\n"
                                                << QStringLiteral("\"run.csv\" is not a run log. Line 2: \"on\" is not a number.");
    }
    void badFilesAreRefusedNamingTheLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        THarness h;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("run.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // A refused file opens no window and produces exactly one message.
        QCOMPARE(OpenAsTheMenuDoes(path), nullptr);
        QCOMPARE(h.Messages(), QStringList{message});
    }
};

QTEST_MAIN(TestRunLogReview)
#include "tst_run_log_review.moc"
