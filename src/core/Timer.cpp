/*
 * Drives a repeating handler through the shared scheduler, one pending task at a time: Arm
 * schedules Tick an interval from now, Tick rearms before calling the handler, and Armed lets
 * Disarm cancel only a task that is still pending.
 */
#include "core/Timer.h"

TTimer::TTimer(int intervalMs, QObject *parent) : QObject(parent), IntervalMs(intervalMs) {}

TTimer::~TTimer()
{
    Disarm();
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == IsEnabled)
        return;
    IsEnabled = enabled;
    if (enabled)
        Arm();
    else
        Disarm();
}

void TTimer::SetInterval(int ms)
{
    if (ms == IntervalMs)
        return;
    IntervalMs = ms;
    if (IsEnabled) {
        Disarm();
        Arm();
    }
}

void TTimer::SetOnTimer(Handler handler)
{
    OnTimer = std::move(handler);
    if (IsEnabled) {
        Disarm();
        Arm();
    }
}

void TTimer::Arm()
{
    // A non-positive interval or no handler leaves the timer enabled but idle until SetInterval or
    // SetOnTimer arms it.
    if (IntervalMs <= 0 || !OnTimer)
        return;
    TScheduler &clock = TScheduler::Instance();
    DueAt = clock.Now() + IntervalMs;
    Task = clock.CallAt(DueAt, [this] { Tick(); });
    Armed = true;
}

void TTimer::Disarm()
{
    if (Armed)
        TScheduler::Instance().Cancel(Task);
    Armed = false;
}

void TTimer::Tick()
{
    Armed = false;
    const qint64 late = TScheduler::Instance().Now() - DueAt;
    // Example: interval 100, due at 1000, run at 1250: late 250, so 1 + 250/100 = 3.
    TicksDueNow = 1 + int(qMax<qint64>(0, late) / IntervalMs);
    // The next interval counts from this tick, so a late tick is not followed by a burst of others.
    Arm();
    if (OnTimer)
        OnTimer(this);
}
