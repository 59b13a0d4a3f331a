// Link management of the Hydrel-7: taking over the line at 1200 baud, sending frames, cutting them
// from the receive buffer, identification and the search, and what a lost line keeps.
#include "legacy_liquid/Hydrel7.h"
#include "core/Errors.h"
#include "core/Timer.h"
#include "product/Presentation.h"
#include "serial/ComPort.h"

namespace {
// Fourteen captions for column 0, one per row; the grid's row count comes from this list.
const QStringList GridCaptions = {
    QStringLiteral("Workmode"), QStringLiteral("Worktime"), QStringLiteral("SB"),       QStringLiteral("ASB"),
    QStringLiteral("FP Frequency"), QStringLiteral("Plug Voltage"), QStringLiteral("FI"), QStringLiteral("T liq.1"),
    QStringLiteral("T liq.2"), QStringLiteral("Relay"), QStringLiteral("Pump"),  QStringLiteral("T plate"),
    QStringLiteral("Voltage"), QStringLiteral("Faultcode"),
};

// Request codes of the status stream.
constexpr quint8 StreamOnCode = 19;
constexpr quint8 StreamOffCode = 20;
} // namespace

// Opens the port at 1200 baud and starts the search at once; the grid gets a caption column and a
// blank value column.
THydrelOld::THydrelOld()
{
    Port->SetBaudRate(TBaudRate::Br1200);
    Port->Open();
    SetTitle(SearchingTitle());
    SearchTimer->SetEnabled(true);
    View().SetGridSize(int(GridCaptions.size()), 2);
    for (int row = 0; row < GridCaptions.size(); ++row) {
        View().SetGridCell(0, row, GridCaptions[row]);
        View().SetGridCell(1, row, QString());
    }
    View().SetLegendCaption(TLegendCaption::Liquid, QStringLiteral("T liq.1(°C)"));
    View().SetLegendCaption(TLegendCaption::Overheat, QStringLiteral("T liq.2(°C)"));
    View().ShowPanelSection(TPanelSection::NoBlower);
    View().ShowPanelSection(TPanelSection::CalibrateFI);
    View().ShowPanelSection(TPanelSection::PumpTypes);
}

QString THydrelOld::SearchingTitle() const
{
    return QStringLiteral("Thermoryx Diagnostic - Hydrel-7 - Connecting...");
}

void THydrelOld::SendCommand(const Hydrel7::TRequestBytes &bytes)
{
    try {
        // A released port throws into the catch below, so every failure ends in the log instead of
        // leaving the call.
        if (!Port)
            throw Exception(QStringLiteral("The serial port is released."));
        const QByteArray frame = Hydrel7::BuildFrame(bytes);
        Port->Write(frame);
        View().NoteFrame(TFrameDirection::Sent, frame, true);
        // The watchdog is armed only after a write that did not throw.
        if (ErTimer)
            ErTimer->SetEnabled(true);
    } catch (const std::exception &error) {
        // Entries 2 and 3 of the bytes; for frames built by Request the latter is the command.
        LogOperationError(QStringLiteral("SendCommand"), QStringLiteral("%1,%2[...]").arg(bytes[2]).arg(bytes[3]), error);
    }
}

void THydrelOld::Request(quint8 command, quint8 data, quint8 flags)
{
    // Request(121) sends AA 09 00 00 79 00 00 00 00 2C: command in frame byte 4, data in byte 5,
    // and 0xAA + 0x09 + 0x79 = 300, which is 0x2C mod 256.
    SendCommand({flags, 0, 0, command, data, 0, 0, 0});
}

void THydrelOld::ParseData()
{
    // A decoder that waits (and so pumps events) could bring the receive event back in here; the
    // running extraction takes the new bytes itself.
    if (Parsing)
        return;
    Parsing = true;
    try {
        // Valid frames and dropped pieces both go to the view's frame list, and LineDrops keeps
        // the counts.
        Hydrel7::ExtractFrames(
            RxData,
            [this](const QByteArray &frame) {
                View().NoteFrame(TFrameDirection::Received, frame, true);
                DispatchFrame(frame);
            },
            &LineDrops, [this](const QByteArray &bytes) { View().NoteFrame(TFrameDirection::Received, bytes, false); });
    } catch (const std::exception &error) {
        // An error out of DispatchFrame ends this pass; the unread bytes stay in RxData for the
        // next call.
        LogOperationError(QStringLiteral("ParseData"), error);
    }
    // Cleared after the catch, so a failed pass does not block the next.
    Parsing = false;
}

