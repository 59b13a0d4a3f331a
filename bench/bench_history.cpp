// The service history at the size of years of a busy workshop: 10,000 heaters, 100,000 runs and
// 20,000 EDR reads (each with its 1 KiB image). BM_HistoryOpen/0 is the History window's first page
// (the file opened, the heaters seen last read and listed); BM_HistoryOpen/1 a serial number typed
// into its search field. BM_HistoryRecordRow is what one record costs the thread that runs the line:
// the handler's report through the presentation to the writer thread, which does the writing.
// BM_HistoryHeater/1000 is one heater seen on 1,000 days with 3,000 runs, chosen in the History
// window: its visits, runs and EDR reads read and listed. BM_HistoryImport imports a folder of 1,000
// run logs on a thread of its own, as File > "Import run logs..." does, its progress posted to the
// window's thread; "MB/s" is the run logs' bytes a second, "longest gap ms" the longest the window's
// event loop went without running its events meanwhile.
#include "app/Globals.h"
#include "app/HistoryRecorder.h"
#include "app/RunLogImport.h"
#include "app/WindowPresentation.h"
#include "history/HistoryStore.h"
#include "views/fHistory.h"
#include <QLineEdit>
#include <QTableWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
constexpr int Heaters = 10000;
constexpr int RunsPerHeater = 10;
constexpr int EdrReadsPerHeater = 2;

QString Serial(int i)
{
    return QStringLiteral("%1").arg(100000000 + i * 7919 % 900000000, 9, 10, QLatin1Char('0'));
}

// The filled file, made once for the whole program.
const QString &FilledHistory()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("history.sqlite"));
        THistoryStore store;
        if (!store.Open(file) || !store.Begin())
            qFatal("history: %s", qPrintable(store.Error()));
        const QStringList models = {"Hydrel-7S", "Zephal-1", "Zephal-33 [new rev.]", "Corva-mini",
                                    "Zephal-3/-33/-6 [old rev.]", "Corva", "Hydrel-7"};
        const QDateTime start(QDate(2020, 1, 1), QTime(8, 0));
        const QByteArray image(1024, '\x5a');
        TRunSummary summary;
        summary.Rows = 1800;
        summary.Stages = {0, 1, 2, 3, 4};
        summary.HighestTemperatures = {{QStringLiteral("T plate"), 61}, {QStringLiteral("T liq."), 78.5}};
        summary.LowestVoltage = 11.7;
        for (int i = 0; i < Heaters; ++i) {
            const QDateTime seen = start.addSecs(qint64(i) * 3 * 3600);
            const std::optional<qint64> id = store.NoteHeater(models[i % models.size()], Serial(i), "1.2.0.3.17", seen);
            if (!id)
                qFatal("history: %s", qPrintable(store.Error()));
            for (int run = 0; run < RunsPerHeater; ++run)
                store.AddRun(*id, QStringLiteral("/runs/[%1] %2.csv").arg(Serial(i)).arg(run), seen.addSecs(run * 2400), summary);
            for (int read = 0; read < EdrReadsPerHeater; ++read)
                store.AddEdrRead(*id, seen.addSecs(read * 600), image, QStringLiteral("EDR report\nline 2\nline 3"));
        }
        if (!store.Commit())
            qFatal("history: %s", qPrintable(store.Error()));
        return file;
    }();
    return path;
}

