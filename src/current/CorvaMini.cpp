/*
 * Binds the pre-heater to the current family. The descriptor is built once at load. The search
 * burst switches the port to 2400 baud for the wake-up pairs and back to 19200 before asking the
 * heater's identity. Status is decoded at this model's own offsets, and state and fault tables
 * feed the grid, chart and run-log outputs. When the port is down, writes are dropped with a log
 * line instead of throwing. Each timer event is traced to the log. The setting commands other than
 * start and blower go to TProduct's versions.
 */
#include "current/CorvaMini.h"
#include "core/Dialogs.h"
#include "core/Timer.h"
#include "current/CurrentTables.h"
#include "current/EdrReport.h"
#include "product/NumberText.h"
#include "product/Presentation.h"
#include "serial/ComPort.h"
#include <map>

namespace {

// Built once by an immediately invoked lambda; CorvaMiniModel hands out this same object, so the
// probes and the handler read one descriptor.
const TCurrentModel CorvaMini = [] {
    TCurrentModel model;
    model.Caption = QStringLiteral("Corva-mini");
    model.BaudRate = TBaudRate::Br19200;
    model.TitleName = QStringLiteral("Corva-Mini");
    model.RefusalName = QStringLiteral("Product");
    model.Serial = TSerialLayout::OneByteHigh;
    model.Version = TVersionLayout::FourNumbers;
    // The supply is read at bytes 30..31 and the flame at 23..24 of the status answer, both
    // big-endian, by the family decoders.
    model.SupplyOffset = 30;
    model.FlameOffset = 23;
    // It sleeps until it hears these pairs at 2400 baud, then answers at 19200.
    model.WakeUpPairs = {QByteArray::fromHex("9696"), QByteArray::fromHex("9797")};
    model.LegendCaptions = {{TLegendCaption::Liquid, QStringLiteral("T liq. (°C)")}};
    model.GridCaptions = {QStringLiteral("Workmode"), QStringLiteral("Worktime"),     QStringLiteral("SB"),
                          QStringLiteral("ASB"),      QStringLiteral("FP Frequency"), QStringLiteral("Plug voltage"),
                          QStringLiteral("Pump"),     QStringLiteral("Relay"),        QStringLiteral("FI"),
                          QStringLiteral("T out"),    QStringLiteral("T overheat"),   QStringLiteral("T plate"),
                          QStringLiteral("Voltage"),  QStringLiteral("Faultcode")};
    model.EdrRefusal = QStringLiteral("Can't read EDR: Product launched");
    // Replaces the family's default EDR error prefix.
    model.EdrErrorPrefix = QStringLiteral("Ошибка чтения ЧЯ: ");
    return model;
}();

// Blower speeds above this are no reading and show as 0.
constexpr double BlowerLimit = 150;

} // namespace

const TCurrentModel &CorvaMiniModel()
{
    return CorvaMini;
}

TCorvaMini::TCorvaMini() : TCurrentProduct(CorvaMini) {}

// Each search tick is logged with the time text.
void TCorvaMini::LogSearchTick() const
{
    LogToProgram(TimeText() + QStringLiteral(" SearchTimerEvent"));
}

bool TCorvaMini::SearchBurst()
{
    // The heater listens for its wake-up pairs at 2400 baud, then answers at 19200.
    StopPolling();
    // Each Delay that returns false ends the burst at once with false, skipping the later steps.
    if (!Delay(200))
        return false;
    // Both pairs go out at the slow speed, with 250 ms after each.
    Port->SetBaudRate(TBaudRate::Br2400);
    for (const QByteArray &pair : Model.WakeUpPairs) {
        WriteWakeUp(pair);
        if (!Delay(250))
            return false;
    }
    Port->SetBaudRate(TBaudRate::Br19200);
    if (!Delay(250))
        return false;
    // The first stop went out before the wake-up; this one repeats it at the answering speed.
    StopPolling();
    if (!Delay(250))
        return false;
    // The serial number is asked before the version because the version decode sets the identified
    // title, which includes the serial text.
    RequestSerialNumber();
    if (!Delay(250))
        return false;
    RequestVersion();
    return true;
}

void TCorvaMini::WriteWakeUp(const QByteArray &pair)
{
    // The pair is written raw, with no framing, then shown in the frame view as sent.
    Port->Write(pair);
    View().NoteFrame(TFrameDirection::Sent, pair, true);
}

void TCorvaMini::TraceTimerEvent(const QString &event) const
{
    LogToProgram(TimeText() + event);
}

void TCorvaMini::WriteFrame(const QByteArray &frame)
{
    // Logs and returns instead of throwing as the base does, so SendCommand goes on to arm the
    // watchdog even when nothing was written.
    if (!Port || !Port->Connected()) {
        LogToProgram(QStringLiteral("Couldn't write: ComPort is not connected!"));
        return;
    }
    Port->Write(frame);
    View().NoteFrame(TFrameDirection::Sent, frame, true);
}

