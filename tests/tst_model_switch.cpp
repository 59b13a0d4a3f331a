// Another model chosen after a run: whatever the families of the two models, the new model starts
// from a clean screen (no curve, band bar, grid value, recording figure or "Log saved to " caption of
// the previous heater), on the virtual clock against the simulators.
#include "support/Harness.h"
#include "app/Globals.h"
#include "app/StatusBar.h"
#include "app/fMain.h"
#include "product/Product.h"
#include "product/RunLogFile.h"
#include "sim/Simulators.h"
#include "views/BandSeries.h"
#include "views/LineSeries.h"
#include "views/StringGrid.h"
#include "views/fControl.h"
#include "views/fGraph.h"
#include "views/fViewData.h"
#include <QDir>
#include <QPushButton>
#include <QtTest>
#include <memory>
#include <string_view>

namespace {
constexpr TSeries AllSeries[] = {TSeries::DP,  TSeries::Tout,        TSeries::Toverheat, TSeries::Tplate, TSeries::U,
                                 TSeries::TNperiodX10, TSeries::Vust, TSeries::Vcalc,     TSeries::Uplug};

int ChartPoints()
{
    int points = 0;
    for (TSeries series : AllSeries)
        if (const TLineSeries *graph = frmGraph->Graph(series))
            points += graph->Points().Count();
    return points;
}

int BandBars()
{
    int bars = 0;
    for (TBand band : {TBand::Upper, TBand::Lower})
        if (const TBandSeries *series = frmGraph->Band(band))
            bars += int(series->Bars().size());
    return bars;
}

// The value column of the current-data grid, rows with text only.
QStringList GridValues()
{
    QStringList values;
    for (int row = 0; row < frmViewData->strngrd->rowCount(); ++row)
        if (const QString value = frmViewData->strngrd->Cells(1, row); !value.isEmpty())
            values << value;
    return values;
}
} // namespace

class TestModelSwitch : public QObject {
    Q_OBJECT

    std::unique_ptr<THarness> H;
    std::unique_ptr<THeaterSimulator> Sim;
    QStringList FilesBefore;

    QStringList RunFiles() const { return QDir(RunLogFolder()).entryList({QStringLiteral("*.csv")}, QDir::Files); }

private slots:
    void init()
    {
        H = std::make_unique<THarness>();
        FilesBefore = RunFiles();
    }
    void cleanup()
    {
        H->Connect(nullptr);
        Sim.reset();
        H.reset();
        for (const QString &name : RunFiles())
            if (!FilesBefore.contains(name))
                QFile::remove(QDir(RunLogFolder()).filePath(name));
    }

    // One model of each family before, and one of each family after (another model of the same
    // family where it has one).
    void cleanScreenAfterSwitch_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        const std::pair<const char *, const char *> families[] = {
            {"Hydrel-7S", "Zephal-33 [new rev.]"}, {"Zephal-3/-33/-6 [old rev.]", "Corva"}, {"Hydrel-7", "Hydrel-7"}};
        for (const auto &[from, sameFamily] : families)
            for (const auto &[to, unused] : families) {
                Q_UNUSED(unused);
                const char *next = std::string_view(from) == to ? sameFamily : to;
                QTest::addRow("%s then %s", from, next) << QString::fromLatin1(from) << QString::fromLatin1(next);
            }
    }
    void cleanScreenAfterSwitch()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        Sim = CreateSimulator(before);
        QVERIFY(Sim);
        H->Connect(Sim.get());
        H->Choose(before);
        QVERIFY(H->Clock.AdvanceUntil([] { return CurrentProduct && CurrentProduct->Identified; }, 20000, 10));
        // A run saved, then a second one under way: curves, bars, values, figures and the caption.
        frmControl->btnStart->click();
        QVERIFY(H->Clock.AdvanceUntil([] { return CurrentProduct->Running && CurrentProduct->RunLog().size() > 20; }, 120000, 50));
        frmControl->Button2->click();
        QVERIFY(H->Clock.AdvanceUntil([] { return !frmGraph->SavePath().isEmpty(); }, 600000, 100));
        frmControl->btnStart->click();
        QVERIFY(H->Clock.AdvanceUntil([] { return CurrentProduct->Running; }, 30000, 100));
        H->Clock.AdvanceBy(10000);
        QVERIFY(ChartPoints() > 0);
        QVERIFY(BandBars() > 0);
        QVERIFY(!GridValues().isEmpty());
        QVERIFY(!frmMain->Status->RecordingText().isEmpty());

        H->Choose(after);
        QVERIFY(CurrentProduct);
        QCOMPARE(ChartPoints(), 0);
        QCOMPARE(BandBars(), 0);
        QCOMPARE(GridValues(), QStringList());
        QCOMPARE(frmGraph->SavePath(), QString());
        QCOMPARE(frmMain->Status->RecordingText(), QString());
        // The run under way when the model changed is not lost: its file is written.
        QCOMPARE(RunFiles().size() - FilesBefore.size(), 2);
        QVERIFY(!frmMain->Status->SavedRunText().isEmpty());
    }
};

QTEST_MAIN(TestModelSwitch)
#include "tst_model_switch.moc"
