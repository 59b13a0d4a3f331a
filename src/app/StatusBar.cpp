/*
 * Builds the main window's status bar from labels and one button, and keeps their texts current.
 * The constructor puts the port, the state and the misfit warning on the left, with the warning
 * taking all the stretch. The recording, history, frame counts, last run and folder button go on
 * the right as permanent widgets. The frame counters live in the bar and are reset only when a
 * connection enters Opening, which also clears the warning. The last saved path is kept so the
 * folder button can open its folder through OpenUrl, a replaceable function, and fall back to a
 * message.
 */
#include "app/StatusBar.h"
#include "core/Dialogs.h"
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QUrl>

namespace {
// A label of one line that keeps its whole text but draws what fits, cut with "..." at the end; it
// asks for no width of its own, so a long text never widens the window nor grows the bar.
class TOneLineLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }
    // The preferred width is the whole text's, so with room to spare the full warning shows; the
    // zero minimum above is what lets the layout shrink it.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()), fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The pen takes the label's own foreground colour, so the red palette set in the
        // constructor is what the drawn text uses.
        painter.setPen(palette().color(foregroundRole()));
        // Eliding to the contents rect's width puts the "..." at the visible right edge, inside
        // the label's margins.
        const QRect room = contentsRect();
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }
};
} // namespace

TStatusBar::TStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    lblPort = new QLabel(this);
    lblState = new QLabel(this);
    lblState->setObjectName(QStringLiteral("lblState"));
    // The warning is longer than a laptop screen is wide: one line of the bar shows what fits, the
    // whole text is its tip (and in the log).
    lblMisfit = new TOneLineLabel(this);
    lblMisfit->setObjectName(QStringLiteral("lblMisfit"));
    // WindowText is the foreground role the paint event draws with, so this palette colours the
    // one-line label.
    QPalette warningColours = lblMisfit->palette();
    warningColours.setColor(QPalette::WindowText, QColor(0xb0, 0, 0));
    lblMisfit->setPalette(warningColours);
    QFont bold = lblMisfit->font();
    bold.setBold(true);
    lblMisfit->setFont(bold);
    lblMisfit->hide();
    lblRecording = new QLabel(this);
    lblRecording->setObjectName(QStringLiteral("lblRecording"));
    lblRecording->hide();
    lblHistory = new QLabel(this);
    lblHistory->setObjectName(QStringLiteral("lblHistory"));
    lblHistory->setStyleSheet(QStringLiteral("color: red"));
    lblHistory->hide();
    lblFrames = new QLabel(this);
    lblRun = new QLabel(this);
    btnOpenFolder = new QToolButton(this);
    btnOpenFolder->setText(QStringLiteral("Open folder"));
    btnOpenFolder->setToolTip(QStringLiteral("Open the folder of the saved run in the file manager"));
    btnOpenFolder->setEnabled(false);
    addWidget(lblPort);
    addWidget(lblState);
    // Stretch 1 gives the warning all spare room on the left, while the permanent widgets keep to
    // the right edge.
    addWidget(lblMisfit, 1);
    addPermanentWidget(lblRecording);
    addPermanentWidget(lblHistory);
    addPermanentWidget(lblFrames);
    addPermanentWidget(lblRun);
    addPermanentWidget(btnOpenFolder);
    connect(btnOpenFolder, &QToolButton::clicked, this, &TStatusBar::OpenFolder);
    // Starts in the no-port state with the counters shown at zero, so the state and frame labels
    // have text before the first connection.
    ShowConnectionState(TConnectionState::NoPort, QString());
    ShowFrames();
}

std::function<bool(const QUrl &)> &TStatusBar::OpenUrl()
{
    // One function kept for the program's life; assigning through the returned reference changes
    // how every later folder click opens its URL. It returns whether the desktop took the URL.
    static std::function<bool(const QUrl &)> open = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return open;
}

void TStatusBar::ShowPort(const QString &name, qint32 bitsPerSecond)
{
    lblPort->setText(QStringLiteral("%1, %2 bit/s").arg(name).arg(bitsPerSecond));
}

void TStatusBar::ShowNoModel(const QString &portName, qint32 bitsPerSecond)
{
    // An empty port name means none was chosen: the port label is cleared, and the state says how
    // to choose one instead of asking for a model.
    if (portName.isEmpty()) {
        lblPort->clear();
        lblState->setText(QStringLiteral("No port chosen: choose the adapter in Connection > Choose adapter..."));
        return;
    }
    ShowPort(portName, bitsPerSecond);
    lblState->setText(QStringLiteral("No model chosen: choose the heater in Choose a product"));
}

