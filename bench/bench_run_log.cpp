// Opening a saved run: a Hydrel-7S run log of range(0) hours (a row a second, decimal commas, as the
// handler writes it) read from the disk, parsed, placed in a review window's series and drawn once;
// the reading and parsing alone; and the longest the window's event loop is held while the program
// opens a week's file in its review window (reading on a thread of its own, drawing in slices).
//
// The files are left in the temporary folder (thermoryx-bench-run-log-<hours>h.csv), so that other
// readers can be timed on the very same bytes.
#include "app/RunLogReplay.h"
#include "app/RunLogWindow.h"
#include "app/Windows.h"
#include "app/Globals.h"
#include "app/fMain.h"
#include "core/Dialogs.h"
#include "product/RunLogReader.h"
#include "views/GraphPresentation.h"
#include "views/fGraph.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>

namespace {
QString RunLogPath(int hours)
{
    return QDir::temp().filePath(QStringLiteral("thermoryx-bench-run-log-%1h.csv").arg(hours));
}

// Writes the file once: a pause, preparing, ignition, then burning, the readings moving slowly.
QString RunLogOf(int hours)
{
    const QString path = RunLogPath(hours);
    if (QFileInfo::exists(path))
        return path;
    QByteArray bytes = "Stage;Mode;WTime;StTime;MdTime;SB;ASB;FP Freq.;Plug Voltage;Plug PWM impulse/1000;FI;"
                       "T ext. sens.;T plate;Voltage;FaultCode;\r\n";
    char line[160];
    for (int t = 0; t < hours * 3600; ++t) {
        const double wave = std::sin(t / 300.0);
        const int stage = t < 30 ? 0 : t < 90 ? 1 : t < 210 ? 2 : 3;
        const int length = std::snprintf(line, sizeof line, "%d;1;%d;%d;%d;%d;%d;%.2f;%.1f;%.2f;%.0f;%.0f;%.0f;%.2f;0;\r\n",
                                          stage, t, t % 600, t % 600, int(45 + 5 * wave), int(44 + 5 * wave + t % 3),
                                          3 + (t % 11) * 0.1, 8 + (t % 5) * 0.1, 0.25 * (t % 4), 180 + 40 * wave,
                                          60 + 10 * wave, 90 + 20 * wave + t % 7, 12.4 + 0.3 * wave);
        QByteArray row(line, length);
        bytes += row.replace('.', ',');
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

void BM_ReadRunLog(benchmark::State &state)
{
    const QString path = RunLogOf(int(state.range(0)));
    qint64 rows = 0;
    for (auto _ : state)
        rows = ReadRunLogFile(path).Content.Rows.size();
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ReadRunLog)->Arg(24)->Arg(168)->Unit(benchmark::kMillisecond);

void BM_OpenRunLog(benchmark::State &state)
{
    const QString path = RunLogOf(int(state.range(0)));
    for (auto _ : state) {
        const TRunLogFile file = ReadRunLogFile(path);
        TfrmGraph graph;
        graph.resize(1298, 432);
        graph.show();
        TGraphPresentation view(graph);
        ReplayRunLog(file.Content, view);
        graph.ReplotNow();
        if (file.Content.Rows.isEmpty()) {
            state.SkipWithError("the run log was not read");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(BM_OpenRunLog)->Arg(24)->Arg(168)->Unit(benchmark::kMillisecond);

// The program's windows, File > Open run log of a week's file, and a timer of 1 ms on the window's
// thread: the longest gap between its ticks is the longest the loop was held.
void BM_OpenRunLogLongestHold(benchmark::State &state)
{
    const QString path = RunLogOf(int(state.range(0)));
    SetDialogHook([](TDialogKind, const QString &) { return TDialogResult::Ok; });
    CreateWindows();
    double longest = 0, total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 last = 0, held = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            held = qMax(held, now - last);
            last = now;
        });
        QEventLoop loop;
        TfrmGraph *review = nullptr;
        TRunLogOpening *opening = OpenRunLogWindow(*frmMain, path);
        QObject::connect(opening, &TRunLogOpening::Finished, &loop, [&](TfrmGraph *graph) {
            review = graph;
            loop.quit();
        });
        clock.start();
        probe.start();
        loop.exec();
        probe.stop();
        total = clock.nsecsElapsed() / 1e6;
        longest = qMax(longest, held / 1e6);
        if (!review) {
            state.SkipWithError("the run log did not open");
            break;
        }
        delete review;
    }
    DestroyWindows();
    SetDialogHook(nullptr);
    state.counters["longest_hold_ms"] = longest;
    state.counters["opening_ms"] = total;
}
BENCHMARK(BM_OpenRunLogLongestHold)->Arg(168)->Iterations(3)->Unit(benchmark::kMillisecond);
} // namespace