void TCorvaMini::ArmWatchdogOnSend()
{
    // Unlike the base, a missing watchdog timer is logged rather than passed over.
    if (!ErTimer) {
        LogToProgram(QStringLiteral("ErTimer is NULL!"));
        return;
    }
    ErTimer->SetEnabled(true);
}

bool TCorvaMini::IsStartAcknowledgement(const QByteArray &frame) const
{
    // Byte 2 is the payload length, so the start acknowledgement is an answer with an empty
    // payload.
    return quint8(frame[2]) == 0;
}

void TCorvaMini::ApplyRecordingTests()
{
    // A running heater back in stage 0, mode 0 or 1, with a mode time above 5 is saved as a
    // recording.
    if (Running && Stage == 0 && (Mode == 0 || Mode == 1) && ModeTime > 5)
        SaveRecording();
}

void TCorvaMini::DecodeStatusFields(const QByteArray &frame)
{
    // This model reads its times and blower at its own offsets: work time at 7..8, stage time at
    // 9..10, mode time at 11, and blower set and actual at 12 and 13. For example, bytes 0x01 0x2C
    // at 7 give a work time of 300.
    WorkTime = qint32(FrameBE(frame, 7, 2));
    StageTime = qint32(FrameBE(frame, 9, 2));
    ModeTime = FrameByte(frame, 11);
    DecodeBlower(frame, 12, BlowerLimit);
    FuelPumpFrequency = FuelPumpFromPeriod(FrameBE(frame, 14, 2));
    // The byte times 200, so 3 gives 600.
    PlugPwm = FrameByte(frame, 20) * 200.0;
    // Bytes 21 and 22 are kept raw as the pump and relay states.
    RawValue[0] = FrameByte(frame, 21);
    RawValue[1] = FrameByte(frame, 22);
    DecodeFlame(frame);
    TempOut = FrameByte(frame, 27);
    TempOverheat = FrameByte(frame, 28);
    NoteCarried(frame, TReading::Overheat, 28, 1);
    TempPlate = FrameByte(frame, 29);
    NoteCarried(frame, TReading::Plate, 29, 1);
    DecodeSupply(frame);
    // The fault code is byte 54; an answer whose payload ends before it reads 0.
    FaultCode = FrameByte(frame, 54);
}

void TCorvaMini::UpdateStateText()
{
    static const std::map<std::pair<int, int>, QString> texts = {
        {{0, 0}, QStringLiteral("Transferring paragraphs")},
        {{0, 1}, QStringLiteral("command Waiting")},
        {{1, 1}, QStringLiteral("Checking T FI")},
        {{2, 0}, QStringLiteral("Waiting")},
        {{2, 1}, QStringLiteral("Plug warming")},
        {{2, 2}, QStringLiteral("Preparing to ignition")},
        {{2, 3}, QStringLiteral("Ignition1")},
        {{2, 4}, QStringLiteral("Ignition2")},
        {{2, 5}, QStringLiteral("combustion chamber preheating")},
        {{3, 0}, QStringLiteral("Low")},
        {{3, 1}, QStringLiteral("Switching \"Low-Middle\"")},
        {{3, 2}, QStringLiteral("Switching \"Middle-Low\"")},
        {{3, 3}, QStringLiteral("Middle")},
        {{3, 4}, QStringLiteral("Switching \"Middle-High\"")},
        {{3, 5}, QStringLiteral("Switching \"High-Middle\"")},
        {{3, 6}, QStringLiteral("High")},
        {{3, 7}, QStringLiteral("Checking T FI")},
        {{3, 8}, QStringLiteral("Waiting")},
        {{3, 9}, QStringLiteral("Plug warming")},
        {{3, 10}, QStringLiteral("Preparing to ignition")},
        {{3, 11}, QStringLiteral("Ignition1")},
        {{3, 12}, QStringLiteral("combustion chamber preheating")},
        {{3, 13}, QStringLiteral("Ignition2")},
        {{3, 14}, QStringLiteral("Purging before ignition after flame-out")},
        {{3, 15}, QStringLiteral("FI cooling")},
        {{4, 0}, QStringLiteral("Switching off")},
        {{4, 1}, QStringLiteral("FI cooling")},
        {{4, 2}, QStringLiteral("Purging at flame-out or FP/Blower fault")},
        {{4, 3}, QStringLiteral("Purging at overheating or pump fault")},
    };
    // A pair the table does not know leaves the last text in place.
    const auto known = texts.find({Stage, Mode});
    if (known != texts.end())
        StateText = known->second;
}

QString TCorvaMini::FaultName(quint8 code) const
{
    return CorvaMiniFaultName(code);
}

