/*
 * Shows the protocol trace as text and can copy it to a file. Each noted frame becomes one line,
 * built by TraceLineText from a time, direction, bytes and validity, and is appended to a
 * read-only, unwrapped, monospace list. While File is open the same line is also written to it
 * through WriteAll. The single button either asks for a file and calls Record, or calls
 * StopRecording. A failed open or write closes the file and sends one line to OnLog.
 */
#include "views/fTrace.h"
#include "core/FileWriting.h"
#include "core/Scheduler.h"
#include "product/RunLogFile.h"
#include "product/TraceLine.h"
#include "views/SavePath.h"
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTrace::TfrmTrace(QWidget *parent)
    : QWidget(parent), List(new QPlainTextEdit(this)), RecordButton(new QPushButton(this))
{
    setWindowTitle(QStringLiteral("Trace"));
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    resize(700, 400);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(List);
    layout->addWidget(RecordButton);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    List->setFont(font);
    List->setReadOnly(true);
    List->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The list drops its oldest lines past MaxLines, so Lines() never returns more than the last
    // MaxLines.
    List->setMaximumBlockCount(MaxLines);
    RecordButton->setText(QStringLiteral("Record to file..."));
    // The default asks through a save dialog; tests replace AskRecordPath before pressing the
    // button.
    AskRecordPath = [this](const QString &proposed) {
        return FileDialogSavePath(this, QStringLiteral("Record the trace to"), proposed,
                                  QStringLiteral("Trace (*.trace);;All files (*)"));
    };
    // Recording() is File.isOpen(), so after a write failure closes the file the next press asks
    // for a file again.
    connect(RecordButton, &QPushButton::clicked, this, [this] {
        if (Recording())
            StopRecording();
        else
            ChooseFile();
    });
}

QString TfrmTrace::ProposedRecordPath() const
{
    // With Heater unset the serial number is empty, and the proposed name is built without it.
    const QString serialNumber = Heater ? Heater().SerialNumber : QString();
    return RunLogFolder()
           + ExportFileName(serialNumber, QDateTime::currentDateTime(), QStringLiteral("trace"), QStringLiteral("trace"));
}

void TfrmTrace::ChooseFile()
{
    const QString path = FinishSavePath(AskRecordPath(ProposedRecordPath()), QStringLiteral("trace"));
    // An empty answer (a cancelled dialog) leaves the current recording state as it was.
    if (!path.isEmpty())
        Record(path);
}

QDateTime TfrmTrace::NowTime()
{
    const qint64 tick = TScheduler::Instance().Now();
    // The first note pins both clocks. For example, a first note at tick 1000 and a later one at
    // tick 3500 gets StartTime plus 2500 ms.
    if (!StartTime.isValid()) {
        StartTime = QDateTime::currentDateTime();
        StartTick = tick;
    }
    return StartTime.addMSecs(tick - StartTick);
}

void TfrmTrace::Note(TFrameDirection direction, const QByteArray &bytes, bool valid)
{
    const QString line = TraceLineText({NowTime(), direction, bytes, valid});
    List->appendPlainText(line);
    // The line is always shown; only the file write depends on recording.
    if (!File.isOpen())
        return;
    // Fail closes the file, so later notes stop writing and the error is logged only once.
    if (const int error = WriteAll(File.handle(), line.toUtf8() + '\n'))
        Fail(QStringLiteral("Cannot write the trace file "), SystemCause(error));
}

QStringList TfrmTrace::Lines() const
{
    const QString text = List->toPlainText();
    // Splitting an empty text would give one empty line; an empty list is returned instead.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

bool TfrmTrace::Record(const QString &path)
{
    // This closes any earlier file first, so Record on another path ends the old recording.
    StopRecording();
    File.setFileName(path);
    // Truncate replaces an existing file; lines go through the raw handle, so QFile keeps no
    // buffer of its own.
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        Fail(QStringLiteral("Cannot write the trace file "), File.errorString());
        return false;
    }
    RecordButton->setText(QStringLiteral("Stop recording"));
    return true;
}

void TfrmTrace::StopRecording()
{
    File.close();
    RecordButton->setText(QStringLiteral("Record to file..."));
}

void TfrmTrace::Fail(const QString &what, const QString &cause)
{
    const QString line = what + File.fileName() + QStringLiteral(": ") + cause;
    StopRecording();
    if (OnLog)
        OnLog(line);
}

void TfrmTrace::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the widget alive; the main window does the hiding.
    event->ignore();
    emit HideWanted();
}
