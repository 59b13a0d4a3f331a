/*
 * Builds a seeded random sequence of events, each with a kind, duration, quiet mode and wait
 * afterwards, then one closing event. It also turns sequences into numbered text and shrinks a
 * failing sequence. All randomness comes from one TDraw, so the order of draws fixes which
 * sequence a seed gives. Shrink treats the test as a black box: it drops events, then lowers
 * durations and waits toward their least values, and keeps each change only while stillFails still
 * returns true.
 */
#include "support/EventSequence.h"
#include <QStringList>
#include <random>

namespace {

// Draws from the generator's raw numbers, so that a seed gives the same sequence everywhere.
class TDraw {
public:
    explicit TDraw(quint32 seed) : Rng(seed) {}
    // A whole number from low to high, both included.
    int Between(int low, int high) { return low + int(Rng() % quint32(high - low + 1)); }

private:
    std::mt19937 Rng;
};

struct TWeighted {
    TEventKind Kind;
    int Weight;
};
// The weights add up to 100. None of the closing kinds is listed, so only the final event closes
// the program.
constexpr TWeighted Kinds[] = {
    {TEventKind::Wait, 10},     {TEventKind::PanelStart, 18}, {TEventKind::PanelStop, 9},
    {TEventKind::OwnStart, 9},  {TEventKind::OwnStop, 8},     {TEventKind::Quiet, 14},
    {TEventKind::Unplug, 8},    {TEventKind::DiskFull, 10},   {TEventKind::BoxOpen, 7},
    {TEventKind::ModelSwitch, 7},
};

TEventKind DrawKind(TDraw &draw)
{
    int total = 0;
    for (const TWeighted &kind : Kinds)
        total += kind.Weight;
    // For example, at = 30 passes Wait (leaving 20), passes PanelStart (leaving 2), and lands on
    // PanelStop, since 2 < 9.
    int at = draw.Between(0, total - 1);
    for (const TWeighted &kind : Kinds) {
        if (at < kind.Weight)
            return kind.Kind;
        at -= kind.Weight;
    }
    return TEventKind::Wait;
}

// Mostly a few seconds, often up to a minute, now and then up to two: long enough for a run to end.
int DrawAfter(TDraw &draw)
{
    // Bands 0–49, 50–84 and 85–99 give short, medium and long waits half, 35% and 15% of the time.
    const int band = draw.Between(0, 99);
    if (band < 50)
        return draw.Between(0, 10);
    if (band < 85)
        return draw.Between(10, 60);
    return draw.Between(60, 120);
}

int MaxSeconds(TEventKind kind)
{
    // A zero means the kind has no duration. Seconds then stays 0, and Shrink lowers it no
    // further.
    switch (kind) {
    case TEventKind::Quiet:
    case TEventKind::Unplug:
    case TEventKind::BoxOpen:
        return 30;
    case TEventKind::DiskFull:
        return 60;
    case TEventKind::ModelSwitch:
        return 20;
    default:
        return 0;
    }
}

bool Closing(TEventKind kind)
{
    return kind == TEventKind::Close || kind == TEventKind::Terminate || kind == TEventKind::Kill;
}

} // namespace

TSequence GenerateSequence(quint32 seed)
{
    TDraw draw(seed);
    TSequence sequence;
    const int count = draw.Between(2, 10);
    for (int i = 0; i < count; ++i) {
        TEvent event;
        // Each draw advances the generator, so adding or reordering draws here changes the
        // sequence every seed gives.
        event.Kind = DrawKind(draw);
        if (const int most = MaxSeconds(event.Kind))
            event.Seconds = draw.Between(1, most);
        if (event.Kind == TEventKind::Quiet)
            event.Quiet = TQuiet(draw.Between(0, 2));
        // A Wait gets a flat 1–120 s instead of the banded DrawAfter.
        event.After = event.Kind == TEventKind::Wait ? draw.Between(1, 120) : DrawAfter(draw);
        sequence << event;
    }
    TEvent end;
    static constexpr TEventKind Ends[] = {TEventKind::Close, TEventKind::Terminate, TEventKind::Kill};
    end.Kind = Ends[draw.Between(0, 2)];
    // A kill comes once a disk that filled up has had room again for the seconds the journal takes to
    // catch up with the run: before that the rows since the disk filled are in memory only.
    end.After = draw.Between(end.Kind == TEventKind::Kill ? KillAfterRoomSeconds : 0, 60);
    sequence << end;
    return sequence;
}

