// The adapter dialog over a stand-in inventory: each adapter's description, maker and serial number
// beside its port, adapters that come and go while the dialog is open, and the adapter chosen last
// offered first next time.
#include "app/dlgPortSelect.h"
#include "core/Dialogs.h"
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

namespace {
// Drives TfrmPortSelect against a replaceable inventory. init swaps TfrmPortSelect::Inventory()
// for a lambda that returns the member Plugged, so a test changes what is plugged in just by
// assigning that list, and cleanup puts the saved function back. The three fixed adapters cover
// full, partial and empty details. The tests check the combo box listing and the details label
// beside it, live refreshes while the dialog is shown, and that the port accepted with OK comes
// back from LastPort() and is preselected later if it is still present.
const TAdapterInfo Ftdi{QStringLiteral("ttyUSB0"), QStringLiteral("FT232R USB UART"), QStringLiteral("FTDI"),
                        QStringLiteral("A10K1XQ")};
const TAdapterInfo Prolific{QStringLiteral("ttyUSB1"), QStringLiteral("USB-Serial Controller"),
                            QStringLiteral("Prolific Technology Inc."), QString()};
// Bare has only a port name, so its details label is expected to be empty (the "nothing known"
// row).
const TAdapterInfo Bare{QStringLiteral("ttyACM0"), QString(), QString(), QString()};
} // namespace

// Needed so QList<TAdapterInfo> can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(QList<TAdapterInfo>)

class TestAdapterInventory : public QObject {
    Q_OBJECT

    QList<TAdapterInfo> Plugged;
    // Keeps the inventory function that was installed before init so cleanup can restore it;
    // otherwise the lambda capturing this would outlive the test object.
    std::function<QList<TAdapterInfo>()> SavedInventory;

    // Collects the item texts in combo order, so each comparison checks both which ports are
    // listed and their order.
    static QStringList Listed(const TfrmPortSelect &dialog)
    {
        QStringList ports;
        for (int i = 0; i < dialog.cbPort->count(); ++i)
            ports << dialog.cbPort->itemText(i);
        return ports;
    }

private slots:
    // Test mode points standard locations at test directories, so the settings cleared and written
    // here are kept apart from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        // Each test starts from empty settings for this organization and application.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Thermoryx"),
                  QStringLiteral("Thermoryx Diagnostic"))
            .clear();
        // Every dialog raised through the hook answers Ok without being shown, so no test blocks
        // on a modal box.
        SetDialogHook([](TDialogKind, const QString &) { return TDialogResult::Ok; });
        Plugged = {Ftdi, Prolific};
        // std::exchange installs the lambda and returns the previous function in one step; the
        // lambda reads Plugged on each call, so later assignments change what the next refresh
        // sees.
        SavedInventory = std::exchange(TfrmPortSelect::Inventory(), [this] { return Plugged; });
    }
    void cleanup()
    {
        TfrmPortSelect::Inventory() = SavedInventory;
        SetDialogHook(nullptr);
    }

    // The expected text joins the known fields with ", " and puts "S/N " before the serial number;
    // empty fields are left out, and with none known the text is empty.
    void detailsBesideThePort_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("details");
        QTest::newRow("all known") << 0 << "FT232R USB UART, FTDI, S/N A10K1XQ";
        QTest::newRow("no serial number") << 1 << "USB-Serial Controller, Prolific Technology Inc.";
        QTest::newRow("nothing known") << 2 << "";
    }
    void detailsBesideThePort()
    {
        QFETCH(int, index);
        QFETCH(QString, details);
        Plugged = {Ftdi, Prolific, Bare};
        TfrmPortSelect dialog;
        dialog.show();
        QCOMPARE(Listed(dialog), QStringList({"ttyUSB0", "ttyUSB1", "ttyACM0"}));
        dialog.cbPort->setCurrentIndex(index);
        QCOMPARE(dialog.lblAdapter->text(), details);
        QVERIFY(dialog.lblAdapter->isVisible());
        // An empty intersection means the label and the combo box do not overlap, so the details
        // sit beside the port and not on top of it.
        QCOMPARE(dialog.lblAdapter->geometry().intersected(dialog.cbPort->geometry()), QRect());
    }

    // Plugged in and pulled out while the dialog is open: the list follows, the pick stays.
    void listFollowsTheInventoryWhileOpen()
    {
        Plugged = {Ftdi};
        TfrmPortSelect dialog;
        dialog.show();
        // The timer runs only while the dialog is visible; it is checked to stop again once the
        // dialog is hidden.
        QVERIFY(dialog.RefreshTimer->isActive());
        QCOMPARE(Listed(dialog), QStringList({"ttyUSB0"}));

        Plugged = {Ftdi, Prolific};
        // QTRY_COMPARE spins the event loop until the timer-driven refresh picks up the new list,
        // so this step tests the timer path; the later steps call Refresh() directly.
        QTRY_COMPARE(Listed(dialog), QStringList({"ttyUSB0", "ttyUSB1"}));
        dialog.cbPort->setCurrentIndex(1);

        // The entry before ttyUSB1 is replaced, yet the pick stays on ttyUSB1 by name and its
        // details still show.
        Plugged = {Bare, Prolific};
        dialog.Refresh();
        QCOMPARE(Listed(dialog), QStringList({"ttyACM0", "ttyUSB1"}));
        QCOMPARE(dialog.cbPort->currentText(), QStringLiteral("ttyUSB1"));
        QCOMPARE(dialog.lblAdapter->text(), QStringLiteral("USB-Serial Controller, Prolific Technology Inc."));

        // With nothing plugged in, OK is disabled and the label shows the no-adapter hint instead
        // of details.
        Plugged = {};
        dialog.Refresh();
        QVERIFY(Listed(dialog).isEmpty());
        QVERIFY(!dialog.btnOk->isEnabled());
        QCOMPARE(dialog.lblAdapter->text(), TfrmPortSelect::NoAdapterHint());

        dialog.hide();
        QVERIFY(!dialog.RefreshTimer->isActive());
    }

    void adapterChosenLastIsOfferedFirst_data()
    {
        QTest::addColumn<QList<TAdapterInfo>>("later");
        QTest::addColumn<QString>("offered");
        // With ttyUSB1 still present, though now at index 2, it is offered; once it is gone, the
        // first entry ttyUSB0 is offered.
        QTest::newRow("still there") << QList<TAdapterInfo>{Ftdi, Bare, Prolific} << "ttyUSB1";
        QTest::newRow("gone") << QList<TAdapterInfo>{Ftdi, Bare} << "ttyUSB0";
    }
    void adapterChosenLastIsOfferedFirst()
    {
        QFETCH(QList<TAdapterInfo>, later);
        QFETCH(QString, offered);
        {
            // The inner scope destroys the first dialog before LastPort() is read and a second
            // dialog opens, like closing and reopening it.
            TfrmPortSelect dialog;
            dialog.show();
            // With no remembered port, the first entry is offered.
            QCOMPARE(dialog.cbPort->currentText(), QStringLiteral("ttyUSB0"));
            dialog.cbPort->setCurrentIndex(1);
            // Accepting with OK is the step that records the choice checked below.
            dialog.btnOk->click();
            QCOMPARE(dialog.ChosenPort(), QStringLiteral("ttyUSB1"));
        }
        QCOMPARE(TfrmPortSelect::LastPort(), QStringLiteral("ttyUSB1"));
        Plugged = later;
        TfrmPortSelect dialog;
        dialog.show();
        QCOMPARE(dialog.cbPort->currentText(), offered);
    }
};

QTEST_MAIN(TestAdapterInventory)
#include "tst_adapter_inventory.moc"
