#pragma once
#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

// One serial adapter of the inventory: its port entry and what the system says about the device.
struct TAdapterInfo {
    QString Port;
    QString Description;
    QString Maker;
    QString SerialNumber;
};

// The adapter dialog: lists the ports of USB serial adapters and returns the chosen port name; a port
// name or path typed in (an adapter not listed, a pseudo-terminal) is taken once it opens, and the
// reason it does not is shown otherwise. "Exit" and the close box leave the dialog without a port.
// While it is open it looks at the inventory once a second, so an adapter plugged in meanwhile
// appears, without losing the entry picked or the text being typed; the adapter chosen last is
// offered first; with none found it says what to check.
class TfrmPortSelect : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPortSelect(QWidget *parent = nullptr);

    // Fills the list from the adapter inventory, as when the dialog is shown.
    void FillPorts();
    // The ports offered, in inventory order; tests set it directly through FillFrom.
    void FillFrom(const QStringList &entries);
    void FillFromAdapters(const QList<TAdapterInfo> &adapters);
    // "COMn" on Windows; on Linux the device name as listed.
    QString ChosenPort() const { return Chosen; }

    QLabel *lblPort;
    QComboBox *cbPort;
    QLabel *lblAdapter;
    QPushButton *btnOk;
    QPushButton *btnExit;
    QTimer *RefreshTimer;

    // The port entries of the USB serial adapters the system knows now.
    static QStringList AdapterPorts();
    // Where the adapters come from: the system's inventory; tests stand another in.
    static std::function<QList<TAdapterInfo>()> &Inventory();
    // The port chosen with "OK" last time, kept between runs of the program.
    static QString LastPort();
    // Opens a typed port as the program would and closes it again: empty when it opens, else why not.
    // Tests stand another in.
    static std::function<QString(const QString &port)> &Probe();
    // Shown while no adapter is found.
    static QString NoAdapterHint();
    // Reads the inventory again and lists it anew when its adapters have changed (RefreshTimer).
    void Refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void OkClick();
    void ShowDetails();
    void ShowProblem(const QString &text);

    QString Chosen;
    QList<TAdapterInfo> Listed;
};
