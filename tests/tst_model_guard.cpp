// The warning that the chosen model does not fit the heater on the line, on the virtual clock: every
// simulated heater with every model chosen (the 7 x 7 matrix), and every heater with its own model
// through its stages and under every failure mode of its simulator, where it must never warn.
#include "support/Harness.h"
#include "app/Globals.h"
#include "app/StatusBar.h"
#include "app/fMain.h"
#include "product/Product.h"
#include "sim/Simulators.h"
#include "sim/current/CurrentHeaterSim.h"
#include <QtTest>
#include <memory>

namespace {

const QString WarningStart = QStringLiteral("The heater's answers do not fit ");

// What the technician sees when a model is chosen for a heater.
enum class TOutcome {
    Fits,          // the right model: identified, no warning
    Warns,         // identified, then warned within 5 s
    NotIdentified, // the heater cannot answer what the chosen model asks: nothing to guard
    Alike,         // identified, and nothing on the wire tells the two apart
    WarnsAndLost,  // identified, warned, then lost: a request the model needs goes unanswered
};

const QStringList &AllModels()
{
    static const QStringList models = {QStringLiteral("Hydrel-7S"),
                                       QStringLiteral("Zephal-33 [new rev.]"),
                                       QStringLiteral("Zephal-1"),
                                       QStringLiteral("Corva-mini"),
                                       QStringLiteral("Zephal-3/-33/-6 [old rev.]"),
                                       QStringLiteral("Corva"),
                                       QStringLiteral("Hydrel-7")};
    return models;
}

// The pairs that get as far as an identification. The current family's heaters at 2400 bit/s
// (Hydrel-7S, Zephal-33 [new rev.]) answer each other's handler in the same frames; the two heaters
// of the old command-queue line share their codes. Every other pair differs in line speed (9600,
// 19200 after a wake-up, 1200) or in frame format, and the heater answers nothing.
TOutcome Expected(const QString &heater, const QString &chosen)
{
    if (heater == chosen)
        return TOutcome::Fits;
    const QStringList current2400 = {QStringLiteral("Hydrel-7S"), QStringLiteral("Zephal-33 [new rev.]")};
    if (current2400.contains(heater) && current2400.contains(chosen))
        return TOutcome::Warns;
    // The pre-heater's handler asks a subset of what the old-revision air heater answers, in the
    // same four-byte form, with values a pre-heater could give too.
    if (heater == QLatin1String("Zephal-3/-33/-6 [old rev.]") && chosen == QLatin1String("Corva"))
        return TOutcome::Alike;
    // The air heater's handler asks the fuel-pump frequency, which a pre-heater never answers: its
    // queue waits for the answer until the watchdog declares the connection lost, again after every
    // identification. The silence that met the request names the misfit before the loss does.
    if (heater == QLatin1String("Corva") && chosen == QLatin1String("Zephal-3/-33/-6 [old rev.]"))
        return TOutcome::WarnsAndLost;
    return TOutcome::NotIdentified;
}

const char *OutcomeName(TOutcome outcome)
{
    switch (outcome) {
    case TOutcome::Fits: return "fits";
    case TOutcome::Warns: return "warns";
    case TOutcome::NotIdentified: return "not identified";
    case TOutcome::Alike: return "alike";
    case TOutcome::WarnsAndLost: return "warns and is lost";
    }
    return "";
}

} // namespace

Q_DECLARE_METATYPE(TOutcome)

class TestModelGuard : public QObject {
    Q_OBJECT

    std::unique_ptr<THarness> H;
    std::unique_ptr<THeaterSimulator> Sim;

    QStringList Warnings() const { return H->LogLines().filter(WarningStart); }

    void Connect(const QString &heater, const QString &mode = QStringLiteral("none"))
    {
        Sim = CreateSimulator(heater);
        QVERIFY(Sim);
        QVERIFY(Sim->SetFailureMode(mode));
        H->Connect(Sim.get());
    }

private slots:
    void init() { H = std::make_unique<THarness>(); }

    void cleanup()
    {
        H->Connect(nullptr);
        Sim.reset();
        H.reset();
    }

    void matrix_data()
    {
        QTest::addColumn<QString>("heater");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<TOutcome>("outcome");
        for (const QString &heater : AllModels())
            for (const QString &chosen : AllModels())
                QTest::addRow("%s on %s: %s", qPrintable(chosen), qPrintable(heater), OutcomeName(Expected(heater, chosen)))
                    << heater << chosen << Expected(heater, chosen);
    }
    void matrix()
    {
        QFETCH(QString, heater);
        QFETCH(QString, chosen);
        QFETCH(TOutcome, outcome);
        Connect(heater);
        H->Choose(chosen);
        QVERIFY(CurrentProduct);
        const bool identified = H->Clock.AdvanceUntil([] { return CurrentProduct->Identified; }, 20000, 10);
        QCOMPARE(identified, outcome != TOutcome::NotIdentified);
        const qint64 identifiedAt = H->Clock.Now();
        // The old air handler first asks the fuel pump at the end of its first poll cycle, 5.2 s after
        // the identification; the warning follows that request's silence within a second.
        const int warnWithinMs = outcome == TOutcome::WarnsAndLost ? 6500 : 5000;
        const bool warned = H->Clock.AdvanceUntil([this] { return !Warnings().isEmpty(); }, warnWithinMs, 10);
        const bool warns = outcome == TOutcome::Warns || outcome == TOutcome::WarnsAndLost;
        QCOMPARE(warned, warns);
        if (warned) {
            qInfo("%s on %s: warned %lld ms after the identification: %s", qPrintable(chosen), qPrintable(heater),
                  H->Clock.Now() - identifiedAt, qPrintable(Warnings().first()));
            const QString text = Warnings().first().mid(Warnings().first().indexOf(WarningStart));
            QVERIFY(text.startsWith(WarningStart + chosen + QStringLiteral(" (")));
            QVERIFY(text.endsWith(QStringLiteral("). Check the model, or use Detect model.")));
            QCOMPARE(frmMain->Status->MisfitText(), text);
        }
        if (identified) {
            const bool lost = H->Clock.AdvanceUntil([] { return !CurrentProduct->Identified; }, 20000, 10);
            QCOMPARE(lost, outcome == TOutcome::WarnsAndLost);
        }
        // Once: more time on a line that stays connected, or a heater found again after every loss,
        // adds no second warning to the log, and the status bar keeps the one given.
        const QString shown = frmMain->Status->MisfitText();
        H->Clock.AdvanceBy(40000);
        QCOMPARE(Warnings().size(), warns ? 1 : 0);
        QCOMPARE(frmMain->Status->MisfitText(), shown);
    }

