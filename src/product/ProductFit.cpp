// The guard against a wrong model: a heater of another model can answer the chosen model's requests
// (same speed, same frame format) with numbers that look plausible but mean something else. Once the
// heater has been identified and has answered its status a few times, what cannot come from this
// model (no supply voltage, a temperature no sensor shows, a request of its own left unanswered) is
// named once in the log and the status bar. How long an answer is proves nothing: a heater may send
// more than this program reads, and a reading its answer does not reach is not judged at all.
#include "product/Product.h"
#include "product/Presentation.h"
#include "product/ReadingRanges.h"
#include <utility>

namespace {
// Status answers and presentation ticks after the identification before the values are judged: a
// family that asks its values one by one, or whose heater sends them one frame each, has them all
// only after a full cycle.
constexpr int AnswersBeforeJudging = 2;
constexpr int TicksBeforeJudging = 2;

// The measured values judged, in the order the warning names them.
const QString Supply = QStringLiteral("supply");
const QString Flame = QStringLiteral("flame indicator");
const QString Plate = QStringLiteral("plate");
const QString Liquid = QStringLiteral("liquid");
const QString Overheat = QStringLiteral("overheat sensor");

QString Whole(double value)
{
    return QString::number(qRound(value));
}
} // namespace

QStringList TProduct::MisfitFacts() const
{
    QStringList facts = NotedMisfits;
    for (const QString &name : {Supply, Flame, Plate, Liquid, Overheat}) {
        const auto misfit = ValueMisfits.constFind(name);
        if (misfit != ValueMisfits.cend() && misfit->second >= MisfitTicks())
            facts << misfit->first;
    }
    return facts;
}

void TProduct::TrackValueMisfits()
{
    struct TRange {
        TReading Reading;
        QString Name;
        double Value, Lowest, Highest;
        const char *Unit;
    };
    const TRange ranges[] = {
        {TReading::Supply, Supply, Voltage, LowestSupply, HighestSupply, "V"},
        {TReading::Flame, Flame, FlameIndicator, ColdestReading, HottestFlame, "°C"},
        {TReading::Plate, Plate, TempPlate, ColdestReading, HottestSensor, "°C"},
        {TReading::Liquid, Liquid, TempLiquid, ColdestReading, HottestSensor, "°C"},
        {TReading::Overheat, Overheat, TempOverheat, ColdestReading, HottestSensor, "°C"},
    };
    for (const TRange &range : ranges) {
        const bool carried = !(UncarriedReadings & quint8(range.Reading));
        if (!carried || (range.Value >= range.Lowest && range.Value <= range.Highest)) {
            ValueMisfits.remove(range.Name);
            continue;
        }
        auto &[fact, ticks] = ValueMisfits[range.Name];
        fact = QStringLiteral("%1 %2 %3").arg(range.Name, Whole(range.Value), QString::fromUtf8(range.Unit));
        ++ticks;
    }
}

void TProduct::NoteMisfit(const QString &fact)
{
    if (!NotedMisfits.contains(fact))
        NotedMisfits << fact;
}

void TProduct::SetReadingCarried(TReading reading, bool carried)
{
    if (carried)
        UncarriedReadings &= quint8(~quint8(reading));
    else
        UncarriedReadings |= quint8(reading);
}

bool TProduct::FitWindowPassed() const
{
    return AnswersSinceIdentified >= AnswersBeforeJudging && TicksSinceIdentified >= TicksBeforeJudging + MisfitTicks();
}

void TProduct::CheckFit()
{
    if (!Identified || MisfitWarned)
        return;
    ++TicksSinceIdentified;
    if (AnswersSinceIdentified < AnswersBeforeJudging || TicksSinceIdentified < TicksBeforeJudging)
        return;
    TrackValueMisfits();
    WarnMisfit();
    if (!MisfitWarned && !FitIsConfirmed && ValueMisfits.isEmpty() && FitWindowPassed())
        ConfirmFit();
}

void TProduct::ConfirmFit()
{
    FitIsConfirmed = true;
    View().NoteHeaterIdentified(ModelName(), SerialNumberText, VersionText);
    for (const QString &path : std::exchange(RunsAwaitingFit, {}))
        View().NoteRunSaved(ModelName(), path);
}

void TProduct::NoteRunForHistory(const QString &path)
{
    if (FitIsConfirmed)
        View().NoteRunSaved(ModelName(), path);
    else if (!MisfitWarned)
        RunsAwaitingFit << path;
    // A run recorded under a misfit keeps its file and stays out of the history.
}

void TProduct::WarnMisfit()
{
    const QStringList facts = MisfitFacts();
    if (MisfitWarned || facts.isEmpty())
        return;
    MisfitWarned = true;
    const QString warning = QStringLiteral("The heater's answers do not fit %1 (%2). Check the model, or use Detect model.")
                                .arg(ModelName(), facts.join(QStringLiteral(", ")));
    if (warning != LastMisfitWarning)
        Log(TimeText() + QLatin1Char(' ') + warning);
    LastMisfitWarning = warning;
    View().ShowMisfit(warning);
}

void TProduct::ForgetFit()
{
    NotedMisfits.clear();
    ValueMisfits.clear();
    UncarriedReadings = 0;
    AnswersSinceIdentified = 0;
    TicksSinceIdentified = 0;
    MisfitWarned = false;
    FitIsConfirmed = false;
    RunsAwaitingFit.clear();
}