QString TStatusBar::StateText(TConnectionState state, const QString &detail)
{
    switch (state) {
    case TConnectionState::NoPort:
        // A detail names the port: detail "COM3" gives "Port COM3 not open".
        return detail.isEmpty() ? QStringLiteral("No port open") : QStringLiteral("Port %1 not open").arg(detail);
    case TConnectionState::Opening: return QStringLiteral("Opening the port...");
    case TConnectionState::Searching:
        // A long search without an answer says what to try.
        return detail.isEmpty() ? QStringLiteral("Searching for the heater...")
                                : QStringLiteral("Searching for the heater... ") + detail;
    case TConnectionState::Identified: return QStringLiteral("Connected: %1").arg(detail);
    case TConnectionState::Lost: return QStringLiteral("Connection lost, searching again");
    case TConnectionState::AdapterMissing:
        return QStringLiteral("Adapter missing: waiting for %1 to come back").arg(detail);
    }
    // Reached only for a value outside the listed states, which then shows an empty state text.
    return QString();
}

void TStatusBar::ShowConnectionState(TConnectionState state, const QString &detail)
{
    // Only a new connection resets. The counters and the misfit warning stay through Lost and
    // Searching, so drops and the warning remain visible across reconnects.
    if (state == TConnectionState::Opening) {
        Received = 0;
        Dropped = 0;
        ShowFrames();
        ShowMisfit(QString());
    }
    lblState->setText(StateText(state, detail));
}

void TStatusBar::ShowMisfit(const QString &warning)
{
    lblMisfit->setText(warning);
    lblMisfit->setToolTip(warning);
    lblMisfit->setVisible(!warning.isEmpty());
}

void TStatusBar::CountFrame(TFrameDirection direction, bool valid)
{
    if (direction != TFrameDirection::Received)
        return;
    // Sent frames are not counted. A valid received frame adds to Received, an invalid one to
    // Dropped, and the label is redrawn each time.
    ++(valid ? Received : Dropped);
    ShowFrames();
}

void TStatusBar::ShowFrames()
{
    lblFrames->setText(QStringLiteral("Frames received: %1, dropped: %2").arg(Received).arg(Dropped));
}

void TStatusBar::ShowSavedRun(const QString &path)
{
    SavedRun = path;
    // Only the file name is shown, with the full native path as the tip: "/runs/a.csv" shows "Last
    // run: a.csv". An empty path clears the label and disables the button.
    lblRun->setText(path.isEmpty() ? QString() : QStringLiteral("Last run: %1").arg(QFileInfo(path).fileName()));
    lblRun->setToolTip(QDir::toNativeSeparators(path));
    btnOpenFolder->setEnabled(!path.isEmpty());
}

void TStatusBar::ShowRecording(qint64 seconds, qint64 rows)
{
    // Hours are not wrapped at 24: 45296 seconds gives 12:34:56 and 90000 gives 25:00:00.
    const QString elapsed = QStringLiteral("%1:%2:%3")
                                .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // The singular is used only for exactly one row; zero reads "0 rows".
    const QString count = rows == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(rows);
    lblRecording->setText(QStringLiteral("Recording: %1, %2").arg(elapsed, count));
    lblRecording->show();
}

void TStatusBar::EndRecording()
{
    // The text is cleared as well as hidden, so RecordingText reads empty once the recording ends.
    lblRecording->clear();
    lblRecording->hide();
}

void TStatusBar::OpenFolder()
{
    if (SavedRun.isEmpty())
        return;
    // The folder is the saved file's absolute directory, passed to the desktop as a file URL.
    const QString folder = QFileInfo(SavedRun).absolutePath();
    if (OpenUrl()(QUrl::fromLocalFile(folder)))
        return;
    // No file manager on this desktop (or none that answered): the technician still learns where the file is.
    ShowMessage(QStringLiteral("No file manager could be opened. The run log \"%1\" is in the folder:\n%2")
                    .arg(QFileInfo(SavedRun).fileName(), QDir::toNativeSeparators(folder)));
}

QString TStatusBar::PortText() const { return lblPort->text(); }
QString TStatusBar::StateText() const { return lblState->text(); }
QString TStatusBar::MisfitText() const { return lblMisfit->text(); }
QString TStatusBar::FramesText() const { return lblFrames->text(); }
QString TStatusBar::SavedRunText() const { return lblRun->text(); }
QString TStatusBar::RecordingText() const { return lblRecording->text(); }

// Both history states share one label; the reason is kept only in its tip.
void TStatusBar::ShowHistoryOff(const QString &reason)
{
    lblHistory->setText(QStringLiteral("History off"));
    lblHistory->setToolTip(reason);
    lblHistory->show();
}

void TStatusBar::ShowHistoryWaiting(const QString &reason)
{
    lblHistory->setText(QStringLiteral("History waiting"));
    lblHistory->setToolTip(reason);
    lblHistory->show();
}

void TStatusBar::HideHistory()
{
    // Clearing the text and the tip as well as hiding makes HistoryText empty again.
    lblHistory->hide();
    lblHistory->clear();
    lblHistory->setToolTip(QString());
}

QString TStatusBar::HistoryText() const { return lblHistory->text(); }
