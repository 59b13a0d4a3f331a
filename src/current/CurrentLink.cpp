// Link management of the current family: the model's descriptor applied at creation, sending
// frames, cutting answers from the receive buffer, the search requests, identification and the
// keep-alive.
#include "current/CurrentFrame.h"
#include "current/CurrentProduct.h"
#include "core/Errors.h"
#include "core/Timer.h"
#include "product/Presentation.h"
#include "serial/ComPort.h"

namespace {
// Whether the answer's payload reaches the whole field: the CRC bytes are never taken for data.
bool CarriesField(const QByteArray &frame, int offset, int width)
{
    // The payload ends at 5 plus the length byte. A length of 50 ends it at 55, so a two-byte
    // field at 54 is not carried while one at 53 is.
    const int payloadEnd = frame.size() >= 3 ? 5 + quint8(frame[2]) : 0;
    return offset + width <= payloadEnd && offset + width <= frame.size();
}
} // namespace

TCurrentProduct::TCurrentProduct(const TCurrentModel &model) : Model(model)
{
    // The descriptor is applied in order: the speed before opening, then the title and the search
    // timer. Then come the panel sections, the legend changes and a two-column grid, with captions
    // in column 0 and blank values in column 1.
    Port->SetBaudRate(Model.BaudRate);
    Port->Open();
    // An empty CreationTitle falls back to the searching title.
    SetTitle(Model.CreationTitle.isEmpty() ? SearchingTitle() : Model.CreationTitle);
    SearchTimer->SetEnabled(true);
    for (TPanelSection section : Model.PanelSections)
        View().ShowPanelSection(section);
    for (TLegendEntry entry : Model.HiddenLegendEntries)
        View().HideLegendEntry(entry);
    for (const auto &[caption, text] : Model.LegendCaptions)
        View().SetLegendCaption(caption, text);
    View().SetGridSize(int(Model.GridCaptions.size()), 2);
    for (int row = 0; row < Model.GridCaptions.size(); ++row) {
        View().SetGridCell(0, row, Model.GridCaptions[row]);
        View().SetGridCell(1, row, QString());
    }
}

void TCurrentProduct::SendCommand(quint8 address, quint8 subAddress, quint8 command, const QByteArray &payload)
{
    // An exception from framing or writing skips the watchdog arm and is logged, not passed on.
    try {
        WriteFrame(BuildCurrentFrame(address, subAddress, command, payload));
        ArmWatchdogOnSend();
    } catch (const std::exception &error) {
        LogOperationError(QStringLiteral("SendCommand"),
                          QStringLiteral("%1,%2,%3[...]").arg(address).arg(subAddress).arg(command), error);
    }
}

void TCurrentProduct::WriteFrame(const QByteArray &frame)
{
    // SendCommand catches this and logs it.
    if (!Port)
        throw Exception(QStringLiteral("The serial port is released."));
    Port->Write(frame);
    View().NoteFrame(TFrameDirection::Sent, frame, true);
}

void TCurrentProduct::ArmWatchdogOnSend()
{
    if (ErTimer)
        ErTimer->SetEnabled(true);
}

void TCurrentProduct::ParseData()
{
    // A decoder that pumps events could bring the receive event back in here; the running extraction
    // takes the new bytes itself.
    if (Parsing)
        return;
    // Cleared after the catch, so a failing extraction does not block later parsing.
    Parsing = true;
    try {
        // Whole frames are noted with the flag true and dispatched; the last callback notes
        // leftover bytes with it false.
        ExtractCurrentFrames(
            RxData,
            [this](const QByteArray &frame) {
                View().NoteFrame(TFrameDirection::Received, frame, true);
                DispatchFrame(frame);
            },
            nullptr, [this](const QByteArray &bytes) { View().NoteFrame(TFrameDirection::Received, bytes, false); });
    } catch (const std::exception &error) {
        LogOperationError(QStringLiteral("ParseData"), error);
    }
    Parsing = false;
}

void TCurrentProduct::DispatchFrame(const QByteArray &frame)
{
    // Any valid frame proves the line alive.
    RestartWatchdog();
    // Byte 4 is the command: status 1, serial 4, version 6, EEPROM block 11. Any other frame only
    // restarts the watchdog.
    switch (quint8(frame[4])) {
    case 1:
        DecodeStatus(frame);
        break;
    case 4:
        DecodeSerialNumber(frame);
        break;
    case 6:
        DecodeVersion(frame);
        break;
    case 11:
        DecodeEepromBlock(frame);
        break;
    default:
        break;
    }
}

// Example: a length byte of 3 ends the payload at 8, so offset 8 reads 0 even when CRC bytes sit
// there.
quint8 TCurrentProduct::FrameByte(const QByteArray &frame, int offset)
{
    // A short answer reads as zeros past its payload; the CRC bytes are never taken for data.
    const int payloadEnd = frame.size() >= 3 ? 5 + quint8(frame[2]) : 0;
    if (offset < 0 || offset >= payloadEnd || offset >= frame.size())
        return 0;
    return quint8(frame[offset]);
}

void TCurrentProduct::DecodeBlower(const QByteArray &frame, int offset, double limit)
{
    BlowerSet = FrameByte(frame, offset);
    // With a limit of 150, a byte of 200 reads as 0.
    if (BlowerSet > limit)
        BlowerSet = 0;
    BlowerActual = FrameByte(frame, offset + 1);
    if (BlowerActual > limit)
        BlowerActual = 0;
}

void TCurrentProduct::NoteCarried(const QByteArray &frame, TReading reading, int offset, int width)
{
    SetReadingCarried(reading, CarriesField(frame, offset, width));
}