void THydrelOld::DispatchFrame(const QByteArray &frame)
{
    RestartWatchdog();
    // Bit 4 of the flags tells them apart: 0x19 is a reply, 0x09 a status message; only status
    // messages reach NoteAnswer, though any valid frame restarts the watchdog.
    if (quint8(frame[1]) & Hydrel7::ReplyFlag) {
        Log(QStringLiteral("OK CRC. CMD=") + QString::number(quint8(frame[4])));
        DecodeReply(frame);
    } else {
        NoteAnswer();
        DecodeStatus(frame);
    }
}

void THydrelOld::DecodeReply(const QByteArray &frame)
{
    const auto byte = [&frame](int offset) { return quint8(frame[offset]); };
    switch (byte(4)) {
    case Hydrel7::SerialNumberCode:
        SerialHigh = byte(5);
        // Byte 5 is the high part, bytes 6 to 8 the low part, most significant first: 5 with 01 86
        // A0 gives "050100000".
        SerialLow = qint32(byte(6)) << 16 | qint32(byte(7)) << 8 | byte(8);
        SerialHighText = QString::number(SerialHigh).rightJustified(2, QLatin1Char('0'));
        SerialLowText = QString::number(SerialLow).rightJustified(7, QLatin1Char('0'));
        SerialNumberText = SerialHighText + SerialLowText;
        Log(QStringLiteral("Number: ") + SerialNumberText);
        break;
    case Hydrel7::VersionCode:
        VersionText = QStringLiteral("%1.%2.%3").arg(byte(5)).arg(byte(6)).arg(byte(7));
        Log(QStringLiteral("Version: ") + VersionText);
        SetTitle(QStringLiteral("Thermoryx Diagnostic - Hydrel-7 #") + SerialNumberText
                 + QStringLiteral(" firmware version: ") + VersionText);
        // Identification is marked on the version reply; the title uses whatever serial text is
        // already held.
        MarkIdentified();
        break;
    case 1:
        Log(QStringLiteral("Start OK"));
        StartPending = Confirmed;
        // A requested start while the stage is below 2 begins a new recording; any other start
        // confirmation resumes the current one.
        if (StartRequested && Stage < 2)
            BeginRecording(RunLogHeader());
        else
            ResumeRecording(RunLogHeader());
        break;
    case 3:
        Log(QStringLiteral("Stop OK"));
        StopPending = Confirmed;
        break;
    case 18:
        FiResult = byte(5);
        FiResultAnswered = true;
        break;
    case 118:
        // The stored value comes three times; when the copies differ none of them is trusted, and
        // nothing else (the flame indicator least of all) takes a value from them.
        FiOldValue = byte(5);
        FiOldValueAnswered = byte(5) == byte(6) && byte(6) == byte(7);
        if (FiOldValueAnswered)
            FiResult = byte(5);
        break;
    case 119:
        Log(QStringLiteral("EEPROM READ!"));
        EepromReply = {byte(6), byte(7), byte(8)};
        EepromAnswered = true;
        break;
    case 123:
        Log(QStringLiteral("Set Pump OK"));
        // Cleared to None, not marked Confirmed as start and stop are.
        PumpTypePending = None;
        break;
    default:
        break;
    }
}

void THydrelOld::RequestSerialNumber()
{
    Request(Hydrel7::SerialNumberCode);
}

void THydrelOld::RequestVersion()
{
    Request(Hydrel7::VersionCode);
}

void THydrelOld::StartPolling()
{
    Request(StreamOnCode);
}

void THydrelOld::StopPolling()
{
    Request(StreamOffCode);
    // The stream counts as stopped once the request is sent, without waiting for a reply.
    StatusActive = false;
}

void THydrelOld::ClearDecodedValues()
{
    // Saved before the base reset and put back after it.
    const double liquid1 = TempLiquid1;
    const double liquid2 = TempLiquid2;
    TProduct::ClearDecodedValues();
    TempLiquid1 = liquid1;
    TempLiquid2 = liquid2;
    StartPending = None;
    StopPending = None;
    PumpTypePending = None;
    Relay = 0;
    Pump = 0;
}