// Codes with no entry, such as 7 or 11, give an empty string.
QString CorvaMiniFaultName(quint8 code)
{
    static const std::map<int, QString> names = {
        {1, QStringLiteral("Overheat")},
        {2, QStringLiteral("Possible overheat")},
        {3, QStringLiteral("Overheat sensor failure")},
        {4, QStringLiteral("T sensor failure")},
        {5, QStringLiteral("FI failure")},
        {6, QStringLiteral("Tplate sensor failure")},
        {9, QStringLiteral("Plug failure")},
        {10, QStringLiteral("Blower speed too low")},
        {12, QStringLiteral("Voltage boost")},
        {13, QStringLiteral("No further activation attempt is possible")},
        {14, QStringLiteral("Pump failure")},
        {15, QStringLiteral("Low voltage")},
        {16, QStringLiteral("Too long ventilation period")},
        {17, QStringLiteral("FP failure")},
        {20, QStringLiteral("No connection between Control panel and the heater")},
        {27, QStringLiteral("Air pump’ motor won’t rotate")},
        {28, QStringLiteral("Air pump’ motor won’t switch off")},
        {29, QStringLiteral("Flameout count exceeded")},
        {30, QStringLiteral("No connection between Control panel or modem and the heater")},
        {37, QStringLiteral("Locked by Code 13")},
        {78, QStringLiteral("Flameout")},
    };
    const auto known = names.find(code);
    return known != names.end() ? known->second : QString();
}

void TCorvaMini::FillStringGrid()
{
    // Read once; a voltage of zero or below shows as "0 В".
    const double plugVoltage = PlugVoltage();
    const QString degrees = QStringLiteral(" °C");
    const QStringList values = {
        StateText,
        QString::number(WorkTime) + QStringLiteral(" с"),
        ShortestText(BlowerSet),
        ShortestText(BlowerActual),
        FixedText(FuelPumpFrequency, 2) + QStringLiteral(" Гц"),
        plugVoltage > 0 ? FixedText(plugVoltage, 2) + QStringLiteral(" В") : QStringLiteral("0 В"),
        QString::number(Pump()),
        QString::number(Relay()),
        ShortestText(FlameIndicator) + degrees,
        ShortestText(TempOut) + degrees,
        ShortestText(TempOverheat) + degrees,
        ShortestText(TempPlate) + degrees,
        ShortestText(Voltage) + QStringLiteral(" В"),
        FaultText,
    };
    // The rows follow the descriptor's grid captions, fourteen values for fourteen captions, all
    // in column 1.
    for (int row = 0; row < values.size(); ++row)
        View().SetGridCell(1, row, values[row]);
}

void TCorvaMini::AddChartPoints(TPresentation &charts, double x)
{
    // The shared helper gets TempOut as its temperature; overheat is added as its own series.
    AddCurrentChartPoints(charts, *this, PlugVoltage(), x, TempOut);
    charts.AddPoint(TSeries::Toverheat, x, TempOverheat);
}

QString TCorvaMini::RunLogHeader() const
{
    // Eighteen columns, matching RunLogRow field for field; the "T liq." column carries TempOut.
    return QStringLiteral("Stage;Mode;WTime;StTime;MdTime;SB;ASB;FP Freq.;Plug Voltage;Plug PWM impulse/1000;Pump;Relay;"
                          "FI;T liq.;T overheat;T plate;Voltage;FaultCode;");
}

QString TCorvaMini::RunLogRow() const
{
    const QStringList fields = {
        QString::number(Stage),
        QString::number(Mode),
        QString::number(WorkTime),
        QString::number(StageTime),
        QString::number(ModeTime),
        FixedText(BlowerSet, 0),
        FixedText(BlowerActual, 0),
        FixedText(FuelPumpFrequency, 2),
        FixedText(PlugVoltage(), 1),
        FixedText(PlugPwm / 1000, 2),
        QString::number(Pump()),
        QString::number(Relay()),
        FixedText(FlameIndicator, 0),
        FixedText(TempOut, 0),
        FixedText(TempOverheat, 0),
        FixedText(TempPlate, 0),
        FixedText(Voltage, 2),
        QString::number(FaultCode),
    };
    // The trailing separator matches the header's trailing semicolon.
    return fields.join(QLatin1Char(';')) + QLatin1Char(';');
}

void TCorvaMini::Start()
{
    // Sends command 1 to address 3 with sub-address 0; StartRequested is set once the send
    // returns.
    SendCommand(3, 0, 1);
    StartRequested = true;
}

void TCorvaMini::StartWithSettings(qint16 workTime, qint8 workMode, int setpoint, quint8 waitMode, quint8 power)
{
    // The qualified call runs TProduct's own version, not any override between it and this class.
    TProduct::StartWithSettings(workTime, workMode, setpoint, waitMode, power);
}

void TCorvaMini::ApplySettings(qint16 workTime, qint8 workMode, int setpoint, quint8 waitMode, quint8 power)
{
    TProduct::ApplySettings(workTime, workMode, setpoint, waitMode, power);
}

void TCorvaMini::PumpFuel(quint8 count)
{
    TProduct::PumpFuel(count);
}

void TCorvaMini::SetBlower(quint8 rps)
{
    // Refused with a message while running; otherwise command 8 carries the speed as one byte, so
    // rps 60 sends 0x3C.
    if (Running) {
        ShowMessage(QStringLiteral("Unable to perform: Product launched"));
        return;
    }
    SendCommand(3, 0, 8, QByteArray(1, char(rps)));
}

QStringList TCorvaMini::EdrReport() const
{
    return CorvaMiniEdrReport(EepromImage);
}
