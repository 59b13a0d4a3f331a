#include "app/dlgPortSelect.h"
#include "app/PortCaption.h"
#include "core/Dialogs.h"
#include "core/Errors.h"
#include "serial/ComErrors.h"
#include "serial/QtSerialChannel.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSettings>
#include <QSignalBlocker>
#include <QTimer>
#include <memory>

namespace {
std::unique_ptr<QSettings> Settings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Thermoryx"),
                                       QStringLiteral("Thermoryx Diagnostic"));
}
const QString LastPortKey = QStringLiteral("connection/lastPort");

// The inventory of the system: USB serial adapters with their device descriptions.
QList<TAdapterInfo> SystemAdapters()
{
    QList<TAdapterInfo> adapters;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
#ifdef Q_OS_WIN
        // The inventory's caption of the device, cut as the adapter captions are.
        const auto entry = PortEntryFromCaption(info.description() + QStringLiteral(" (") + info.portName()
                                                + QLatin1Char(')'));
        if (!entry)
            continue;
        adapters.append({*entry, info.description(), info.manufacturer(), info.serialNumber()});
#else
        // A USB serial adapter is a port with a USB vendor id; built-in ports have none.
        if (info.hasVendorIdentifier())
            adapters.append({info.portName(), info.description(), info.manufacturer(), info.serialNumber()});
#endif
    }
    return adapters;
}
// Opens the port through the channel the program connects with, at a common speed, and closes it.
QString OpenProblem(const QString &port)
{
    try {
        TQtSerialChannel channel;
        channel.Open(port, 9600);
        channel.Close();
        return QString();
    } catch (const EComPort &error) {
        // The cause in words ("No such file or directory", "Permission denied: add your user to the
        // dialout group") tells the technician more than the port's message number.
        const QString cause = PortFailureCause(error.SystemCode);
        return cause.isEmpty() ? ErrorMessage(error) : cause;
    } catch (const std::exception &error) {
        return ErrorMessage(error);
    }
}
} // namespace

TfrmPortSelect::TfrmPortSelect(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Choose adapter"));
    setFixedSize(371, 96);
    lblPort = new QLabel(QStringLiteral("Port:"), this);
    lblPort->move(16, 10);
    cbPort = new QComboBox(this);
    cbPort->setEditable(true);
    cbPort->setGeometry(48, 8, 97, cbPort->sizeHint().height());
    lblAdapter = new QLabel(this);
    lblAdapter->setGeometry(152, 4, 212, 86);
    lblAdapter->setWordWrap(true);
    lblAdapter->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setGeometry(8, 40, 75, 25);
    btnOk->setDefault(true);
    btnExit = new QPushButton(QStringLiteral("Exit"), this);
    btnExit->setGeometry(88, 40, 58, 25);
    connect(btnOk, &QPushButton::clicked, this, &TfrmPortSelect::OkClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbPort, &QComboBox::currentIndexChanged, this, &TfrmPortSelect::ShowDetails);
    // A typed port is as good as a listed one: OK is there as soon as there is a name to try.
    connect(cbPort, &QComboBox::editTextChanged, this, [this](const QString &text) {
        btnOk->setEnabled(!text.trimmed().isEmpty());
        if (cbPort->findText(text) < 0)
            ShowDetails();
    });
    RefreshTimer = new QTimer(this);
    RefreshTimer->setInterval(1000);
    connect(RefreshTimer, &QTimer::timeout, this, &TfrmPortSelect::Refresh);
}

std::function<QList<TAdapterInfo>()> &TfrmPortSelect::Inventory()
{
    static std::function<QList<TAdapterInfo>()> inventory = SystemAdapters;
    return inventory;
}

QStringList TfrmPortSelect::AdapterPorts()
{
    QStringList entries;
    for (const TAdapterInfo &adapter : Inventory()())
        entries << adapter.Port;
    return entries;
}

std::function<QString(const QString &)> &TfrmPortSelect::Probe()
{
    static std::function<QString(const QString &)> probe = OpenProblem;
    return probe;
}

QString TfrmPortSelect::NoAdapterHint()
{
    return QStringLiteral("No adapter found. Check that the cable is plugged in, that the adapter's driver is "
                          "installed, and that your user is in the dialout group; or type the port's name or path.");
}

QString TfrmPortSelect::LastPort()
{
    return Settings()->value(LastPortKey).toString();
}

void TfrmPortSelect::FillPorts()
{
    FillFromAdapters(Inventory()());
}

void TfrmPortSelect::FillFrom(const QStringList &entries)
{
    QList<TAdapterInfo> adapters;
    for (const QString &entry : entries)
        adapters.append({entry, {}, {}, {}});
    FillFromAdapters(adapters);
}

