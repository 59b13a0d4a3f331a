// The adapter dialog: which inventory captions name an adapter port, the entry cut from them, the
// number an entry gives, and the dialog's OK and Exit.
#include "app/PortCaption.h"
#include "app/dlgPortSelect.h"
#include "core/Dialogs.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {
// A pseudo-terminal pair: the slave side stands in for an adapter not listed in the inventory.
struct TPty {
    TPty()
    {
        Master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (Master >= 0 && ::grantpt(Master) == 0 && ::unlockpt(Master) == 0)
            SlavePath = QString::fromLocal8Bit(::ptsname(Master));
    }
    ~TPty()
    {
        if (Master >= 0)
            ::close(Master);
    }
    int Master = -1;
    QString SlavePath;
};
} // namespace

class TestAdapterDialog : public QObject {
    Q_OBJECT

    QStringList Shown;

private slots:
    // "OK" keeps the port for the next run; the tests keep it in the test location.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        Shown.clear();
        SetDialogHook([this](TDialogKind, const QString &text) {
            Shown << text;
            return TDialogResult::Ok;
        });
    }
    void cleanup() { SetDialogHook(nullptr); }

    void captionToEntry_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("entry");
        QTest::newRow("adapter") << "USB Serial Port (COM3)" << true << "COM3";
        QTest::newRow("two digits") << "USB Serial Port (COM12)" << true << "COM12";
        QTest::newRow("other phrase") << "Prolific USB-to-Serial Comm Port (COM5)" << true << "COM5";
        QTest::newRow("no COM") << "USB Serial Port" << false << "";
        QTest::newRow("COM without adapter phrase") << "Communications Port (COM1)" << false << "";
        QTest::newRow("lower case phrase") << "usb serial port (COM7)" << false << "";
        QTest::newRow("no parentheses") << "USB Serial Port COM9" << true << "";
        QTest::newRow("empty parentheses") << "USB Serial Port () COM9" << true << "";
        QTest::newRow("NULL caption") << "NULL" << false << "";
    }
    void captionToEntry()
    {
        QFETCH(QString, caption);
        QFETCH(bool, listed);
        QFETCH(QString, entry);
        const auto got = PortEntryFromCaption(caption);
        QCOMPARE(got.has_value(), listed);
        if (listed)
            QCOMPARE(*got, entry);
    }

    void entryToNumber_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("number"); // -1: none
        QTest::newRow("COM4") << "COM4" << 4;
        QTest::newRow("COM12") << "COM12" << 12;
        QTest::newRow("no digits") << "COM" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("text after") << "COM4x" << -1;
    }
    void entryToNumber()
    {
        QFETCH(QString, entry);
        QFETCH(int, number);
        const auto got = PortNumberFromEntry(entry);
        QCOMPARE(got.has_value() ? *got : -1, number);
    }

    void listKeepsInventoryOrderAndDuplicates()
    {
        TfrmPortSelect dialog;
        dialog.FillFrom({"ttyUSB1", "ttyUSB0", "ttyUSB1"});
        QCOMPARE(dialog.cbPort->count(), 3);
        QCOMPARE(dialog.cbPort->itemText(0), QStringLiteral("ttyUSB1"));
        QCOMPARE(dialog.cbPort->itemText(2), QStringLiteral("ttyUSB1"));
        QCOMPARE(dialog.cbPort->currentIndex(), 0);
        QVERIFY(dialog.btnOk->isEnabled());
    }

    // No adapter found: the dialog says what to check; OK comes once a name is typed.
    void noAdapterSaysWhatToCheck()
    {
        TfrmPortSelect dialog;
        dialog.FillFrom({});
        QVERIFY(!dialog.btnOk->isEnabled());
        QVERIFY(dialog.btnExit->isEnabled());
        const QString hint = dialog.lblAdapter->text();
        QCOMPARE(hint, TfrmPortSelect::NoAdapterHint());
        for (const char *check : {"cable", "driver", "dialout"})
            QVERIFY2(hint.contains(QLatin1String(check)), check);
        dialog.cbPort->setEditText(QStringLiteral("/dev/ttyUSB3"));
        QVERIFY(dialog.btnOk->isEnabled());
        QVERIFY(!dialog.lblAdapter->text().contains(QStringLiteral("No adapter found")));
    }

    void okTakesTheChosenPort()
    {
        TfrmPortSelect dialog;
        dialog.FillFrom({"ttyUSB0", "ttyACM3"});
        dialog.cbPort->setCurrentIndex(1);
        dialog.btnOk->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.ChosenPort(), QStringLiteral("ttyACM3"));
        QVERIFY(Shown.isEmpty());
    }

    // An entry edited away to nothing leaves nothing to try: OK is off and the dialog stays.
    void okWithoutAnEntryStaysOpen()
    {
        TfrmPortSelect dialog;
        dialog.show(); // showing lists the machine's adapters; the test's list replaces them
        dialog.FillFrom({"ttyUSB0"});
        dialog.cbPort->setCurrentIndex(-1);
        dialog.cbPort->setEditText(QString());
        QVERIFY(!dialog.btnOk->isEnabled());
        dialog.btnOk->click();
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.ChosenPort().isEmpty());
    }

    // A port typed in is tried as the program would open it: a real pseudo-terminal is taken; a path
    // that is not there, or a file that is no serial port, is refused with the reason in red, and the
    // dialog stays open for another try.
    void typedPortIsTakenWhenItOpens_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("why"); // in the refusal, in words
        QTest::newRow("pseudo-terminal") << QStringLiteral("pty") << true << QString();
        QTest::newRow("missing device") << QStringLiteral("missing") << false << QStringLiteral("No such device");
        QTest::newRow("plain file") << QStringLiteral("file") << false << QStringLiteral("not a serial port");
    }
    void typedPortIsTakenWhenItOpens()
    {
        QFETCH(QString, kind);
        QFETCH(bool, taken);
        QFETCH(QString, why);
        TPty pty;
        QTemporaryDir folder;
        QString path;
        if (kind == QLatin1String("pty")) {
            QVERIFY(pty.Master >= 0);
            path = pty.SlavePath;
        } else if (kind == QLatin1String("missing")) {
            path = QStringLiteral("/dev/ttyUSB-not-here-32");
        } else {
            path = folder.filePath(QStringLiteral("not-a-port"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TfrmPortSelect dialog;
        dialog.show();
        dialog.FillFrom({"ttyUSB0"});
        dialog.cbPort->setEditText(path);
        QVERIFY(dialog.btnOk->isEnabled());
        dialog.btnOk->click();
        QCOMPARE(dialog.isVisible(), !taken);
        QCOMPARE(dialog.ChosenPort(), taken ? path : QString());
        QVERIFY(Shown.isEmpty());
        if (!taken) {
            QVERIFY2(dialog.lblAdapter->text().startsWith(path + QStringLiteral(" cannot be opened: ")),
                     qPrintable(dialog.lblAdapter->text()));
            QVERIFY(dialog.lblAdapter->styleSheet().contains(QStringLiteral("color")));
            QVERIFY2(dialog.lblAdapter->text().contains(why, Qt::CaseInsensitive), qPrintable(dialog.lblAdapter->text()));
            QCOMPARE(dialog.cbPort->currentText(), path);
        }
    }

    // The inventory read again (an adapter plugged in or out) keeps what the technician has in hand:
    // the entry picked while it is still there, and a name being typed with the cursor where it was.
    void refreshKeepsThePickAndTheTyping()
    {
        QStringList ports{QStringLiteral("ttyUSB0"), QStringLiteral("ttyACM3")};
        const auto keep = TfrmPortSelect::Inventory();
        TfrmPortSelect::Inventory() = [&ports] {
            QList<TAdapterInfo> adapters;
            for (const QString &port : ports)
                adapters.append({port, QStringLiteral("USB serial"), {}, {}});
            return adapters;
        };
        struct Restore {
            std::function<QList<TAdapterInfo>()> Kept;
            ~Restore() { TfrmPortSelect::Inventory() = Kept; }
        } restore{keep};
        TfrmPortSelect dialog;
        dialog.show();
        dialog.cbPort->setCurrentIndex(1);
        ports.prepend(QStringLiteral("ttyUSB7"));
        dialog.Refresh();
        QCOMPARE(dialog.cbPort->count(), 3);
        QCOMPARE(dialog.cbPort->currentText(), QStringLiteral("ttyACM3"));

        dialog.cbPort->setEditText(QStringLiteral("/dev/ttyUSB3"));
        dialog.cbPort->lineEdit()->setCursorPosition(5);
        ports.removeFirst();
        dialog.Refresh();
        QCOMPARE(dialog.cbPort->count(), 2);
        QCOMPARE(dialog.cbPort->currentText(), QStringLiteral("/dev/ttyUSB3"));
        QCOMPARE(dialog.cbPort->lineEdit()->cursorPosition(), 5);
        QVERIFY(dialog.btnOk->isEnabled());
        // Nothing changed: the list is left alone.
        dialog.Refresh();
        QCOMPARE(dialog.cbPort->currentText(), QStringLiteral("/dev/ttyUSB3"));
    }

    void exitAndCloseBoxReject()
    {
        TfrmPortSelect dialog;
        dialog.show();
        dialog.btnExit->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        dialog.show();
        dialog.close();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.ChosenPort().isEmpty());
    }
};

QTEST_MAIN(TestAdapterDialog)
#include "tst_adapter_dialog.moc"
