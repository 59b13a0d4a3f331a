// The graphs window: drawing order and legend clicks, the hover read-out, the time axis, the stage
// band, zoom and its cancelling, and placement beside the control panel.
#include "app/Globals.h"
#include "app/fMain.h"
#include "support/Harness.h"
#include "product/NumberText.h"
#include "views/BandSeries.h"
#include "views/Chart.h"
#include "views/LegendSquare.h"
#include "views/LineSeries.h"
#include "views/TimeTicker.h"
#include "views/fControl.h"
#include "views/Placement.h"
#include "views/fGraph.h"
#include "views/fViewData.h"
#include <QMdiArea>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>
#include <memory>

// TSeries must be a registered metatype to serve as a QTest data column.
Q_DECLARE_METATYPE(TSeries)

namespace {
// x of a tick count, as the handlers compute it.
double X(int tick)
{
    // There are 86400 seconds in a day, so tick 75 gives 75 / 86400 ≈ 0.000868, and TTimeTicker
    // turns that back into "01:15".
    return tick / 86400.0;
}

TLegendSquare *Square(const QString &name)
{
    TfrmGraph &g = *frmGraph;
    // Each legend square is found by its name among the frmGraph members. An unknown name ends the
    // run with qFatal, which also means the function never falls off its end.
    const std::pair<const char *, TLegendSquare *> squares[] = {
        {"shp6", g.shp6}, {"shp7", g.shp7}, {"shp8", g.shp8}, {"shp1", g.shp1}, {"shp2", g.shp2},
        {"shp16", g.shp16}, {"shp3", g.shp3}, {"shp4", g.shp4}, {"shp5", g.shp5},
    };
    for (const auto &[squareName, square] : squares)
        if (name == QLatin1String(squareName))
            return square;
    qFatal("unknown square");
}

void SendMouse(QWidget *target, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The global position is derived from the chart, so handlers that read either coordinate
    // agree. sendEvent delivers synchronously, so the handler has already run when the call
    // returns.
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void MoveMouse(TChart *chart, QPointF pos)
{
    // A move with no button held is a hover, which updates the read-out rather than dragging a
    // zoom.
    SendMouse(chart, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}

// These are the drawing orders at start-up as DrawingOrderNames lists them. Each expected row for
// a legend click is derived from them.
const QStringList UpperOrder{"lnsrsDP", "gntsrs3", "lnsrsTout", "lnsrsToverheat", "lnsrsTplate"};
const QStringList LowerOrder{"lnsrsU", "gntsrs2", "lnsrsTNperiodX10", "lnsrsVust", "lnsrsVcalc", "lnsrsUplug"};
} // namespace

class TestViewsGraph : public QObject {
    Q_OBJECT

private:
    // A new THarness is built in init and destroyed in cleanup, around every test function.
    std::unique_ptr<THarness> Harness;

    // Ten points of one series at ticks 0..9, all at value, laid out; returns the chart.
    TChart *PlotFlat(TSeries series, double value)
    {
        // Ticks 0 to 9 give ten points at the same value, nine seconds apart, which draws a flat
        // line.
        for (int tick = 0; tick < 10; ++tick)
            frmGraph->AddPoint(series, X(tick), value);
        TChart *chart = frmGraph->ChartOf(series);
        // The replot lays out the axes, so coordsToPixels returns real pixel positions afterwards.
        chart->replot();
        return chart;
    }

private slots:
    void initTestCase()
    {
        // The read-out texts below expect "," as the thousands separator and "." as the decimal
        // point. readoutUsesLocaleSeparators sets this locale back after switching away from it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void init()
    {
        Harness = std::make_unique<THarness>();
        // The charts need a real size for pixel positions.
        frmGraph->resize(1200, 432);
        // Showing the window and activating its layout gives the charts their final size before
        // any pixel position is computed.
        frmGraph->show();
        frmGraph->layout()->activate();
    }

    void cleanup()
    {
        Harness.reset();
    }

    void initialDrawingOrder()
    {
        QCOMPARE(frmGraph->chtHiTemp->DrawingOrderNames(), UpperOrder);
        QCOMPARE(frmGraph->chtLoTemp->DrawingOrderNames(), LowerOrder);
    }

    // Every caption a model can set is shown whole, inside its legend panel.
    void legendCaptionsAreShownWhole_data()
    {
        QTest::addColumn<QString>("liquid");
        // An empty string keeps the caption the form starts with.
        QTest::newRow("as designed") << QString();
        QTest::newRow("air heaters") << QStringLiteral("T air(ext. sensor) (°C)");
        QTest::newRow("a longer one") << QStringLiteral("T liquid at the heat exchanger outlet (°C)");
    }
    void legendCaptionsAreShownWhole()
    {
        QFETCH(QString, liquid);
        if (!liquid.isEmpty())
            frmGraph->SetLiquidCaption(liquid);
        frmGraph->layout()->activate();
        for (QLabel *caption : {frmGraph->lbl6, frmGraph->lbl7, frmGraph->lbl8, frmGraph->lbl1, frmGraph->lbl2,
                                frmGraph->lbl17, frmGraph->lbl3, frmGraph->lbl4, frmGraph->lbl5}) {
            // Each label must be at least as wide as its text in its own font, and it must end
            // inside its panel.
            QVERIFY2(caption->width() >= caption->fontMetrics().horizontalAdvance(caption->text()),
                     qPrintable(caption->text()));
            QVERIFY2(caption->geometry().right() < caption->parentWidget()->width(), qPrintable(caption->text()));
        }
        QCOMPARE(frmGraph->pnlLegendT1->width(), frmGraph->pnlLegendT2->width());
    }

    void legendClickMovesSeriesLater_data()
    {
        QTest::addColumn<QString>("square");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("upper");
        QTest::addColumn<QStringList>("lower");
        // One click moves a series one place later in its chart's order; a series already last
        // stays where it is. For example, shp6 moves lnsrsDP from first to second, and a second
        // click moves it past lnsrsTout as well.
        QTest::newRow("last series stays") << "shp1" << 1 << UpperOrder << LowerOrder;
        QTest::newRow("last of the lower chart stays") << "shp16" << 3 << UpperOrder << LowerOrder;
        QTest::newRow("first one place") << "shp6" << 1
                                         << QStringList{"gntsrs3", "lnsrsDP", "lnsrsTout", "lnsrsToverheat", "lnsrsTplate"} << LowerOrder;
        QTest::newRow("twice two places") << "shp6" << 2
                                          << QStringList{"gntsrs3", "lnsrsTout", "lnsrsDP", "lnsrsToverheat", "lnsrsTplate"} << LowerOrder;
        // shp7 moves lnsrsTout from third to last in two clicks, and the other three clicks change
        // nothing.
        QTest::newRow("to the end and no further") << "shp7" << 5
                                                   << QStringList{"lnsrsDP", "gntsrs3", "lnsrsToverheat", "lnsrsTplate", "lnsrsTout"} << LowerOrder;
        QTest::newRow("lower chart") << "shp5" << 1 << UpperOrder
                                     << QStringList{"lnsrsU", "gntsrs2", "lnsrsTNperiodX10", "lnsrsVust", "lnsrsUplug", "lnsrsVcalc"};
        // Two clicks on shp2 move lnsrsU past the band gntsrs2 and then past lnsrsTNperiodX10.
        QTest::newRow("voltage past the band") << "shp2" << 2 << UpperOrder
                                               << QStringList{"gntsrs2", "lnsrsTNperiodX10", "lnsrsU", "lnsrsVust", "lnsrsVcalc", "lnsrsUplug"};
    }

    void legendClickMovesSeriesLater()
    {
        QFETCH(QString, square);
        QFETCH(int, clicks);
        QFETCH(QStringList, upper);
        QFETCH(QStringList, lower);
        for (int i = 0; i < clicks; ++i)
            QTest::mousePress(Square(square), Qt::LeftButton);
        QCOMPARE(frmGraph->chtHiTemp->DrawingOrderNames(), upper);
        QCOMPARE(frmGraph->chtLoTemp->DrawingOrderNames(), lower);
    }

    void readoutText_data()
    {
        QTest::addColumn<TSeries>("series");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // TNperiodX10 holds ten times the shown value, so 55 reads "5.5" and 12345 reads "1234.5"
        // without grouping. Other series show up to three decimals with grouping, so 1234.5678
        // reads "1,234.568" and 55 on Tplate stays "55".
        QTest::newRow("FP frequency 55") << TSeries::TNperiodX10 << 55.0 << "5.5";
        QTest::newRow("FP frequency 123") << TSeries::TNperiodX10 << 123.0 << "12.3";
        QTest::newRow("FP frequency 12345 has no separator") << TSeries::TNperiodX10 << 12345.0 << "1234.5";
        QTest::newRow("voltage 12.5") << TSeries::U << 12.5 << "12.5";
        QTest::newRow("whole number") << TSeries::Vust << 7.0 << "7";
        QTest::newRow("three decimals, thousands") << TSeries::DP << 1234.5678 << "1,234.568";
        QTest::newRow("negative") << TSeries::Tout << -12.25 << "-12.25";
        QTest::newRow("upper chart series holding 55") << TSeries::Tplate << 55.0 << "55";
    }

    void readoutText()
    {
        QFETCH(TSeries, series);
        QFETCH(double, value);
        QFETCH(QString, text);
        TChart *chart = PlotFlat(series, value);
        TLineSeries *graph = frmGraph->Graph(series);
        const QPointF point = graph->coordsToPixels(X(5), value);
        // The mouse is one pixel off the point and still hits it. The read-out position is that
        // mouse position rounded to whole pixels.
        MoveMouse(chart, point + QPointF(1, 1));
        QCOMPARE(chart->Readout().size(), 1);
        QCOMPARE(chart->Readout().first().Text, text);
        // Each read-out entry takes its colour from the pen of its series.
        QCOMPARE(chart->Readout().first().Color, graph->pen().color());
        QCOMPARE(chart->ReadoutPosition(), (point + QPointF(1, 1)).toPoint());
    }

    void readoutUsesLocaleSeparators()
    {
        // The locale is restored before the comparisons, because a failing QCOMPARE returns at
        // once and would otherwise leave German in place for later tests.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString grouped = ReadoutNumber(1234.5);
        const QString tenths = ShortestText(5.5);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(grouped, QStringLiteral("1.234,5"));
        QCOMPARE(tenths, QStringLiteral("5,5"));
    }

    void readoutAwayFromPointsIsEmpty()
    {
        TChart *chart = PlotFlat(TSeries::U, 12.5);
        const QPointF point = frmGraph->lnsrsU->coordsToPixels(X(5), 12.5);
        MoveMouse(chart, point);
        QCOMPARE(chart->Readout().size(), 1);
        // Thirty pixels below a flat line is outside the hit distance, so nothing is read out.
        MoveMouse(chart, point + QPointF(0, 30));
        QVERIFY(chart->Readout().isEmpty());
    }

    // Each series with a point under the mouse adds its text, in drawing order; the legend click
    // changes that order.
    void readoutFollowsDrawingOrder()
    {
        // Both series sit at 40, so one pixel hits both of them.
        for (int tick = 0; tick < 10; ++tick) {
            frmGraph->AddPoint(TSeries::Tout, X(tick), 40);
            frmGraph->AddPoint(TSeries::DP, X(tick), 40);
        }
        TChart *chart = frmGraph->chtHiTemp;
        chart->replot();
        const QPointF point = frmGraph->lnsrsDP->coordsToPixels(X(3), 40);
        MoveMouse(chart, point);
        QCOMPARE(chart->Readout().size(), 2);
        QCOMPARE(chart->Readout().at(0).Color, QColor(0xFF0000));
        QCOMPARE(chart->Readout().at(1).Color, QColor(0x800080));
        // Two clicks on shp6 move lnsrsDP past lnsrsTout, so the two read-out entries swap places.
        QTest::mousePress(frmGraph->shp6, Qt::LeftButton);
        QTest::mousePress(frmGraph->shp6, Qt::LeftButton);
        chart->replot();
        MoveMouse(chart, point);
        QCOMPARE(chart->Readout().at(0).Color, QColor(0x800080));
        QCOMPARE(chart->Readout().at(1).Color, QColor(0xFF0000));
    }

    // Between points far apart the read-out takes the point nearest in time, wherever the mouse is
    // on the line joining them, and tells that point's time.
    void readoutSnapsToNearestPointInTime_data()
    {
        QTest::addColumn<double>("between");
        QTest::addColumn<int>("tick");
        // The mouse sits on the line from tick 3 to tick 4 at the given fraction. At 0.3 tick 3 is
        // nearer and reads 30 at "00:00:03"; at 0.7 tick 4 is nearer and reads 40 at "00:00:04".
        QTest::newRow("on a point") << 0.0 << 3;
        QTest::newRow("a third of the way on") << 0.3 << 3;
        QTest::newRow("two thirds of the way on") << 0.7 << 4;
        QTest::newRow("just before the next") << 0.95 << 4;
    }
    void readoutSnapsToNearestPointInTime()
    {
        QFETCH(double, between);
        QFETCH(int, tick);
        for (int t = 0; t < 10; ++t)
            frmGraph->AddPoint(TSeries::Tplate, X(t), 10 * t);
        TChart *chart = frmGraph->chtHiTemp;
        chart->replot();
        // The values rise by 10 per tick, so this position lies on the drawn segment between ticks
        // 3 and 4.
        const QPointF pos = frmGraph->lnsrsTplate->coordsToPixels((3 + between) / 86400, 10 * (3 + between));
        // This guard requires tick 4 to lie more than 10 px to the right, so the snap is not just
        // an effect of pixel rounding. The 0.95 row is exempt, since it lies close to tick 4 by
        // design.
        QVERIFY(frmGraph->lnsrsTplate->coordsToPixels(X(4), 40).x() - pos.x() > 10 || between > 0.9);
        MoveMouse(chart, pos);
        QCOMPARE(chart->Readout().size(), 1);
        QCOMPARE(chart->Readout().first().Text, QString::number(10 * tick));
        QCOMPARE(chart->ReadoutTime(), QStringLiteral("00:00:0%1").arg(tick));
    }

    // In a day's run each pixel column holds many points: over the line the read-out shows the point
    // at the mouse's time, a short way above or below the line nothing.
    void readoutInADenseRun_data()
    {
        QTest::addColumn<int>("tick");
        QTest::addColumn<double>("above");
        QTest::addColumn<bool>("shown");
        QTest::newRow("noon, on the line") << 43200 << 0.0 << true;
        QTest::newRow("late, on the line") << 80000 << 0.0 << true;
        QTest::newRow("noon, well above the line") << 43200 << 25.0 << false;
    }
    void readoutInADenseRun()
    {
        QFETCH(int, tick);
        QFETCH(double, above);
        QFETCH(bool, shown);
        // A slow sine plus a 0.01 step from t % 3 makes neighbouring points differ, so a read-out
        // taken from the wrong second shows.
        const auto value = [](int t) { return 12 + 2 * std::sin(t / 3000.0) + (t % 3) * 0.01; };
        // One point per second for a whole day. On a plot 1000 px wide each pixel column would
        // hold about 86 points.
        for (int t = 0; t < 86400; ++t)
            frmGraph->AddPoint(TSeries::U, X(t), value(t));
        TChart *chart = frmGraph->chtLoTemp;
        chart->replot();
        const QPointF point = frmGraph->lnsrsU->coordsToPixels(X(tick), value(tick));
        // Subtracting moves the mouse upward; 25 px up leaves the line.
        MoveMouse(chart, point - QPointF(0, above));
        QCOMPARE(chart->Readout().size(), shown ? 1 : 0);
        if (!shown)
            return;
        // The mouse's pixel spans a few seconds: the time read is the nearest point's to the pixel.
        const int index = chart->HitTest(frmGraph->lnsrsU, chart->ReadoutPosition());
        QVERIFY(index >= 0);
        // Keys are in days; multiplying by 86400 and adding 0.5 rounds to the nearest whole
        // second.
        const int shownTick = int(frmGraph->lnsrsU->Points().KeyAt(index) * 86400 + 0.5);
        // The tolerance is one pixel column expressed in seconds, computed with integer division.
        QVERIFY2(qAbs(shownTick - tick) <= 86400 / chart->axisRect()->width(), qPrintable(QString::number(shownTick)));
        QCOMPARE(chart->ReadoutTime(), TTimeTicker::FullLabel(X(shownTick)));
        QCOMPARE(chart->Readout().first().Text, ReadoutNumber(value(shownTick)));
    }

    // Over the stage band the read-out names the stage, as the key above the charts does.
    void bandReadoutNamesTheStage_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("name");
        QTest::newRow("pause") << StageColor::Pause << "Pause";
        QTest::newRow("preparing") << StageColor::Preparing << "Preparing to launch";
        QTest::newRow("ignition") << StageColor::Ignition << "Ignition";
        QTest::newRow("burning") << StageColor::Burning << "Burning";
        QTest::newRow("switching off") << StageColor::SwitchingOff << "Switching off";
    }
    void bandReadoutNamesTheStage()
    {
        QFETCH(QColor, color);
        QFETCH(QString, name);
        for (int tick = 1; tick <= 20; ++tick) {
            // Every bar runs from its stage's start to the current tick, so ticks 1 to 20 grow one
            // pause bar up to X(20). The second stage then starts at X(20) in the row's colour.
            frmGraph->AddBandBar(TBand::Lower, 0, X(tick), StageColor::Pause);
            frmGraph->AddPoint(TSeries::U, X(tick), 20);
        }
        for (int tick = 21; tick <= 40; ++tick) {
            frmGraph->AddBandBar(TBand::Lower, X(20), X(tick), color);
            frmGraph->AddPoint(TSeries::U, X(tick), 20);
        }
        TChart *chart = frmGraph->chtLoTemp;
        chart->replot();
        // At height 1 on the band, tick 30 falls in the second stage and tick 10 in the pause.
        MoveMouse(chart, frmGraph->gntsrs2->coordsToPixels(X(30), 1));
        QCOMPARE(chart->Readout().size(), 1);
        QCOMPARE(chart->Readout().first().Text, name);
        MoveMouse(chart, frmGraph->gntsrs2->coordsToPixels(X(10), 1));
        QCOMPARE(chart->Readout().first().Text, QStringLiteral("Pause"));
    }

    // The read-out's own buffer is kept while the mouse is over the chart and dropped when it
    // leaves, with the read-out.
    void readoutBufferOnlyWhileMouseOver()
    {
        TChart *chart = PlotFlat(TSeries::U, 12.5);
        MoveMouse(chart, frmGraph->lnsrsU->coordsToPixels(X(5), 12.5));
        QVERIFY(chart->ReadoutBuffered());
        QCOMPARE(chart->Readout().size(), 1);
        // No real cursor exists in the test, so the Leave event is sent by hand.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(chart, &leave);
        chart->replot();
        QVERIFY(!chart->ReadoutBuffered());
        QVERIFY(chart->Readout().isEmpty());
        // Hovering again rebuilds both the buffer and the read-out.
        MoveMouse(chart, frmGraph->lnsrsU->coordsToPixels(X(6), 12.5));
        QVERIFY(chart->ReadoutBuffered());
        QCOMPARE(chart->Readout().size(), 1);
    }

    // A redraw of the chart wipes the read-out, as the next presentation tick does.
    void redrawWipesReadout()
    {
        TChart *chart = PlotFlat(TSeries::U, 12.5);
        MoveMouse(chart, frmGraph->lnsrsU->coordsToPixels(X(5), 12.5));
        QCOMPARE(chart->Readout().size(), 1);
        // A new point and a replot stand for the next presentation tick.
        frmGraph->AddPoint(TSeries::U, X(10), 12.5);
        chart->replot();
        QVERIFY(chart->Readout().isEmpty());
    }

    void timeLabel_data()
    {
        QTest::addColumn<int>("tick");
        QTest::addColumn<QString>("label");
        // Label shows only minutes and seconds within the hour. So 3675 s, which is 1 h 1 min 15
        // s, reads "01:15", and 86399 s reads "59:59".
        QTest::newRow("start") << 0 << "00:00";
        QTest::newRow("tick 75") << 75 << "01:15";
        QTest::newRow("last second of an hour") << 3599 << "59:59";
        QTest::newRow("minutes within the hour") << 3675 << "01:15";
        QTest::newRow("a day less a second") << 86399 << "59:59";
    }

    void timeLabel()
    {
        QFETCH(int, tick);
        QFETCH(QString, label);
        QCOMPARE(TTimeTicker::Label(tick / 86400.0), label);
    }

    void fullTimeLabel_data()
    {
        QTest::addColumn<int>("tick");
        QTest::addColumn<QString>("label");
        // FullLabel lets hours run past 24: 90075 s is 25 h 1 min 15 s, and 604799 s is 167 h 59
        // min 59 s.
        QTest::newRow("start") << 0 << "00:00:00";
        QTest::newRow("tick 75") << 75 << "00:01:15";
        QTest::newRow("past a day") << 90075 << "25:01:15";
        QTest::newRow("a week less a second") << 604799 << "167:59:59";
    }
    void fullTimeLabel()
    {
        QFETCH(int, tick);
        QFETCH(QString, label);
        QCOMPARE(TTimeTicker::FullLabel(tick / 86400.0), label);
    }

    // The bottom axes of both charts label their ticks with minutes and seconds.
    void timeAxisLabels()
    {
        for (int tick = 0; tick <= 75; ++tick) {
            frmGraph->AddPoint(TSeries::Tplate, X(tick), 20 + tick);
            // Points on both charts over 75 s give both time axes a tick at 01:15.
            frmGraph->AddPoint(TSeries::U, X(tick), 12);
        }
        frmGraph->ReplotNow();
        for (TChart *chart : {frmGraph->chtHiTemp, frmGraph->chtLoTemp}) {
            const QVector<QString> labels = chart->xAxis->tickVectorLabels();
            QVERIFY2(labels.contains(QStringLiteral("01:15")), qPrintable(QStringList(labels.begin(), labels.end()).join(" ")));
            QVERIFY(labels.contains(QStringLiteral("00:00")));
            // Every label must be exactly two digits, a colon and two digits.
            for (const QString &label : labels)
                QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d$").match(label).hasMatch(), qPrintable(label));
        }
    }

    // One bar per tick from the stage's start: the band keeps one bar per stage and colour.
    void bandMergesRepeatedBars()
    {
        // Thirty calls all starting at 0 in one colour must leave one bar, whose end is the latest
        // tick.
        for (int tick = 1; tick <= 30; ++tick)
            frmGraph->AddBandBar(TBand::Upper, 0, X(tick), StageColor::Pause);
        for (int tick = 31; tick <= 60; ++tick)
            frmGraph->AddBandBar(TBand::Upper, X(30), X(tick), StageColor::Preparing);
        const QVector<TBandSeries::TBar> &bars = frmGraph->gntsrs3->Bars();
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars[0].Color, StageColor::Pause);
        QCOMPARE(bars[0].End, X(30));
        QCOMPARE(bars[1].Start, X(30));
        QCOMPARE(bars[1].End, X(60));
        // Band bars sit at height 1.0.
        QCOMPARE(bars[1].Y, 1.0);
        // Same start in another colour is a bar of its own, drawn over the earlier one.
        frmGraph->AddBandBar(TBand::Upper, X(30), X(61), StageColor::Ignition);
        QCOMPARE(bars.size(), 3);
        QCOMPARE(bars[2].Color, StageColor::Ignition);
        // Bars for the upper band go to gntsrs3 only; the lower band gntsrs2 stays empty.
        QVERIFY(frmGraph->gntsrs2->Bars().isEmpty());
    }

    void clearEmptiesEverySeries()
    {
        // One point is added to each series from value 0 through Uplug.
        for (int i = 0; i <= int(TSeries::Uplug); ++i)
            frmGraph->AddPoint(TSeries(i), 0, 1);
        frmGraph->AddBandBar(TBand::Upper, 0, X(1), StageColor::Burning);
        frmGraph->AddBandBar(TBand::Lower, 0, X(1), StageColor::Burning);
        frmGraph->ClearCharts();
        for (int i = 0; i <= int(TSeries::Uplug); ++i)
            QCOMPARE(frmGraph->Graph(TSeries(i))->Points().Count(), 0);
        QVERIFY(frmGraph->gntsrs3->Bars().isEmpty());
        QVERIFY(frmGraph->gntsrs2->Bars().isEmpty());
    }

    void zoomAndCancel()
    {
        for (int tick = 0; tick <= 100; ++tick)
            frmGraph->AddPoint(TSeries::Tplate, X(tick), tick);
        TChart *chart = frmGraph->chtHiTemp;
        chart->replot();
        // Unzoomed, the x range ends at the last point, X(100).
        QCOMPARE(chart->xAxis->range().upper, X(100));

        const QRect plot = chart->axisRect()->rect();
        // The drag runs from a quarter to half of the plot's width, over almost its whole height,
        // with a move in between, so the zoom covers about ticks 25 to 50.
        const QPointF from = plot.topLeft() + QPointF(plot.width() * 0.25, 5);
        const QPointF to = plot.topLeft() + QPointF(plot.width() * 0.5, plot.height() - 5);
        SendMouse(chart, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        SendMouse(chart, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        SendMouse(chart, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        SendMouse(chart, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QVERIFY(chart->Zoomed());
        const QCPRange zoomed = chart->xAxis->range();
        QVERIFY(zoomed.upper < X(60) && zoomed.lower > X(20));

        // New points leave a zoomed chart where the user put it.
        frmGraph->AddPoint(TSeries::Tplate, X(200), 5);
        chart->replot();
        QCOMPARE(chart->xAxis->range(), zoomed);

        // btn1 cancels the zoom. The next replot fits the range to all the data again, from 0 to
        // X(200), and the lower chart was never zoomed.
        frmGraph->btn1->click();
        chart->replot();
        QVERIFY(!chart->Zoomed());
        QCOMPARE(chart->xAxis->range().upper, X(200));
        QCOMPARE(chart->xAxis->range().lower, 0.0);
        QVERIFY(!frmGraph->chtLoTemp->Zoomed());
    }

    // The lower chart keeps 3 % of its height free above and below the data.
    void lowerChartValueMargin()
    {
        frmGraph->AddPoint(TSeries::U, 0, 10);
        frmGraph->AddPoint(TSeries::U, X(1), 104);
        frmGraph->ReplotNow();
        const QCPRange range = frmGraph->chtLoTemp->yAxis->range();
        // With data from 10 to 104, which spans 94, a 3 % margin at each end makes the range 94 /
        // 0.94 = 100 wide, running from 7 to 107.
        QVERIFY(qAbs((10 - range.lower) / range.size() - 0.03) < 1e-9);
        QVERIFY(qAbs((range.upper - 104) / range.size() - 0.03) < 1e-9);
    }

    void placedBesideControlPanel()
    {
        frmMain->resize(1400, 900);
        frmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmMain));
        QWidget *graphs = frmGraph->parentWidget();
        const QRect panel = frmControl->parentWidget()->geometry();
        // Beside current data, a little lower than the panel's top, to 10 px short of the work area's edge.
        auto expected = [&] {
            // The left edge is one past the current-data window's right edge plus WindowGap, and
            // the top is GraphsDrop below the panel's top. The width reaches WindowGap short of
            // the viewport's edge, and the height is left unchanged.
            const int left = frmViewData->parentWidget()->geometry().right() + 1 + WindowGap;
            return QRect(left, panel.top() + GraphsDrop, frmMain->Area->viewport()->width() - WindowGap - left,
                         graphs->height());
        };
        frmMain->PlaceGraphs();
        QCOMPARE(graphs->geometry(), expected());
        // Moved away by the user, it comes back when shown again.
        graphs->move(300, 300);
        // Hiding and showing the window again puts it back in place, which undoes the user's move.
        graphs->hide();
        graphs->show();
        QCOMPARE(graphs->geometry(), expected());
        // The main window's width sets the width.
        frmMain->resize(1300, 900);
        // After the main window is resized, the width follows the new viewport width.
        QCOMPARE(graphs->geometry(), expected());
        // The placed window never overlaps the current-data window.
        QVERIFY(!graphs->geometry().intersects(frmViewData->parentWidget()->geometry()));
    }
};

QTEST_MAIN(TestViewsGraph)
#include "tst_views_graph.moc"