void TfrmPortSelect::FillFromAdapters(const QList<TAdapterInfo> &adapters)
{
    Listed = adapters;
    cbPort->clear();
    for (const TAdapterInfo &adapter : adapters) {
        cbPort->addItem(adapter.Port);
        const QStringList about = {adapter.Description, adapter.Maker, adapter.SerialNumber};
        cbPort->setItemData(cbPort->count() - 1, about.join(QLatin1Char('\n')).trimmed(), Qt::ToolTipRole);
    }
    if (!adapters.isEmpty()) {
        // The adapter chosen last time first, when it is there; otherwise the first in the list.
        const int last = cbPort->findText(LastPort());
        cbPort->setCurrentIndex(last >= 0 ? last : 0);
    }
    btnOk->setEnabled(!cbPort->currentText().trimmed().isEmpty());
    ShowDetails();
}

void TfrmPortSelect::Refresh()
{
    const QList<TAdapterInfo> now = Inventory()();
    QStringList ports;
    for (const TAdapterInfo &adapter : now)
        ports << adapter.Port;
    QStringList listed;
    for (const TAdapterInfo &adapter : std::as_const(Listed))
        listed << adapter.Port;
    if (ports == listed)
        return;
    // The entry the user has picked stays picked when its adapter is still there; a name being typed
    // stays as it is, with the cursor where it was.
    const QString text = cbPort->currentText();
    const int cursor = cbPort->lineEdit() ? cbPort->lineEdit()->cursorPosition() : 0;
    const bool picked = cbPort->currentIndex() >= 0 && cbPort->itemText(cbPort->currentIndex()) == text;
    const QSignalBlocker quiet(cbPort);
    FillFromAdapters(now);
    const int at = cbPort->findText(text);
    if (at >= 0) {
        cbPort->setCurrentIndex(at);
    } else if (!picked && !text.isEmpty()) {
        cbPort->setCurrentIndex(-1);
        cbPort->setEditText(text);
    }
    if (cbPort->lineEdit() && cbPort->currentText() == text)
        cbPort->lineEdit()->setCursorPosition(cursor);
    btnOk->setEnabled(!cbPort->currentText().trimmed().isEmpty());
    ShowDetails();
}

void TfrmPortSelect::ShowDetails()
{
    lblAdapter->setStyleSheet(QString());
    const int at = cbPort->currentIndex();
    if (Listed.isEmpty() && cbPort->currentText().isEmpty()) {
        lblAdapter->setText(NoAdapterHint());
        return;
    }
    if (at < 0 || at >= Listed.size() || cbPort->itemText(at) != cbPort->currentText()) {
        lblAdapter->clear();
        return;
    }
    const TAdapterInfo &adapter = Listed[at];
    QStringList about;
    for (const QString &part : {adapter.Description, adapter.Maker})
        if (!part.isEmpty())
            about << part;
    if (!adapter.SerialNumber.isEmpty())
        about << QStringLiteral("S/N ") + adapter.SerialNumber;
    lblAdapter->setText(about.join(QStringLiteral(", ")));
}

void TfrmPortSelect::ShowProblem(const QString &text)
{
    lblAdapter->setStyleSheet(QStringLiteral("color: #b00000"));
    lblAdapter->setText(text);
}

void TfrmPortSelect::showEvent(QShowEvent *event)
{
    FillPorts();
    RefreshTimer->start();
    QDialog::showEvent(event);
}

void TfrmPortSelect::hideEvent(QHideEvent *event)
{
    RefreshTimer->stop();
    QDialog::hideEvent(event);
}

void TfrmPortSelect::OkClick()
{
    const QString entry = cbPort->currentText().trimmed();
    if (entry.isEmpty()) {
        ShowProblem(QStringLiteral("No port chosen"));
        return;
    }
    const bool listed = cbPort->findText(entry) >= 0;
#ifdef Q_OS_WIN
    const auto number = PortNumberFromEntry(entry);
    const QString port = number && *number > 0 ? QStringLiteral("COM") + QString::number(*number) : entry;
#else
    const QString port = entry;
#endif
    // A listed adapter is known to the system; a typed one is tried first, so that a misspelt name or
    // a port without access is told here rather than by the handler that would search on it.
    if (!listed) {
        const QString problem = Probe()(port);
        if (!problem.isEmpty()) {
            ShowProblem(QStringLiteral("%1 cannot be opened: %2").arg(port, problem));
            return;
        }
    }
    Chosen = port;
    Settings()->setValue(LastPortKey, Chosen);
    accept();
}