    // The issue as a technician met it: a Hydrel-7S, and Zephal-33 [new rev.] chosen by mistake.
    void wrongAirHeaterNamesWhatDoesNotFit()
    {
        Connect(QStringLiteral("Hydrel-7S"));
        H->Choose(QStringLiteral("Zephal-33 [new rev.]"));
        QVERIFY(H->Clock.AdvanceUntil([this] { return !Warnings().isEmpty(); }, 25000, 10));
        const QString warning = Warnings().first();
        for (const char *fact : {"supply 0 V", "flame indicator -14"})
            QVERIFY2(warning.contains(QLatin1String(fact)), qPrintable(warning));
        QVERIFY2(!warning.contains(QLatin1String("bytes")), qPrintable(warning));
    }

    // A heater chooses how long its answers are. Shorter than the highest offset the model reads (what
    // is left out reads as zero and is not judged), just reaching it, or longer: the right model never
    // warns, through a whole run, and reads every value the answer carries.
    void anyPayloadLengthFits_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("highestOffset");
        QTest::addColumn<int>("payload");
        const std::pair<const char *, int> models[] = {
            {"Hydrel-7S", 41}, {"Zephal-33 [new rev.]", 56}, {"Zephal-1", 54}, {"Corva-mini", 54}};
        for (const auto &[model, highest] : models) {
            const int reaching = highest - 4; // the payload starts at frame offset 5
            const std::pair<const char *, int> lengths[] = {
                {"7 bytes, the stage and mode only", 7},
                {"20 bytes, no temperatures nor supply", 20},
                {"one byte short of the highest offset", reaching - 1},
                {"up to the highest offset", reaching},
                {"60 bytes", 60},
                {"251 bytes, the longest a frame carries", 251}};
            for (const auto &[name, length] : lengths)
                QTest::addRow("%s, %s", model, name) << QString::fromLatin1(model) << highest << length;
        }
    }
    void anyPayloadLengthFits()
    {
        QFETCH(QString, model);
        QFETCH(int, highestOffset);
        QFETCH(int, payload);
        auto simulator = std::make_unique<TCurrentHeaterSim>(*FindCurrentVariant(model));
        simulator->SetStatusPayloadLength(payload);
        Sim = std::move(simulator);
        H->Connect(Sim.get());
        H->Choose(model);
        QVERIFY(H->Clock.AdvanceUntil([] { return CurrentProduct->Identified && CurrentProduct->StatusActive; }, 20000, 10));
        H->Clock.AdvanceBy(10000);
        // A payload that reaches the supply's field is read: the guard had values to judge.
        constexpr int PastEverySupplyField = 29; // the air heaters' supply ends at frame offset 33
        if (payload >= PastEverySupplyField || payload + 4 >= highestOffset)
            QVERIFY2(CurrentProduct->Voltage > 10, qPrintable(QString::number(CurrentProduct->Voltage)));
        Sim->StartByItself();
        H->Clock.AdvanceBy(120000);
        QVERIFY(CurrentProduct->Stage > 0);
        Sim->StopByItself();
        H->Clock.AdvanceBy(90000);
        QVERIFY2(Warnings().isEmpty(), qPrintable(Warnings().join(QLatin1Char('\n'))));
        QVERIFY(frmMain->Status->MisfitText().isEmpty());
    }

    // The right model never warns: through a whole run (every stage, and back at rest) and under
    // every failure mode of its simulator, including a restart that makes the handler find it again.
    void rightModelNeverWarns_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("mode");
        for (const QString &model : AllModels()) {
            const std::unique_ptr<THeaterSimulator> simulator = CreateSimulator(model);
            for (const QString &mode : simulator->FailureModes())
                QTest::addRow("%s / %s", qPrintable(model), qPrintable(mode)) << model << mode;
        }
    }
    void rightModelNeverWarns()
    {
        QFETCH(QString, model);
        QFETCH(QString, mode);
        Connect(model, mode);
        H->Choose(model);
        H->Clock.AdvanceBy(20000);
        Sim->StartByItself();
        H->Clock.AdvanceBy(120000);
        Sim->StopByItself();
        H->Clock.AdvanceBy(90000);
        QVERIFY2(Warnings().isEmpty(), qPrintable(Warnings().join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestModelGuard)
#include "tst_model_guard.moc"
