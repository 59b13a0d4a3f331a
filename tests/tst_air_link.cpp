// The legacy air family's link on the virtual clock: one command in flight with the rest queued, the
// identity answers, the search and the poll cycle of each model, and the watchdog that re-sends
// (pre-heater) or only waits (air heater) before the line is declared lost.
#include "support/AirPeer.h"
#include "core/Timer.h"
#include <QtTest>

using namespace AirTest;

// Tests the legacy air link through TAirFixture, which pairs a product object with a fake line
// that records written bytes, a simulated heater that logs requests and can answer them, and a
// harness H with a virtual clock, a log and the window title. SendCommand puts codes into the
// queue pq; only its head goes out on the line, as two copies of its code, and the next command
// waits until Feed supplies an answer. The tests cover each model's send log lines, the identity
// answers that build the serial number and title, the search burst followed by the polling cycle
// at each model's period, and the watchdog that ends in "Connection lost.", an empty queue and the
// search timer enabled again. Because the clock is virtual, timing checks are exact to the
// millisecond.
class TestAirLink : public QObject {
    Q_OBJECT

private slots:
    void commandWaitsForTheAnswerAhead_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("Zephal") << QStringLiteral("Zephal-3/-33/-6 [old rev.]");
        QTest::newRow("Corva") << QStringLiteral("Corva");
    }
    void commandWaitsForTheAnswerAhead()
    {
        QFETCH(QString, caption);
        TAirFixture f(caption);
        f.Quiet();
        // Cleared after Quiet() so only the bytes of the commands below are compared.
        f.Line->Written.clear();
        f.Product->SendCommand(3);
        f.Product->SendCommand(7);
        // After 100 ms only the head command 3 is on the line, written as 3,3; 7 stays queued
        // behind it.
        f.H.Clock.AdvanceBy(100);
        QCOMPARE(f.Product->pq, QList<quint8>({3, 7}));
        QCOMPARE(f.Line->Written, Bytes({3, 3}));
        // The answer pops 3 from the queue and lets 7 go out.
        f.Feed(Answer(1, 0, 0));
        f.H.Clock.AdvanceBy(100);
        QCOMPARE(f.Product->pq, QList<quint8>({7}));
        QCOMPARE(f.Line->Written, Bytes({3, 3, 7, 7}));
        // An answer with nothing in flight is consumed and decodes nothing.
        f.Feed(Answer(1, 0, 125));
        QVERIFY(f.Product->pq.isEmpty());
        // The queue is empty now, so this answer finds no command; the 12.5 V decoded from the 125
        // in the previous answer stays.
        f.Feed(Answer(1, 0, 99));
        QVERIFY(f.Product->RxData.isEmpty());
        QCOMPARE(f.Product->Voltage, 12.5);
    }

    // Zephal logs "SendCommand(7)" followed by "7,7 sent." for the code pair, while Corva logs the
    // queue length at each SendCommand and never logs "sent.".
    void sendLogLinesDifferByModel()
    {
        {
            TAirFixture f(QStringLiteral("Zephal-3/-33/-6 [old rev.]"));
            f.Quiet();
            f.Product->SendCommand(7);
            const QStringList lines = f.H.LogLines();
            QVERIFY(lines.last().endsWith(QStringLiteral(" ProcessCommand: 7,7 sent.")));
            QVERIFY(lines[lines.size() - 2].endsWith(QStringLiteral(" SendCommand(7)")));
            QVERIFY(!f.H.LogContains(QStringLiteral("Length(pq)")));
        }
        TAirFixture f(QStringLiteral("Corva"));
        f.Quiet();
        f.Product->SendCommand(7);
        f.Product->SendCommand(15);
        QVERIFY(f.H.LogContains(QStringLiteral(" SendCommand: Length(pq)=0")));
        // The length counts the commands already queued: 0 for the first, and 1 for the second
        // because the first is still waiting.
        QVERIFY(f.H.LogContains(QStringLiteral(" SendCommand: Length(pq)=1")));
        QVERIFY(!f.H.LogContains(QStringLiteral(" sent.")));
    }

    void identityAnswers_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::newRow("Zephal") << QStringLiteral("Zephal-3/-33/-6 [old rev.]") << QStringLiteral("Zephal");
        QTest::newRow("Corva") << QStringLiteral("Corva") << QStringLiteral("Corva");
    }
    void identityAnswers()
    {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        TAirFixture f(caption);
        f.Quiet();
        f.Product->SendCommand(56);
        f.Product->SendCommand(57);
        f.Product->SendCommand(4);
        f.Feed(Answer(1, 5, 18));
        f.Feed(Answer(1, 52, 86));
        // Each answer's two data bytes form a 16-bit word: 5*256+18 = 1298 (0x0512) and 52*256+86
        // = 13398 (0x3456).
        QCOMPARE(f.Product->SerialRawHigh, quint16(1298));
        QCOMPARE(f.Product->SerialRawLow, quint16(13398));
        // The high word splits: 0x05 becomes SerialHigh, and 0x12 is put on top of the low word,
        // 0x12*65536 + 0x3456 = 1193046.
        QCOMPARE(f.Product->SerialHigh, 5);
        QCOMPARE(f.Product->SerialLow, 1193046);
        QCOMPARE(f.Product->SerialLowText, QStringLiteral("1193046"));
        // The full number is SerialHigh written as "05" followed by SerialLow "1193046".
        QCOMPARE(f.Product->SerialNumberText, QStringLiteral("051193046"));
        QVERIFY(f.H.LogContains(QStringLiteral(" FullNumber: 051193046")));
        f.Feed(Answer(1, 3, 12));
        // The version answer's bytes 3 and 12 are joined with a dash; it also marks the product
        // identified and fills the title with model name, serial number and version.
        QCOMPARE(f.Product->VersionText, QStringLiteral("3-12"));
        QVERIFY(f.Product->Identified);
        QVERIFY(f.H.LogContains(QStringLiteral(" Version: 3-12")));
        QCOMPARE(f.H.Title(), QStringLiteral("Thermoryx Diagnostic - ") + name
                                  + QStringLiteral(" #051193046 firmware version: 3-12"));
    }

    // With only the low word (57) answered, no serial text is built and no FullNumber line is
    // logged, so the title shows nothing after '#'.
    void serialWithoutItsHighHalfChangesNothing()
    {
        TAirFixture f(QStringLiteral("Zephal-3/-33/-6 [old rev.]"));
        f.Quiet();
        f.Product->SendCommand(57);
        f.Product->SendCommand(4);
        f.Feed(Answer(1, 52, 86));
        QVERIFY(f.Product->SerialNumberText.isEmpty());
        QVERIFY(!f.H.LogContains(QStringLiteral("FullNumber")));
        f.Feed(Answer(1, 2, 7));
        QCOMPARE(f.H.Title(), QStringLiteral("Thermoryx Diagnostic - Zephal # firmware version: 2-7"));
    }

    void searchThenPollCycle_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QList<quint8>>("burst");
        QTest::addColumn<QList<quint8>>("cycle");
        QTest::addColumn<int>("period");
        // Zephal's search also sends 27 and 37 before the identity commands and polls 35 as well,
        // on a 2000 ms period compared with Corva's 2500 ms.
        QTest::newRow("Zephal") << QStringLiteral("Zephal-3/-33/-6 [old rev.]") << QList<quint8>{27, 37, 56, 57, 4}
                                << QList<quint8>{3, 7, 15, 16, 26, 29, 35} << 2000;
        QTest::newRow("Corva") << QStringLiteral("Corva") << QList<quint8>{56, 57, 4}
                               << QList<quint8>{3, 7, 15, 16, 26, 29} << 2500;
    }
    void searchThenPollCycle()
    {
        QFETCH(QString, caption);
        QFETCH(QList<quint8>, burst);
        QFETCH(QList<quint8>, cycle);
        QFETCH(int, period);
        TAirFixture f(caption);
        // The heater replies to every request, so search and polling run without scripted answers.
        f.Heater.AnswerEverything();
        // Both models use a 2400 baud line.
        QCOMPARE(f.Line->LineBaudRate(), 2400);
        // AdvanceUntil fails if identification isn't reached within one period plus a 3000 ms
        // margin.
        QVERIFY(f.H.Clock.AdvanceUntil([&] { return f.Product->Identified; }, period + 3000));
        QCOMPARE(f.Heater.Requests, burst);
        QVERIFY(f.H.LogContains(f.Product->ClassName() + QStringLiteral(".OnSearchTimer.")));
        // The next search tick starts polling; one cycle later the presentation runs.
        f.Heater.Requests.clear();
        QVERIFY(f.H.Clock.AdvanceUntil([&] { return f.Product->StatusActive; }, 2 * period + 3000));
        QCOMPARE(f.Heater.Requests, cycle);
        // Polling runs on TransmitTimer, and the search timer is off once the status flows.
        QVERIFY(f.Product->TransmitTimer->Enabled());
        QVERIFY(!f.Product->SearchTimer->Enabled());
        QVERIFY(f.H.LogContains(QStringLiteral(" TimerEvent")));
        f.Heater.Requests.clear();
        // One more period gives exactly one more cycle, in the same order.
        f.H.Clock.AdvanceBy(period);
        QCOMPARE(f.Heater.Requests, cycle);
    }

    void watchdogDiffersByModel_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("sends");
        QTest::addColumn<int>("lostAfterMs");
        // Both give up after sixteen timeouts. Zephal sends once and waits 16 × 350 = 5600 ms.
        // Corva re-sends on each of its first fifteen 450 ms timeouts, 16 sends in all, and gives
        // up at 16 × 450 = 7200 ms.
        QTest::newRow("Zephal waits") << QStringLiteral("Zephal-3/-33/-6 [old rev.]") << 1 << 16 * 350;
        QTest::newRow("Corva re-sends 15 times") << QStringLiteral("Corva") << 16 << 16 * 450;
    }
    void watchdogDiffersByModel()
    {
        QFETCH(QString, caption);
        QFETCH(int, sends);
        QFETCH(int, lostAfterMs);
        TAirFixture f(caption);
        f.Quiet();
        // The status was flowing: a connection was made, so the silence is a loss.
        f.Product->StatusActive = true;
        const qint64 sentAt = f.H.Clock.Now();
        f.Product->SendCommand(7);
        QVERIFY(f.H.Clock.AdvanceUntil([&] { return f.H.LogContains(QStringLiteral(" Connection lost.")); }, 20000, 1));
        // Measured from the send, so the loss time must match exactly.
        QCOMPARE(f.H.Clock.Now() - sentAt, qint64(lostAfterMs));
        QCOMPARE(int(f.Heater.Requests.count(7)), sends);
        QVERIFY(f.Product->pq.isEmpty());
        // After the loss the search starts again and the title goes back to "Connecting...".
        QVERIFY(f.Product->SearchTimer->Enabled());
        QCOMPARE(f.H.Title(), QStringLiteral("Thermoryx Diagnostic - ") + (caption == QLatin1String("Corva")
                                                                               ? QStringLiteral("Corva")
                                                                               : QStringLiteral("Zephal"))
                                  + QStringLiteral(" - Connecting..."));
    }

    void corvaRepeatsALostAnswerAndGoesOn()
    {
        TAirFixture f(QStringLiteral("Corva"));
        f.Quiet();
        f.Product->SendCommand(7);
        f.Product->SendCommand(15);
        // 470 ms passes one 450 ms timeout, so 7 has been re-sent once and 15 still waits.
        f.H.Clock.AdvanceBy(470);
        QCOMPARE(f.Heater.Requests, QList<quint8>({7, 7}));
        // A late answer to the repeated 7 counts as its answer: 120 decodes to 12.0 V, the queue
        // moves on to 15 and no error is counted.
        f.Feed(Answer(1, 0, 120));
        f.H.Clock.AdvanceBy(50);
        QCOMPARE(f.Heater.Requests, QList<quint8>({7, 7, 15}));
        QCOMPARE(f.Product->ErrorCount, 0);
        QCOMPARE(f.Product->Voltage, 12.0);
    }

    void lossClearsTheQueueAndValues()
    {
        TAirFixture f(QStringLiteral("Zephal-3/-33/-6 [old rev.]"));
        f.Quiet();
        f.Product->SendCommand(1);
        f.Product->SendCommand(7);
        // StatusCommand 1 with StatusActive set makes the silence a loss; the answer (3,2,5) then
        // gives the loss values to reset.
        f.Product->StatusCommand = 1;
        f.Product->StatusActive = true;
        f.Feed(Answer(3, 2, 5));
        // Filled by hand so its clearing is checked too.
        f.Product->RxData = Bytes({1, 2});
        f.H.Clock.AdvanceBy(16 * 350);
        QVERIFY(f.H.LogContains(QStringLiteral(" Connection lost.")));
        QCOMPARE(f.Product->Stage, quint8(0));
        QCOMPARE(f.Product->FaultCode, quint8(0));
        // The loss resets StatusCommand to 3 and clears the stage, the fault code and both flags.
        QCOMPARE(f.Product->StatusCommand, quint8(3));
        QVERIFY(!f.Product->FaultFlag && !f.Product->StatusBit0);
        QVERIFY(f.Product->RxData.isEmpty());
    }
};

QTEST_MAIN(TestAirLink)
#include "tst_air_link.moc"
