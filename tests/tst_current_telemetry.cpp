// The Hydrel-7S status answer: decoding with its limits, state and fault texts, the grid, the chart
// bars, the run-log row, the start acknowledgement and the automatic stop on a blower fault.
#include "support/CurrentPeer.h"
#include "support/RunLogHeaders.h"
#include "views/StringGrid.h"
#include "views/fGraph.h"
#include "views/fViewData.h"
#include "core/Timer.h"
#include <QLocale>
#include <QtTest>

using namespace CurrentTest;

// Qt Test calls init before each test function and cleanup after it, so each test starts from a
// freshly built fixture whose handler has decoded nothing yet. The tests feed status frames
// through F and then read the result from the handler's fields, from the view-data grid, or from
// the bytes the fixture recorded as written.
class TestCurrentTelemetry : public QObject {
    Q_OBJECT
    std::unique_ptr<TOrvelFixture> F;

    // Column 1 of the view-data grid holds the values and column 0 the captions checked in
    // gridIsLaidOut. So row 1 is the work time, row 4 the fuel pump frequency, row 5 the plug
    // voltage and row 9 the voltage.
    QString Cell(int row) const { return frmViewData->strngrd->Cells(1, row); }

private slots:
    void init()
    {
        // The default locale is set before the fixture is built so that numbers print with a
        // decimal point. Tests that check another locale set it themselves after init.
        QLocale::setDefault(QLocale::c());
        F = std::make_unique<TOrvelFixture>();
        // The test functions dereference F->Orvel without checking it, so a fixture that built no
        // handler fails here.
        QVERIFY(F->Orvel);
    }
    void cleanup() { F.reset(); }

    void gridIsLaidOut()
    {
        TStringGrid *grid = frmViewData->strngrd;
        // The grid has one row per caption (11) and two columns: the caption and its value.
        QCOMPARE(grid->RowCount(), 11);
        QCOMPARE(grid->ColCount(), 2);
        QStringList captions;
        for (int row = 0; row < grid->RowCount(); ++row)
            captions << grid->Cells(0, row);
        QCOMPARE(captions, QStringList({"Workmode", "Worktime", "SB", "ASB", "FP Frequency", "Plug voltage", "FI",
                                        "T liq.", "T plate", "Voltage", "Faultcode"}));
    }

