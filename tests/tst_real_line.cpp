// The real program on a pseudo-terminal at real time against thermoryx-heater-sim, for every model:
// Detect names the heater's model (among the models that answer alike, where the line cannot tell
// them apart), and with the right model chosen the status answers of several seconds give no warning
// that the heater does not fit, and no connection loss. The simulator keeps the line's speed as an
// adapter does, so a probe at another speed goes unheard, as on a real line.
//
// CI runs one pass of a few seconds per model. A longer trial, with the machine loaded by two busy
// processes:
//   REAL_LINE_SECONDS=60 REAL_LINE_LOAD=1 QTEST_FUNCTION_TIMEOUT=3600000 build/tst_real_line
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
    return ok && seconds > 0 ? seconds : 6;
}
} // namespace

class TestRealLine : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> Data;
    std::vector<std::unique_ptr<QProcess>> Load;

    void StartProgram(QProcess &program, const QStringList &arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Data->path());
        program.setProcessEnvironment(env);
        program.start(Binary("thermoryx-diagnostic"),
                      arguments + QStringList{"--history-db", Data->filePath(QStringLiteral("history.sqlite"))});
        QVERIFY2(program.waitForStarted(5000), qPrintable(program.errorString()));
    }

private slots:
    void initTestCase()
    {
        // Two processes that keep both cores busy for the whole trial, when asked for.
        if (qEnvironmentVariableIntValue("REAL_LINE_LOAD") != 1)
            return;
        for (int i = 0; i < 2; ++i) {
            auto busy = std::make_unique<QProcess>();
            busy->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            QVERIFY(busy->waitForStarted(5000));
            Load.push_back(std::move(busy));
        }
        qInfo("the machine is loaded by two busy processes");
    }
    void cleanupTestCase()
    {
        for (auto &busy : Load) {
            busy->kill();
            busy->waitForFinished(5000);
        }
        Load.clear();
    }
    void init() { Data = std::make_unique<QTemporaryDir>(); }
    void cleanup() { Data.reset(); }

    void detectsAndFits_data()
    {
        QTest::addColumn<QString>("model");
        for (const char *model : {"Hydrel-7S", "Zephal-33 [new rev.]", "Zephal-1", "Corva-mini", "Zephal-3/-33/-6 [old rev.]",
                                  "Corva", "Hydrel-7"})
            QTest::newRow(model) << QString::fromLatin1(model);
    }
    void detectsAndFits()
    {
        QFETCH(QString, model);
        QProcess heater;
        auto endHeater = qScopeGuard([&] { End(heater); });
        heater.start(Binary("thermoryx-heater-sim"), {"--model", model});
        QVERIFY2(heater.waitForStarted(5000), qPrintable(heater.errorString()));
        const QString pty = PtyPath(heater);
        QVERIFY2(pty.startsWith(QLatin1String("/dev/")), qPrintable(pty + heater.readAllStandardError()));

        // Detect: the line is probed from the program's start; the outcome names the model.
        {
            const QString log = Data->filePath(QStringLiteral("detect.txt"));
            QProcess program;
            auto end = qScopeGuard([&] { End(program); });
            QElapsedTimer clock;
            clock.start();
            StartProgram(program, {"--port", pty, "--model", "detect", "--log-file", log});
            QVERIFY2(WaitFor([&] { return !Containing(LogLines(log), QStringLiteral("Detected: ")).isEmpty()
                                       || !Containing(LogLines(log), QStringLiteral("No heater answered")).isEmpty(); },
                             20000),
                     qPrintable(LogLines(log).join('\n')));
            const QString detected = Containing(LogLines(log), QStringLiteral("Detected: "));
            QVERIFY2(detected.contains(model), qPrintable(LogLines(log).join('\n')));
            qInfo("%s: \"%s\" %lld ms after the program started", qPrintable(model),
                  qPrintable(detected.mid(detected.indexOf(QStringLiteral("Detected: ")))), clock.elapsed());
        }

        // The right model chosen: identified, then several seconds of status with no warning and no loss.
        const QString log = Data->filePath(QStringLiteral("model.txt"));
        QProcess program;
        auto end = qScopeGuard([&] { End(program); });
        StartProgram(program, {"--port", pty, "--model", model, "--log-file", log});
        QVERIFY2(WaitFor([&] { return !Containing(LogLines(log), QStringLiteral("Version: ")).isEmpty(); }, 20000),
                 qPrintable(LogLines(log).join('\n')));
        QTest::qWait(SecondsOfStatus() * 1000);
        const QStringList lines = LogLines(log);
        QVERIFY2(Containing(lines, QStringLiteral("do not fit")).isEmpty(), qPrintable(lines.join('\n')));
        QVERIFY2(Containing(lines, QStringLiteral("Connection lost.")).isEmpty(), qPrintable(lines.join('\n')));
        QCOMPARE(program.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestRealLine)
#include "tst_real_line.moc"