void BM_HistoryOpen(benchmark::State &state)
{
    const QString path = FilledHistory();
    const bool search = state.range(0) == 1;
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<TfrmHistory>();
        if (search) {
            window->SetFile(path);
            window->Refresh();
        }
        state.ResumeTiming();
        if (search) {
            window->edtSearch->setText(Serial(4321));
        } else {
            window->SetFile(path);
            window->Refresh();
        }
        found = window->grdHeaters->rowCount();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["heaters listed"] = found;
}
BENCHMARK(BM_HistoryOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// A file with one heater seen on visits days, three runs and an EDR read each day.
QString BusyHeaterHistory(const QTemporaryDir &dir, int visits)
{
    const QString file = dir.filePath(QStringLiteral("busy.sqlite"));
    THistoryStore store;
    if (!store.Open(file) || !store.Begin())
        qFatal("history: %s", qPrintable(store.Error()));
    const QDateTime start(QDate(2020, 1, 1), QTime(8, 0));
    TRunSummary summary;
    summary.Rows = 1800;
    summary.Stages = {0, 1, 2, 3, 4};
    summary.HighestTemperatures = {{QStringLiteral("T plate"), 61}};
    summary.LowestVoltage = 11.7;
    const qint64 id = *store.NoteHeater(QStringLiteral("Hydrel-7S"), Serial(1), "1.2.0.3.17", start);
    for (int day = 0; day < visits; ++day) {
        const QDateTime seen = start.addDays(day);
        store.NoteHeater(QStringLiteral("Hydrel-7S"), Serial(1), QString(), seen);
        for (int run = 0; run < 3; ++run)
            store.AddRun(id, QStringLiteral("/runs/[%1] %2-%3.csv").arg(Serial(1)).arg(day).arg(run), seen.addSecs(run * 3600 + 1800), summary);
        store.AddEdrRead(id, seen.addSecs(4 * 3600), QByteArray(1024, '\x5a'), QStringLiteral("EDR report"));
    }
    if (!store.Commit())
        qFatal("history: %s", qPrintable(store.Error()));
    return file;
}

void BM_HistoryHeater(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = BusyHeaterHistory(dir, int(state.range(0)));
    TfrmHistory window;
    window.SetFile(path);
    window.Refresh();
    for (auto _ : state) {
        // The heater chosen afresh: the window reads and lists what it holds.
        window.grdHeaters->setCurrentCell(-1, 0);
        window.grdHeaters->setCurrentCell(0, 0);
    }
    state.counters["runs listed"] = window.grdRuns->rowCount();
    state.counters["visits listed"] = window.grdVisits->rowCount();
}
BENCHMARK(BM_HistoryHeater)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(20);

// A folder of run logs of the current family, 600 rows each; its size in bytes.
qint64 RunLogFolderOf(const QString &folder, int files)
{
    QDir().mkpath(folder);
    qint64 bytes = 0;
    for (int i = 0; i < files; ++i) {
        QByteArray text = "Stage;Mode;WTime;StTime;MdTime;SB;ASB;FP Freq.;Plug Voltage;Plug PWM impulse/1000;FI;"
                          "T ext. sens.;T plate;Voltage;FaultCode;\r\n";
        for (int t = 0; t < 600; ++t)
            text += QString::asprintf("%d;1;%d;%d;%d;40;39;2,50;8,0;120;%d;-5;%d;12,6;0;\r\n", t < 100 ? 1 : 3, i * 1000 + t, t,
                                      t, 60 + (t + i) % 200, 20 + t / 10)
                        .toLatin1();
        QFile file(QStringLiteral("%1/[%2] 2026-12-01 10-00-00.csv").arg(folder, Serial(i)));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
        bytes += text.size();
    }
    return bytes;
}

void BM_HistoryImport(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("runs"));
    const qint64 bytes = RunLogFolderOf(folder, 1000);
    qint64 longest = 0;
    int imported = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = dir.filePath(QStringLiteral("import-%1.sqlite").arg(++round));
        QEventLoop loop;
        QElapsedTimer sinceLast;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, sinceLast.restart()); });
        TImportOutcome outcome;
        QThread *thread = QThread::create([&] {
            THistoryStore store;
            if (!store.Open(path))
                qFatal("history: %s", qPrintable(store.Error()));
            TImportControl control;
            control.Progress = [&loop](int done, int total) {
                QMetaObject::invokeMethod(&loop, [done, total] { benchmark::DoNotOptimize(done + total); }, Qt::QueuedConnection);
            };
            outcome = ImportRunLogs(store, folder, [](const QString &) {}, control);
        });
        QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
        state.ResumeTiming();
        sinceLast.start();
        tick.start();
        thread->start();
        loop.exec();
        thread->wait();
        delete thread;
        imported = outcome.Imported;
    }
    state.counters["MB/s"] = benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["longest gap ms"] = double(longest);
    state.counters["imported"] = imported;
}
BENCHMARK(BM_HistoryImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_HistoryRecordRow(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    StartHistory(path);
    TWindowPresentation presentation;
    qint64 i = 0;
    for (auto _ : state)
        presentation.NoteHeaterIdentified(QStringLiteral("Hydrel-7S"), QString::number(70000000 + i++ % 500),
                                          QStringLiteral("1.2.0.3.17"));
    // The writer catches up outside the measured time; what it wrote shows that it did the work.
    StopHistory();
    THistoryStore store;
    state.counters["heaters recorded"] = store.Open(path) ? double(store.Heaters(QString(), 0, 1).Total) : -1;
}
BENCHMARK(BM_HistoryRecordRow)->Unit(benchmark::kMicrosecond)->Iterations(20000);
} // namespace