QString Describe(const TEvent &event)
{
    const QString seconds = QString::number(event.Seconds) + QStringLiteral(" s");
    QString what;
    switch (event.Kind) {
    case TEventKind::Wait:
        what = QStringLiteral("wait");
        break;
    case TEventKind::PanelStart:
        what = QStringLiteral("Start on the panel");
        break;
    case TEventKind::PanelStop:
        what = QStringLiteral("Stop on the panel");
        break;
    case TEventKind::OwnStart:
        what = QStringLiteral("heater starts by itself");
        break;
    case TEventKind::OwnStop:
        what = QStringLiteral("heater stops by itself");
        break;
    case TEventKind::Quiet: {
        // Indexed by the TQuiet value, so the entries follow the enum's order.
        static const char *const how[] = {"answers lost on the line", "nothing through either way",
                                          "heater's supply cut, back at rest"};
        what = QStringLiteral("line quiet %1 (%2)").arg(seconds, QLatin1String(how[int(event.Quiet)]));
        break;
    }
    case TEventKind::Unplug:
        what = QStringLiteral("adapter out for ") + seconds;
        break;
    case TEventKind::DiskFull:
        what = QStringLiteral("disk full for ") + seconds;
        break;
    case TEventKind::BoxOpen:
        what = QStringLiteral("a box left open %1 (Start pressed while running)").arg(seconds);
        break;
    case TEventKind::ModelSwitch:
        what = QStringLiteral("another model for ") + seconds;
        break;
    case TEventKind::Close:
        // A closing event has no duration; only its wait is told.
        return QStringLiteral("%1 s later the program closes").arg(event.After);
    case TEventKind::Terminate:
        return QStringLiteral("%1 s later SIGTERM").arg(event.After);
    case TEventKind::Kill:
        return QStringLiteral("%1 s later kill -9").arg(event.After);
    }
    return QStringLiteral("%1, then %2 s").arg(what).arg(event.After);
}

QString Describe(const TSequence &sequence)
{
    QStringList lines;
    for (qsizetype i = 0; i < sequence.size(); ++i)
        lines << QStringLiteral("  %1. %2").arg(i + 1).arg(Describe(sequence[i]));
    return lines.join(QLatin1Char('\n'));
}

TSequence Shrink(TSequence sequence, const std::function<bool(const TSequence &)> &stillFails)
{
    // Full passes repeat until one changes nothing, because a shorter sequence may let an earlier
    // rejected change pass.
    for (bool shorter = true; shorter;) {
        shorter = false;
        for (qsizetype i = 0; i < sequence.size();) {
            if (Closing(sequence[i].Kind)) {
                // The closing event always stays, so every candidate still ends the program.
                ++i;
                continue;
            }
            TSequence fewer = sequence;
            fewer.removeAt(i);
            if (stillFails(fewer)) {
                // i stays put, since the next event has moved into this slot.
                sequence = fewer;
                shorter = true;
            } else {
                ++i;
            }
        }
        for (qsizetype i = 0; i < sequence.size(); ++i) {
            for (int TEvent::*field : {&TEvent::Seconds, &TEvent::After}) {
                // The least values keep candidates within what GenerateSequence makes: at least 1
                // s for kinds with a duration, and at least KillAfterRoomSeconds before a kill.
                const int least = field == &TEvent::Seconds ? (MaxSeconds(sequence[i].Kind) > 0 ? 1 : 0)
                                  : sequence[i].Kind == TEventKind::Kill ? KillAfterRoomSeconds
                                                                         : 0;
                auto take = [&](int value) {
                    TSequence quicker = sequence;
                    quicker[i].*field = value;
                    if (!stillFails(quicker))
                        return false;
                    sequence = quicker;
                    shorter = true;
                    return true;
                };
                // The least first, then halves while it still fails.
                if (sequence[i].*field <= least || take(least))
                    continue;
                // For example, After 40 with least 0 first tries 0. If that no longer fails, it
                // tries 20, 10, 5, 2, 1, stopping at the first that no longer fails.
                for (int value = sequence[i].*field / 2; value > least && take(value); value /= 2) {
                }
            }
        }
    }
    return sequence;
}