// The probe uses this without a product. It returns nullopt when the answer stops short of the
// field, and tenths of a volt otherwise: 0x00 0x7C gives 12.4.
std::optional<double> TCurrentProduct::StatusSupply(const QByteArray &frame, const TCurrentModel &model)
{
    if (!CarriesField(frame, model.SupplyOffset, 2))
        return std::nullopt;
    return FrameBE(frame, model.SupplyOffset, 2) / 10.0;
}

std::optional<double> TCurrentProduct::StatusFlame(const QByteArray &frame, const TCurrentModel &model)
{
    if (!CarriesField(frame, model.FlameOffset, 2))
        return std::nullopt;
    // Kelvin to Celsius: 0x01 0x2C is 300, giving 27.
    return double(FrameBE(frame, model.FlameOffset, 2)) - 273;
}

void TCurrentProduct::DecodeSupply(const QByteArray &frame)
{
    // Always assigned, as 0 when the field lies past the payload; the carried note tells the two
    // apart.
    Voltage = FrameBE(frame, Model.SupplyOffset, 2) / 10.0;
    NoteCarried(frame, TReading::Supply, Model.SupplyOffset, 2);
}

void TCurrentProduct::DecodeFlame(const QByteArray &frame)
{
    FlameIndicator = double(FrameBE(frame, Model.FlameOffset, 2)) - 273;
    NoteCarried(frame, TReading::Flame, Model.FlameOffset, 2);
}

quint32 TCurrentProduct::FrameBE(const QByteArray &frame, int offset, int width)
{
    quint32 value = 0;
    // Big-endian through FrameByte, so bytes past the payload count as 0.
    for (int i = 0; i < width; ++i)
        value = (value << 8) | FrameByte(frame, offset + i);
    return value;
}

void TCurrentProduct::DecodeSerialNumber(const QByteArray &frame)
{
    // One-byte layout: high part at byte 5, low part at 6..8. Two-byte layout: high part at 5..6,
    // low part at 7..9.
    const int highBytes = Model.Serial == TSerialLayout::TwoByteHigh ? 2 : 1;
    SerialHigh = qint32(FrameBE(frame, 5, highBytes));
    SerialLow = qint32(FrameBE(frame, 5 + highBytes, 3));
    SerialHighText = QString::number(SerialHigh).rightJustified(2, QLatin1Char('0'));
    SerialLowText = QString::number(SerialLow).rightJustified(7, QLatin1Char('0'));
    // Padded to 2 and 7 digits: a high part of 3 and a low part of 12345 give "030012345".
    SerialNumberText = SerialHighText + SerialLowText;
    Log(QStringLiteral("Number: ") + SerialNumberText);
}

void TCurrentProduct::DecodeVersion(const QByteArray &frame)
{
    QStringList parts;
    if (Model.Version == TVersionLayout::FiveBytes) {
        for (int offset = 5; offset <= 9; ++offset)
            parts << QString::number(FrameByte(frame, offset));
    } else {
        const quint8 minor = FrameByte(frame, 7);
        parts << QString::number(FrameBE(frame, 5, 2)) << QString::number(minor & 127)
              << QString::number(minor >> 7) << QString::number(FrameByte(frame, 8));
    }
    VersionText = parts.join(QLatin1Char('.'));
    Log(QStringLiteral("Version: ") + VersionText);
    // The title is set from the version answer and shows whatever serial text was decoded before
    // it.
    SetTitle(IdentifiedTitle());
    MarkIdentified();
}

QString TCurrentProduct::SearchingTitle() const
{
    return QStringLiteral("Thermoryx Diagnostic - ") + Model.TitleName + QStringLiteral(" - Connecting...");
}

QString TCurrentProduct::IdentifiedTitle() const
{
    return QStringLiteral("Thermoryx Diagnostic - ") + Model.TitleName + QStringLiteral(" #") + SerialNumberText
           + QStringLiteral(" firmware version: ") + VersionText;
}

void TCurrentProduct::RequestSerialNumber()
{
    SendCommand(3, 0, 4);
}

void TCurrentProduct::RequestVersion()
{
    SendCommand(3, 0, 6);
}

void TCurrentProduct::StartPolling()
{
    SendCommand(3, 0, 7, QByteArray(1, '\1'));
    // StreamAsked records that the stream was asked for, so the keep-alive can ask again.
    StreamAsked = true;
}

void TCurrentProduct::StopPolling()
{
    SendCommand(3, 0, 7, QByteArray(1, '\0'));
    StreamAsked = false;
    StatusActive = false;
}

void TCurrentProduct::TimerEvent(QObject *sender)
{
    try {
        TraceTimerEvent(QStringLiteral(" TimerEvent"));
        // The keep-alive sends command 0 to address 2 on every tick.
        SendCommand(2, 0, 0);
        // A heater that missed the stream request, or restarted and so forgot it, still answers the
        // keep-alive: the watchdog sees a live line that brings no status. The stream is asked for
        // again until it comes.
        if (StreamAsked && !StatusSinceTick)
            StartPolling();
        // Cleared each tick, so the check above covers one interval at a time.
        StatusSinceTick = false;
    } catch (const std::exception &error) {
        LogOperationError(QStringLiteral("TimerEvent"), SenderName(sender), error);
    }
}

void TCurrentProduct::ClearDecodedValues()
{
    // TempExternal survives the base clear, so the external reading is kept across it.
    const double external = TempExternal;
    TProduct::ClearDecodedValues();
    TempExternal = external;
}
