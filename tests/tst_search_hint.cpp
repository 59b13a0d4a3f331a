// A search that hears nothing says what to try: after 30 s without an answer the status bar points to
// the adapter and to Detect model, without a box, and "Connection lost." is logged only for a
// connection that was made. On the virtual clock, for every model.
#include "support/Harness.h"
#include "app/Globals.h"
#include "app/StatusBar.h"
#include "app/fMain.h"
#include "product/Product.h"
#include "sim/Simulators.h"
#include <QtTest>
#include <memory>

namespace {
const QString Searching = QStringLiteral("Searching for the heater...");
const QString Hint = QStringLiteral("check the adapter and its cable, or use Detect model.");

const QStringList &AllModels()
{
    static const QStringList models = {QStringLiteral("Hydrel-7S"), QStringLiteral("Zephal-33 [new rev.]"),
                                       QStringLiteral("Zephal-1"), QStringLiteral("Corva-mini"),
                                       QStringLiteral("Zephal-3/-33/-6 [old rev.]"), QStringLiteral("Corva"),
                                       QStringLiteral("Hydrel-7")};
    return models;
}
} // namespace

class TestSearchHint : public QObject {
    Q_OBJECT

    std::unique_ptr<THarness> H;
    std::unique_ptr<THeaterSimulator> Sim;

    QString State() const { return frmMain->Status->StateText(); }
    int LostLines() const { return H->LogLines().filter(QStringLiteral("Connection lost.")).size(); }

private slots:
    void init() { H = std::make_unique<THarness>(); }
    void cleanup()
    {
        H->Connect(nullptr);
        Sim.reset();
        H.reset();
    }

    // Nobody on the line, or a heater of another family that cannot answer the chosen model: plain
    // searching for 30 s, then the hint; never a loss, never a box.
    void silentSearchPointsToAdapterAndDetect_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("heater");
        for (const QString &model : AllModels())
            QTest::addRow("%s, nobody on the line", qPrintable(model)) << model << QString();
        QTest::newRow("Corva on a Hydrel-7") << "Corva" << "Hydrel-7";
        QTest::newRow("Zephal-1 on a Corva-mini") << "Zephal-1" << "Corva-mini";
        QTest::newRow("Hydrel-7 on a Hydrel-7S") << "Hydrel-7" << "Hydrel-7S";
    }
    void silentSearchPointsToAdapterAndDetect()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, heater);
        if (!heater.isEmpty()) {
            Sim = CreateSimulator(heater);
            QVERIFY(Sim);
        }
        H->Connect(Sim.get());
        H->Choose(chosen);
        H->Clock.AdvanceBy(25000);
        QCOMPARE(State(), Searching);
        QVERIFY(H->Clock.AdvanceUntil([this] { return State().contains(Hint); }, 10000, 10));
        QVERIFY2(State().startsWith(Searching + QStringLiteral(" No answer for 3")), qPrintable(State()));
        H->Clock.AdvanceBy(120000);
        QVERIFY(!CurrentProduct->Identified);
        QCOMPARE(LostLines(), 0);
        QVERIFY(H->Dialogs.empty());
        QVERIFY(State().contains(Hint));
    }

    // A heater that was found and then falls silent: its loss is logged once, the search that follows
    // gives the hint after its own 30 s, and the heater answering again puts an end to it.
    void lostHeaterThenHintThenFoundAgain_data()
    {
        QTest::addColumn<QString>("model");
        for (const QString &model : AllModels())
            QTest::newRow(qPrintable(model)) << model;
    }
    void lostHeaterThenHintThenFoundAgain()
    {
        QFETCH(QString, model);
        Sim = CreateSimulator(model);
        H->Connect(Sim.get());
        H->Choose(model);
        QVERIFY(H->Clock.AdvanceUntil([] { return CurrentProduct->Identified; }, 20000, 10));
        H->Clock.AdvanceBy(40000);
        QVERIFY(!State().contains(Hint));
        QVERIFY(Sim->SetFailureMode(QStringLiteral("silence")));
        QVERIFY(H->Clock.AdvanceUntil([] { return !CurrentProduct->Identified; }, 60000, 10));
        QCOMPARE(LostLines(), 1);
        QVERIFY(!State().contains(Hint));
        QVERIFY(H->Clock.AdvanceUntil([this] { return State().contains(Hint); }, 45000, 10));
        H->Clock.AdvanceBy(60000);
        QCOMPARE(LostLines(), 1);
        QVERIFY(Sim->SetFailureMode(QStringLiteral("none")));
        QVERIFY(H->Clock.AdvanceUntil([] { return CurrentProduct->Identified; }, 30000, 10));
        QVERIFY(!State().contains(Hint));
    }
};

QTEST_MAIN(TestSearchHint)
#include "tst_search_hint.moc"
