// The real program on a pseudo-terminal at real time against thermoryx-heater-sim, for every model:
// Detect names the heater's model (among the models that answer alike, where the line cannot tell
// them apart); with the right model chosen, a minute of status answers gives no warning that the
// heater does not fit and no connection loss, and another minute with the machine loaded by two
// busy processes gives none either. The simulator keeps the line's speed as an adapter does, so a
// probe at another speed goes unheard, as on a real line. The seven heaters are watched at once, so
// the loaded minute also carries seven programs and seven simulators.
//
// A shorter trial while working on it: REAL_LINE_SECONDS=10 build/tst_real_line
#include "support/Processes.h"
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

using namespace ProcessTest;

namespace {
const QStringList AllModels = {"Hydrel-7S", "Zephal-33 [new rev.]", "Zephal-1", "Corva-mini",
                               "Zephal-3/-33/-6 [old rev.]", "Corva", "Hydrel-7"};

bool WaitFor(const std::function<bool()> &condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

QString Containing(const QStringList &lines, const QString &text)
{
    for (const QString &line : lines)
        if (line.contains(text))
            return line;
    return QString();
}

int SecondsOfStatus()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("REAL_LINE_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 60;
}

// A simulated heater on a pseudo-terminal and the program talking to it, ended together.
struct TBench {
    QString Model;
    QString Log;
    QProcess Heater;
    QProcess Program;
    ~TBench()
    {
        End(Program);
        End(Heater);
    }
};
} // namespace

class TestRealLine : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Data;

    // Starts the simulator of the model and the program on its line with these arguments; the
    // program writes every log line to a file of the bench's own.
    void StartBench(TBench &bench, const QString &model, const QStringList &arguments)
    {
        bench.Model = model;
        bench.Heater.start(Binary("thermoryx-heater-sim"), {"--model", model});
        QVERIFY2(bench.Heater.waitForStarted(5000), qPrintable(bench.Heater.errorString()));
        const QString pty = PtyPath(bench.Heater);
        QVERIFY2(pty.startsWith(QLatin1String("/dev/")), qPrintable(pty + bench.Heater.readAllStandardError()));
        const QString name = QString(model).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        bench.Log = Data->filePath(name + QStringLiteral(".log"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Data->filePath(name));
        bench.Program.setProcessEnvironment(env);
        bench.Program.start(Binary("thermoryx-diagnostic"),
                            arguments + QStringList{"--port", pty, "--log-file", bench.Log, "--history-db",
                                                    Data->filePath(name + QStringLiteral(".sqlite"))});
        QVERIFY2(bench.Program.waitForStarted(5000), qPrintable(bench.Program.errorString()));
    }

    // Every bench still running, with no warning that its heater does not fit and no connection loss.
    static void VerifyQuiet(const std::vector<std::unique_ptr<TBench>> &benches, const char *phase)
    {
        for (const auto &bench : benches) {
            const QStringList lines = LogLines(bench->Log);
            const QString why = QStringLiteral("%1, %2:\n").arg(bench->Model, QLatin1String(phase)) + lines.mid(lines.size() - 40).join('\n');
            QVERIFY2(Containing(lines, QStringLiteral("do not fit")).isEmpty(), qPrintable(why));
            QVERIFY2(Containing(lines, QStringLiteral("Connection lost.")).isEmpty(), qPrintable(why));
            QVERIFY2(bench->Program.state() == QProcess::Running, qPrintable(why));
            QVERIFY2(bench->Heater.state() == QProcess::Running, qPrintable(why));
        }
    }

private slots:
    void init() { Data = std::make_unique<QTemporaryDir>(); }
    void cleanup() { Data.reset(); }

    // Detect from the program's start names the heater.
    void detectNamesTheHeater_data()
    {
        QTest::addColumn<QString>("model");
        for (const QString &model : AllModels)
            QTest::newRow(qPrintable(model)) << model;
    }
    void detectNamesTheHeater()
    {
        QFETCH(QString, model);
        TBench bench;
        QElapsedTimer clock;
        clock.start();
        StartBench(bench, model, {"--model", "detect"});
        QVERIFY2(WaitFor([&] { return !Containing(LogLines(bench.Log), QStringLiteral("Detected: ")).isEmpty()
                                   || !Containing(LogLines(bench.Log), QStringLiteral("No heater answered")).isEmpty(); },
                         20000),
                 qPrintable(LogLines(bench.Log).join('\n')));
        const QString detected = Containing(LogLines(bench.Log), QStringLiteral("Detected: "));
        QVERIFY2(detected.contains(model), qPrintable(LogLines(bench.Log).join('\n')));
        qInfo("%s: \"%s\" %lld ms after the program started", qPrintable(model),
              qPrintable(detected.mid(detected.indexOf(QStringLiteral("Detected: ")))), clock.elapsed());
    }

    // Every model chosen for its own heater, all seven at once: identified, then a minute of status
    // with no warning and no loss, then a minute more with two processes keeping both cores busy.
    void theRightModelFitsIdleAndLoaded()
    {
        std::vector<std::unique_ptr<TBench>> benches;
        for (const QString &model : AllModels) {
            benches.push_back(std::make_unique<TBench>());
            StartBench(*benches.back(), model, {"--model", model});
        }
        for (const auto &bench : benches)
            QVERIFY2(WaitFor([&] { return !Containing(LogLines(bench->Log), QStringLiteral("Version: ")).isEmpty(); }, 30000),
                     qPrintable(bench->Model + QLatin1Char('\n') + LogLines(bench->Log).join('\n')));

        QTest::qWait(SecondsOfStatus() * 1000);
        VerifyQuiet(benches, "idle");

        std::vector<std::unique_ptr<QProcess>> load;
        auto endLoad = qScopeGuard([&] {
            for (auto &busy : load)
                End(*busy);
        });
        for (int i = 0; i < 2; ++i) {
            load.push_back(std::make_unique<QProcess>());
            load.back()->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            QVERIFY(load.back()->waitForStarted(5000));
        }
        QTest::qWait(SecondsOfStatus() * 1000);
        VerifyQuiet(benches, "loaded by two busy processes");
    }
};

QTEST_GUILESS_MAIN(TestRealLine)
#include "tst_real_line.moc"
