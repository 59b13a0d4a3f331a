// The main window's shell offscreen: windows opened from View leave the control panel's Start and
// Stop buttons free, the graphs window can be maximised, View > Log, Exit, the shortcuts and the icon.
#include "app/Globals.h"
#include "app/fLog.h"
#include "app/fMain.h"
#include "app/dlgPortSelect.h"
#include "app/RunLogWindow.h"
#include "support/Harness.h"
#include "support/ReviewOpening.h"
#include "views/fBB.h"
#include "views/fControl.h"
#include "views/fGraph.h"
#include "views/fViewData.h"
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

namespace {
// Maps the widget's top-left corner to global coordinates and keeps its size, so frames inside the
// MDI area and buttons inside the control panel can be compared in one coordinate system whatever
// their parents are.
QRect GlobalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// The frames shown in the main window, but the control panel's, that cover its Start or Stop button.
QStringList FramesOverButtons()
{
    // Each overlapping frame and button pair adds one entry such as "Graphs over Start", so a
    // frame over both buttons adds two; an empty list means both buttons are free.
    QStringList covering;
    for (QMdiSubWindow *frame : frmMain->Area->subWindowList()) {
        // The control panel's own frame is skipped because the buttons lie inside it and would
        // always intersect it; hidden frames keep their geometry but cover nothing, so they are
        // skipped as well.
        if (!frame->isVisible() || frame->widget() == frmControl)
            continue;
        // Only these two buttons, btnStart and Button2, are checked.
        for (const QPushButton *button : {frmControl->btnStart, frmControl->Button2})
            if (GlobalRect(frame).intersects(GlobalRect(button)))
                covering << frame->widget()->windowTitle() + QStringLiteral(" over ") + button->text();
    }
    return covering;
}
} // namespace

// Relies on the program's global windows (frmMain, frmControl, frmGraph and the rest) and gives
// each test only a fresh harness around them.
class TestShellWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<THarness> H;