    void stateTexts_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown") << 0 << 0 << "Unknown";
        QTest::newRow("pause") << 0 << 1 << "Pause";
        QTest::newRow("ventilation") << 0 << 3 << "Ventilation";
        QTest::newRow("waiting") << 1 << 1 << "Waiting";
        // Any stage/mode pair missing from the state table falls back to the form
        // "ST:<stage>MD:<mode>". For example, stage 3 with mode 9 gives "ST:3MD:9", and so does a
        // stage far past the table, such as 200.
        QTest::newRow("not in table 1/0") << 1 << 0 << "ST:1MD:0";
        QTest::newRow("ignition failure purge") << 2 << 7 << "Purging after ignition failure";
        QTest::newRow("medium") << 3 << 8 << "Medium";
        QTest::newRow("not in table 3/9") << 3 << 9 << "ST:3MD:9";
        QTest::newRow("w/o FP") << 4 << 3 << "Purging w/o FP work";
        QTest::newRow("stage 200") << 200 << 17 << "ST:200MD:17";
    }
    void stateTexts()
    {
        QFETCH(int, stage);
        QFETCH(int, mode);
        QFETCH(QString, text);
        TStatus status;
        status.Stage = quint8(stage);
        status.Mode = quint8(mode);
        F->Feed(status.Frame());
        QCOMPARE(F->Orvel->StateText, text);
    }

    void faultTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "-";
        QTest::newRow("overheating") << 1 << "[1]HE overheating";
        // Fault 0 reads "-". A code with a text reads "[code]text", while a code with no text, or
        // one past the table's end, reads only "[code]".
        QTest::newRow("no text") << 3 << "[3]";
        QTest::newRow("blower") << 27 << "[27]Air pump\u2019 motor won\u2019t rotate";
        QTest::newRow("flamout") << 29 << "[29]Flamout count exceeded";
        QTest::newRow("last") << 78 << "[78]Flameout";
        QTest::newRow("beyond table") << 200 << "[200]";
    }
    void faultTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        TStatus status;
        status.Fault = quint8(code);
        F->Feed(status.Frame());
        // The text decoded from the answer and the text MakeFaultText returns for the same code
        // must agree.
        QCOMPARE(F->Orvel->FaultText, text);
        QCOMPARE(F->Orvel->MakeFaultText(quint8(code)), text);
    }

    void valuesAreDecodedWithTheirLimits_data()
    {
        QTest::addColumn<int>("blower");
        QTest::addColumn<int>("external");
        QTest::addColumn<int>("flameKelvin");
        QTest::addColumn<double>("blowerValue");
        QTest::addColumn<double>("externalValue");
        QTest::addColumn<double>("flame");
        // Worked rows: a blower value of 200 is kept and 201 reads as 0. An external value of 127
        // reads as 0, while 126 and 128 are kept. The flame indicator is Kelvin minus 273, so 300
        // gives 27, 0 gives -273 and 65535 gives 65262.
        QTest::newRow("in range") << 200 << 126 << 300 << 200.0 << 126.0 << 27.0;
        QTest::newRow("blower above 200, no external sensor") << 201 << 127 << 0 << 0.0 << 0.0 << -273.0;
        QTest::newRow("sensor 128") << 0 << 128 << 65535 << 0.0 << 128.0 << 65262.0;
    }
    void valuesAreDecodedWithTheirLimits()
    {
        QFETCH(int, blower);
        QFETCH(int, external);
        QFETCH(int, flameKelvin);
        TStatus status;
        status.Stage = 3;
        status.Mode = 2;
        status.WorkTime = 0x123456;
        status.StageTime = 70000;
        status.ModeTime = 5;
        status.BlowerSet = quint8(blower);
        status.BlowerActual = quint8(blower);
        status.External = quint8(external);
        status.FlameKelvin = quint16(flameKelvin);
        status.FuelPump = 125;
        status.PlugPwm = 50;
        status.Liquid = 81;
        status.Plate = 35;
        status.VoltageTenths = 124;
        F->Feed(status.Frame());
        TOrvel *o = F->Orvel;
        QCOMPARE(o->Stage, quint8(3));
        QCOMPARE(o->Mode, quint8(2));
        // A work time of 0x123456 and a stage time of 70000 both exceed 16 bits, so these fields
        // are decoded from more than two bytes.
        QCOMPARE(o->WorkTime, 0x123456);
        QCOMPARE(o->StageTime, 70000);
        QCOMPARE(o->ModeTime, 5);
        QTEST(o->BlowerSet, "blowerValue");
        QTEST(o->BlowerActual, "blowerValue");
        QTEST(o->TempExternal, "externalValue");
        QTEST(o->FlameIndicator, "flame");
        // Worked scale factors: a fuel pump byte of 125 gives 1.25, a plug PWM byte of 50 gives
        // 10000.0, and 124 voltage tenths give 12.4.
        QCOMPARE(o->FuelPumpFrequency, 1.25);
        QCOMPARE(o->PlugPwm, 10000.0);
        QCOMPARE(o->TempLiquid, 81.0);
        QCOMPARE(o->TempPlate, 35.0);
        QCOMPARE(o->Voltage, 12.4);
        // A decoded status answer leaves the handler marked as active and its transmit timer
        // running.
        QVERIFY(o->StatusActive);
        QVERIFY(o->TransmitTimer->Enabled());
    }

    void plugVoltage_data()
    {
        QTest::addColumn<int>("pwm");
        QTest::addColumn<int>("voltageTenths");
        QTest::addColumn<double>("volts");
        QTest::addColumn<QString>("shown");
        // The divisor depends on the supply voltage: the row names give 180 at 19.0 V and 90 at
        // 18.9 V. A negative result, such as the -0.285 from PWM byte 0 at 12.4 V, is shown as "0
        // V". Other results are shown rounded to two decimals, so 8.25680 shows as "8.26 V".
        QTest::newRow("12.4 V, byte 50") << 50 << 124 << 8.25680 << "8.26 V";
        QTest::newRow("12.4 V, byte 0: negative") << 0 << 124 << -0.285422 << "0 V";
        QTest::newRow("19.0 V divides by 180") << 100 << 190 << 19.755278 << "19.76 V";
        QTest::newRow("18.9 V divides by 90") << 100 << 189 << 39.29155 << "39.29 V";
    }
    void plugVoltage()
    {
        QFETCH(int, pwm);
        QFETCH(int, voltageTenths);
        QFETCH(double, volts);
        QFETCH(QString, shown);
        TStatus status;
        status.PlugPwm = quint8(pwm);
        status.VoltageTenths = quint16(voltageTenths);
        F->Feed(status.Frame());
        QVERIFY2(qAbs(F->Orvel->PlugVoltage() - volts) < 1e-4, qPrintable(QString::number(F->Orvel->PlugVoltage())));
        // Calling the timer handler directly refreshes the grid without advancing the fixture's
        // clock.
        F->Orvel->TransmitTimerEvent(nullptr);
        QCOMPARE(Cell(5), shown);
    }

    void gridShowsTheValues()
    {
        TStatus status;
        status.Stage = 3;
        status.Mode = 0;
        status.WorkTime = 3600;
        status.BlowerSet = 40;
        status.BlowerActual = 39;
        status.FuelPump = 125;
        status.FlameKelvin = 483;
        status.Liquid = 81;
        status.Plate = 35;
        status.VoltageTenths = 126;
        status.Fault = 8;
        F->Feed(status.Frame());
        // Advancing the clock by a second lets the presentation tick copy the decoded values into
        // the grid. Stage 3 mode 0 shows as "Low", and a flame of 483 K shows as 210 °C.
        F->H.Clock.AdvanceBy(1000); // the presentation tick
        QStringList values;
        for (int row = 0; row < 11; ++row)
            values << Cell(row);
        QCOMPARE(values, QStringList({"Low", "3600 с", "40", "39", "1.25 Hz", "0 V", "210 °C", "81 °C", "35 °C",
                                      "12.6 V", "[8]Flame failure"}));
    }

    void numbersFollowTheLocale()
    {
        // Under the German locale the decimals switch to a comma. The work time 12345 is still
        // expected without a group separator.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TStatus status;
        status.FuelPump = 125;
        status.VoltageTenths = 126;
        status.WorkTime = 12345;
        F->Feed(status.Frame());
        F->Orvel->TransmitTimerEvent(nullptr);
        QCOMPARE(Cell(1), QStringLiteral("12345 с"));
        QCOMPARE(Cell(4), QStringLiteral("1,25 Hz"));
        QCOMPARE(Cell(9), QStringLiteral("12,6 V"));
    }

    void csvRowOfTheWorkedExample_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("row");
        QTest::newRow("point") << QLocale::c() << "3;0;3600;100;50;40;39;1.25;-0.3;0.00;210;0;35;12.60;0;";
        // The locale changes only the decimal separators; the semicolons between fields stay the
        // same.
        QTest::newRow("comma") << QLocale(QLocale::German, QLocale::Germany)
                               << "3;0;3600;100;50;40;39;1,25;-0,3;0,00;210;0;35;12,60;0;";
    }
    void csvRowOfTheWorkedExample()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        TStatus status;
        status.Stage = 3;
        status.Mode = 0;
        status.WorkTime = 3600;
        status.StageTime = 100;
        status.ModeTime = 50;
        status.BlowerSet = 40;
        status.BlowerActual = 39;
        status.FuelPump = 125;
        status.PlugPwm = 0;
        status.FlameKelvin = 483;
        status.External = 127;
        status.Plate = 35;
        status.VoltageTenths = 126;
        F->Feed(status.Frame());
        QTEST(F->Orvel->RunLogRow(), "row");
        TStatus pwm = status;
        pwm.PlugPwm = 50;
        F->Feed(pwm.Frame());
        // A PWM byte of 50 decodes to 10000, and the row writes 10000 / 1000 as 10.00 in the
        // current locale.
        QVERIFY(F->Orvel->RunLogRow().contains(QLocale().toString(10.0, 'f', 2))); // PlugPwm / 1000
    }

    void shortStatusReadsZerosPastItsPayload()
    {
        TStatus full;
        full.Stage = 3;
        full.Mode = 2;
        full.VoltageTenths = 126;
        full.Fault = 27;
        F->Feed(full.Frame());
        QCOMPARE(F->Orvel->Voltage, 12.6);
        // This clears whatever the full answer caused to be written (its fault is 27), so the
        // check at the end covers only the short answer.
        F->TakeWritten();
        // Seven payload bytes: stage, mode and the work time; every later field is 0, and the CRC
        // bytes are never taken for values.
        F->Feed(Frame(1, QByteArray::fromHex("0301000e10ffff")));
        TOrvel *o = F->Orvel;
        QCOMPARE(o->Stage, quint8(3));
        QCOMPARE(o->Mode, quint8(1));
        QCOMPARE(o->WorkTime, 3600);
        // Worked example: the stage time's first two bytes are the payload's ff ff and its third
        // is read as 0, giving 0xFFFF00, which equals 0xFFFF * 256.
        QCOMPARE(o->StageTime, 0xFFFF * 256);
        QCOMPARE(o->ModeTime, 0);
        QCOMPARE(o->Voltage, 0.0);
        QCOMPARE(o->FlameIndicator, -273.0);
        QCOMPARE(o->FaultCode, quint8(0));
        QCOMPARE(o->FaultText, QStringLiteral("-"));
        // The short answer decodes fault 0, so nothing is written in reply to it.
        QVERIFY(F->TakeWritten().isEmpty());
    }

    void blowerFaultStopsOnEveryAnswer_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("pairs");
        // Each answer carrying fault 27 or 28 writes one pair (the fixed command followed by frame
        // 8), so two answers give two pairs. Fault 29 writes nothing.
        QTest::newRow("27") << 27 << 2;
        QTest::newRow("28") << 28 << 2;
        QTest::newRow("29 is no blower fault") << 29 << 0;
    }
    void blowerFaultStopsOnEveryAnswer()
    {
        QFETCH(int, fault);
        QFETCH(int, pairs);
        // This drops anything the fixture wrote before these two answers.
        F->TakeWritten();
        TStatus status;
        status.Stage = 3;
        status.Fault = quint8(fault);
        F->Feed(status.Frame());
        F->Feed(status.Frame());
        const QByteArray pair = QByteArray::fromHex("aa030000035d7c") + Frame(8, QByteArray(1, '\0'));
        QCOMPARE(F->TakeWritten().toHex(' '), pair.repeated(pairs).toHex(' '));
    }

    void startAcknowledgementBeginsARun()
    {
        TStatus idle;
        F->Feed(idle.Frame());
        F->Orvel->Start();
        // The acknowledgement of the requested start sets Running. The run log then holds only its
        // header, and the tick count stands at 1.
        F->Feed(Frame(1, QByteArray(6, '\0')));
        QVERIFY(F->H.LogLines().contains(QStringLiteral("Start OK")));
        QVERIFY(F->Orvel->Running);
        QCOMPARE(F->Orvel->RunLog(), QStringList{RunLogHeaders::English});
        QCOMPARE(F->Orvel->Tick, 1);
    }

    void acknowledgementWithoutRequestOnlyLogs()
    {
        F->Feed(Frame(4, QByteArray::fromHex("0007 0004d2")));
        F->Feed(Frame(6, QByteArray::fromHex("0102000311")));
        // Once the serial answer and the version answer have been received, the heater counts as
        // identified.
        QVERIFY(F->Orvel->Identified);
        // At rest, an acknowledgement nobody asked for begins nothing.
        F->Feed(TStatus().Frame());
        F->Feed(Frame(1));
        QVERIFY(!F->Orvel->Running);
        // Burning, the heater is recorded as found; an acknowledgement then does not split its run.
        TStatus burning;
        burning.Stage = 3;
        F->Feed(burning.Frame());
        QVERIFY(F->Orvel->Running);
        // The start request is forced here so that this acknowledgement looks requested while a
        // run is already being recorded. The run is kept, the found-heater line appears once, and
        // "Start OK" is logged for both acknowledgements.
        F->Orvel->StartRequested = true;
        F->Feed(Frame(1, QByteArray(2, '\0')));
        QVERIFY(F->Orvel->Running);
        QCOMPARE(F->H.LogLines().filter(QStringLiteral("its run is recorded from now on")).size(), 1);
        QCOMPARE(F->H.LogLines().count(QStringLiteral("Start OK")), 2);
    }

    void runTicksDrawBarsPointsAndRows()
    {
        TStatus status;
        F->Feed(status.Frame());
        F->Orvel->Start();
        F->Feed(Frame(1));
        status.Stage = 2;
        status.Mode = 1;
        F->Stream(status.Frame(), 3); // stage changes at tick 1: its bar starts at tick 0
        // The run log holds the header plus three rows, one per streamed answer, and the tick
        // count has reached 4.
        QCOMPARE(F->Orvel->RunLog().size(), 4);
        QCOMPARE(F->Orvel->Tick, 4);
        QCOMPARE(F->Orvel->StageStartTick, 0);
        status.Stage = 3;
        F->Feed(status.Frame());
        // The stage changes on tick 3, so the new stage's bar starts there.
        QCOMPARE(F->Orvel->StageStartTick, 3);
    }
};

QTEST_MAIN(TestCurrentTelemetry)
#include "tst_current_telemetry.moc"