private slots:
    // A new THarness is made before each test function and before each of its data rows, and
    // dropped in cleanup.
    void init() { H = std::make_unique<THarness>(); }
    void cleanup() { H.reset(); }

    // Two main window sizes times five openings give ten rows, named such as "EDR 1024x600".
    void windowsLeaveStartAndStopFree_data()
    {
        QTest::addColumn<QSize>("mainSize");
        // A comma-separated list of QAction object names, triggered in order; "N5,N5" hides
        // current data and shows it again, because each trigger of a View item toggles its window.
        QTest::addColumn<QString>("opened"); // the View item triggered, none for the start
        for (const QSize size : {QSize(1024, 600), QSize(1920, 1050)}) {
            const QString at = QStringLiteral(" %1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable("at start" + at)) << size << QString();
            QTest::newRow(qPrintable("EDR" + at)) << size << QStringLiteral("N7");
            QTest::newRow(qPrintable("Log" + at)) << size << QStringLiteral("NLog");
            QTest::newRow(qPrintable("current data again" + at)) << size << QStringLiteral("N5,N5");
            QTest::newRow(qPrintable("graphs again" + at)) << size << QStringLiteral("N6,N6");
        }
    }
    void windowsLeaveStartAndStopFree()
    {
        QFETCH(QSize, mainSize);
        QFETCH(QString, opened);
        frmMain->resize(mainSize);
        // SkipEmptyParts turns the empty "at start" value into no trigger at all, rather than a
        // lookup of an action with an empty name.
        for (const QString &name : opened.split(QLatin1Char(','), Qt::SkipEmptyParts))
            frmMain->findChild<QAction *>(name)->trigger();
        // The buttons must be visible first; otherwise an empty covering list would pass only
        // because the buttons were hidden.
        QVERIFY(frmControl->btnStart->isVisible() && frmControl->Button2->isVisible());
        const QStringList covering = FramesOverButtons();
        QVERIFY2(covering.isEmpty(), qPrintable(covering.join(QStringLiteral("; "))));
    }

    // Every window a technician opens, on the screens of the test platform (a wide one, a 1366 x 768
    // laptop, a 1024 x 600 netbook) with the main window as it stands there: maximised, smaller, larger
    // than the screen, partly off its left edge. Each frame shown lies whole on the screen (its title
    // bar boxes in reach) and leaves Start and Stop free. The EDR is brought up as a finished reading
    // does (minimised, then normal), the others from their menu items; the review of a saved run,
    // the adapter dialog.
    void everyWindowOnScreenBesideStartAndStop_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QRect>("main"); // relative to the screen's top-left corner
        QTest::addColumn<QString>("opened");
        // "EDR", "review" and "adapter dialog" are opened by hand below; every other entry is a
        // comma-separated list of action names, as in the test above.
        const QStringList windows = {"EDR", "N7", "NLog", "NTrace", "review", "N5,N5", "N6,N6", "adapter dialog"};
        // These names must match QScreen::name() on the test platform, because the test looks
        // screens up by name.
        const std::pair<const char *, QSize> screens[] = {
            {"Wide", {1920, 1080}}, {"Laptop", {1366, 768}}, {"Netbook", {1024, 600}}};
        for (const auto &[screen, size] : screens) {
            // Placements are relative to the screen. On the laptop, "smaller" is QRect(100, 80,
            // 1024, 576), since 1366 * 3 / 4 truncates to 1024; "off the left edge" starts at x =
            // -150. Three screens, four placements and eight windows give 96 rows.
            const std::pair<const char *, QRect> mains[] = {
                {"maximised", QRect(QPoint(0, 0), size)},
                {"smaller", QRect(100, 80, size.width() * 3 / 4, size.height() * 3 / 4)},
                {"larger than the screen", QRect(0, 0, size.width() + 400, size.height() + 300)},
                {"off the left edge", QRect(-150, 0, size.width(), size.height())},
            };
            for (const auto &[mainName, main] : mains)
                for (const QString &window : windows)
                    QTest::addRow("%s, %s, %s", screen, mainName, qPrintable(window))
                        << QString::fromLatin1(screen) << main << window;
        }
    }
    void everyWindowOnScreenBesideStartAndStop()
    {
        QFETCH(QString, screen);
        QFETCH(QRect, main);
        QFETCH(QString, opened);
        // If names repeat, the last screen with the name wins; with no match the row fails at the
        // QVERIFY2.
        QScreen *shownOn = nullptr;
        for (QScreen *candidate : QGuiApplication::screens())
            if (candidate->name() == screen)
                shownOn = candidate;
        QVERIFY2(shownOn, "the test platform's screens come from tests/support/screens.json");
        // winId() creates the native window, so windowHandle() is no longer null when setScreen is
        // called on it.
        frmMain->winId();
        frmMain->windowHandle()->setScreen(shownOn);
        const QRect onScreen = shownOn->availableGeometry();
        // The placement is shifted by the available area's top-left corner, so the same relative
        // rectangle works on a screen that does not sit at the desktop's origin.
        frmMain->setGeometry(main.translated(onScreen.topLeft()));
        frmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmMain));
        QCOMPARE(frmMain->screen(), shownOn);

        // The directory lives for the whole row, so the review's run file stays on disk while its
        // window is checked.
        QTemporaryDir dir;
        QList<QWidget *> shown;
        if (opened == QLatin1String("EDR")) {
            frmBB->BringUp();
            shown << frmBB->parentWidget();
        } else if (opened == QLatin1String("review")) {
            const QString path = dir.filePath(QStringLiteral("run.csv"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A header plus one row at stage 3: the smallest run file this review is given.
            file.write("Stage;Mode;WTime;StTime;MdTime;SB;ASB;FP Freq.;Plug Voltage;Plug PWM impulse/1000;FI;T ext. sens.;T plate;Voltage;FaultCode;\r\n"
                       "3;1;0;8;8;40;41;3.00;8.0;0.00;180;60;90;12.40;0;\r\n");
            file.close();
            TfrmGraph *review = AwaitOpening(OpenRunLogWindow(*frmMain, path));
            QVERIFY(review);
            shown << review;
        } else if (opened == QLatin1String("adapter dialog")) {
            frmPortSelect->show();
            shown << frmPortSelect;
        } else {
            for (const QString &name : opened.split(QLatin1Char(',')))
                frmMain->findChild<QAction *>(name)->trigger();
        }
        // Every other visible frame is collected too, so windows that appeared along with the
        // opened one are checked; contains() keeps the EDR frame, already added, from appearing
        // twice.
        for (QMdiSubWindow *frame : frmMain->Area->subWindowList())
            if (frame->isVisible() && frame->widget() != frmControl && !shown.contains(frame))
                shown << frame;
        // At least two windows are required, so a row cannot pass by finding almost nothing to
        // check.
        QVERIFY(shown.size() >= 2);
        // Lets pending moves and resizes settle before any geometry is read.
        QCoreApplication::processEvents();

        // The united rectangle also spans the gap between the two buttons, so a frame lying only
        // in that gap still counts as covering.
        const QRect buttons = GlobalRect(frmControl->btnStart).united(GlobalRect(frmControl->Button2));
        for (const QWidget *window : shown) {
            const QRect placed = GlobalRect(window);
            const QString where = QStringLiteral("%1 at %2,%3 %4x%5 (screen %6x%7)")
                                      .arg(window->windowTitle().isEmpty() ? window->objectName() : window->windowTitle())
                                      .arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())
                                      .arg(onScreen.width()).arg(onScreen.height());
            // contains() needs the whole frame inside the available area, so a title bar pushed
            // above the top edge fails the row.
            QVERIFY2(onScreen.contains(placed), qPrintable(where + QStringLiteral(" is not whole on the screen")));
            QVERIFY2(!placed.intersects(buttons), qPrintable(where + QStringLiteral(" covers Start or Stop")));
        }
        // The adapter dialog is a global window, not part of the harness, so it is hidden in every
        // row to keep it from staying shown into the next one.
        frmPortSelect->hide();
    }

    // Current data and the graphs as a set on the laptop's and the wide screen, maximised: at the start,
    // after a model choice and after current data is hidden and shown again, neither covers the other
    // (the graphs' y axis and stage key were under current data once), and both leave Start and Stop
    // free and stay whole on the screen.
    void currentDataAndGraphsSideBySide_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("step");
        for (const char *screen : {"Laptop", "Wide"})
            for (const char *step : {"start", "shown afresh", "model chosen", "current data hidden and shown",
                                     "graphs hidden and shown"})
                QTest::addRow("%s, %s", screen, step) << QString::fromLatin1(screen) << QString::fromLatin1(step);
    }
    void currentDataAndGraphsSideBySide()
    {
        QFETCH(QString, screen);
        QFETCH(QString, step);
        QScreen *shownOn = nullptr;
        for (QScreen *candidate : QGuiApplication::screens())
            if (candidate->name() == screen)
                shownOn = candidate;
        QVERIFY2(shownOn, "the test platform's screens come from tests/support/screens.json");
        frmMain->winId();
        frmMain->windowHandle()->setScreen(shownOn);
        const QRect onScreen = shownOn->availableGeometry();
        // The available geometry stands in for maximised, as the test's header says.
        frmMain->setGeometry(onScreen);
        frmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(frmMain));
        if (step == QLatin1String("shown afresh")) {
            // As at the program's start: the main window sized while hidden, so the windows are placed
            // while it is being shown, before its children count as visible.
            frmMain->hide();
            // The first geometry differs from the second, so the resize to the full area really
            // happens while the window is hidden.
            frmMain->setGeometry(onScreen.adjusted(0, 0, -200, -100));
            frmMain->setGeometry(onScreen);
            frmMain->show();
            QVERIFY(QTest::qWaitForWindowExposed(frmMain));
        } else if (step == QLatin1String("model chosen")) {
            H->Choose(QStringLiteral("Corva-mini"));
        } else if (step == QLatin1String("current data hidden and shown")) {
            // N5 toggles current data; the check in between proves that the first trigger really
            // hid it.
            frmMain->N5->trigger();
            QVERIFY(!frmViewData->parentWidget()->isVisible());
            frmMain->N5->trigger();
        } else if (step == QLatin1String("graphs hidden and shown")) {
            frmMain->N6->trigger();
            frmMain->N6->trigger();
        }
        QCoreApplication::processEvents();
        QWidget *data = frmViewData->parentWidget();
        QWidget *graphs = frmGraph->parentWidget();
        QVERIFY(data->isVisible() && graphs->isVisible());
        const QRect dataRect = GlobalRect(data);
        const QRect graphsRect = GlobalRect(graphs);
        const QString where = QStringLiteral("current data %1,%2 %3x%4, graphs %5,%6 %7x%8")
                                  .arg(dataRect.x()).arg(dataRect.y()).arg(dataRect.width()).arg(dataRect.height())
                                  .arg(graphsRect.x()).arg(graphsRect.y()).arg(graphsRect.width()).arg(graphsRect.height());
        // QRect::intersects is false for frames that only touch, so windows placed edge to edge
        // pass.
        QVERIFY2(!dataRect.intersects(graphsRect), qPrintable(where));
        QVERIFY2(onScreen.contains(dataRect) && onScreen.contains(graphsRect), qPrintable(where));
        QVERIFY2(FramesOverButtons().isEmpty(), qPrintable(FramesOverButtons().join(QStringLiteral("; "))));
        // Side by side on both screens: the graphs keep their height.
        QVERIFY2(graphsRect.left() > dataRect.right(), qPrintable(where));
    }

    // Moved over the panel and hidden, the log and EDR windows come back beside it.
    void shownAgainBesideThePanel_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("EDR") << QStringLiteral("N7");
        QTest::newRow("Log") << QStringLiteral("NLog");
    }
    void shownAgainBesideThePanel()
    {
        QFETCH(QString, item);
        auto *action = frmMain->findChild<QAction *>(item);
        action->trigger();
        QWidget *window = item == QLatin1String("N7") ? static_cast<QWidget *>(frmBB) : frmLog;
        // Moving the frame to the area's corner puts it over the buttons, as the next line
        // confirms; the test then checks that hiding and showing it again places it beside the
        // panel.
        window->parentWidget()->move(0, 0);
        QVERIFY(!FramesOverButtons().isEmpty());
        action->trigger();
        QVERIFY(!window->parentWidget()->isVisible());
        action->trigger();
        QVERIFY(window->parentWidget()->isVisible());
        QVERIFY2(FramesOverButtons().isEmpty(), qPrintable(FramesOverButtons().join(QStringLiteral("; "))));
    }

    void logItemTogglesTheLogWindow()
    {
        QWidget *frame = frmLog->parentWidget();
        // The log starts hidden with its item unticked, so the first trigger must both show it in
        // its normal state and tick the item.
        QVERIFY(!frame->isVisible());
        QVERIFY(!frmMain->NLog->isChecked());
        frmMain->NLog->trigger();
        QVERIFY(frame->isVisible());
        QVERIFY(frmMain->ChildIsNormal(frmLog));
        QVERIFY(frmMain->NLog->isChecked());
        frmMain->NLog->trigger();
        QVERIFY(!frame->isVisible());
        QVERIFY(!frmMain->NLog->isChecked());
    }

    void doubleClickOnTheWaitPanelTicksTheLogItem()
    {
        // The wait panel is made visible first so the double click lands on a shown widget.
        frmMain->SetWaitPanelVisible(true);
        QTest::mouseDClick(frmMain->pnl1, Qt::LeftButton);
        QVERIFY(frmLog->parentWidget()->isVisible());
        QVERIFY(frmMain->NLog->isChecked());
    }

    void exitClosesTheMainWindow()
    {
        QVERIFY(frmMain->isVisible());
        frmMain->NExit->trigger();
        QVERIFY(!frmMain->isVisible());
    }

    void shortcutsToggleTheirWindows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeyCombination>("keys");
        QTest::newRow("Current data") << QStringLiteral("N5") << QKeyCombination(Qt::CTRL, Qt::Key_D);
        QTest::newRow("Graphs") << QStringLiteral("N6") << QKeyCombination(Qt::CTRL, Qt::Key_G);
        QTest::newRow("EDR") << QStringLiteral("N7") << QKeyCombination(Qt::CTRL, Qt::Key_E);
        QTest::newRow("Log") << QStringLiteral("NLog") << QKeyCombination(Qt::CTRL, Qt::Key_L);
    }
    void shortcutsToggleTheirWindows()
    {
        QFETCH(QString, item);
        QFETCH(QKeyCombination, keys);
        auto *action = frmMain->findChild<QAction *>(item);
        const bool before = action->isChecked();
        // The shortcut is only delivered to the active window, so the test waits for activation
        // before sending the key.
        frmMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmMain));
        // QKeyCombination is split into its key and modifiers because keyClick takes them
        // separately.
        QTest::keyClick(frmMain, keys.key(), keys.keyboardModifiers());
        // Only the item's checked state is compared against its state before the key, so the row
        // passes whether the window started shown or hidden.
        QCOMPARE(action->isChecked(), !before);
    }

    void exitHasItsShortcut()
    {
        frmMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmMain));
        QTest::keyClick(frmMain, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!frmMain->isVisible());
    }

    void graphsCanBeMaximisedAndStaySo()
    {
        QWidget *frame = frmGraph->parentWidget();
        QVERIFY(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
        frame->showMaximized();
        // Resizing the main window afterwards checks that maximised survives a change of the area
        // and follows the viewport's new size.
        frmMain->resize(1300, 800);
        QVERIFY(frame->isMaximized());
        QCOMPARE(frame->size(), frmMain->Area->viewport()->size());
    }

    void everyWindowCarriesTheIcon()
    {
        const QImage icon = QIcon(QStringLiteral(":/icons/thermoryx.png")).pixmap(32).toImage();
        QVERIFY(!icon.isNull());
        for (QWidget *window : std::initializer_list<QWidget *>{frmMain, frmBB, frmLog, frmControl, frmGraph,
                                                                frmViewData, frmPortSelect}) {
            // For windows inside the MDI area the icon is read from their subwindow frame;
            // top-level windows such as the main window and the adapter dialog carry it
            // themselves.
            QWidget *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()) ? window->parentWidget() : window;
            // Icons are compared as 32-pixel images, so the same picture passes even if it came
            // from another QIcon object.
            QCOMPARE(frame->windowIcon().pixmap(32).toImage(), icon);
        }
    }
};

// Creates the application object that the offscreen windows need, then runs the private slots in
// declaration order, each with init before it and cleanup after it.
QTEST_MAIN(TestShellWindows)
#include "tst_shell_windows.moc"
