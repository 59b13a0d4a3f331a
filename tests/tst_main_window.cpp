// The main window offscreen: product menu check marks and the items' binding to the model table,
// View toggles, the hidden log window, the graphs placement, and models whose handler is not there.
#include "app/Globals.h"
#include "app/Models.h"
#include "app/fLog.h"
#include "app/fMain.h"
#include "core/LogMemo.h"
#include "serial/ComPort.h"
#include "support/Harness.h"
#include "support/TestProduct.h"
#include "views/fBB.h"
#include "views/fControl.h"
#include "views/Placement.h"
#include "views/fGraph.h"
#include "views/fViewData.h"
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QtTest>
#include <algorithm>

// Each test slot runs between init and cleanup, so it gets a fresh harness and a model table whose
// handlers record their item name and build a TTestProduct.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<THarness> H;
    // Copy of the model table taken in init before the handlers are replaced. Cleanup writes it
    // back so a test that sorts the table or clears a handler leaves the next one untouched.
    std::vector<TModel> SavedModels;
    // The item names of the models chosen so far, as their handlers were created.
    QStringList Created;

    // The tests read visibility, window state and geometry from the child window's parent widget,
    // not from the child itself.
    static QWidget *Frame(QWidget *child) { return child->parentWidget(); }

private slots:
    void init()
    {
        H = std::make_unique<THarness>();
        // Every model gets the test handler, so the marks can be checked whatever is built.
        SavedModels = Models();
        Created.clear();
        // Each lambda captures its row's MenuItem by value. The name stays bound to the model even
        // after menuItemsFindTheirModelsByName sorts the table.
        for (TModel &model : Models())
            model.CreateHandler = [this, name = model.MenuItem] {
                // Names are appended in the order the handlers are built, so Created.last() is the
                // item triggered most recently.
                Created << name;
                return new TTestProduct;
            };
    }
    void cleanup()
    {
        // The harness is destroyed first, then the saved table is restored, so the next init
        // copies the original order and handlers.
        H.reset();
        Models() = SavedModels;
    }

    void startsWithItsTitleAndWindows()
    {
        QCOMPARE(frmMain->windowTitle(), QStringLiteral("Thermoryx Diagnostic "));
        QVERIFY(!CurrentProduct);
        QCOMPARE(ComPort->Port(), QStringLiteral("ttyTEST0"));
        QVERIFY(!ComPort->Connected());
        QVERIFY(!frmMain->WaitPanelVisible());
        QCOMPARE(frmMain->pnl1->text(), QStringLiteral("Reading EDR. Please wait."));
        QVERIFY(frmMain->N3->isChecked() && !frmMain->N3->isEnabled());
        QVERIFY(frmMain->N5->isChecked());
        QVERIFY(frmMain->N6->isChecked());
        QVERIFY(!frmMain->N7->isChecked());
        // Control, graphs and current data start shown, which matches N5 and N6 being checked. The
        // log and EDR report start hidden, which matches N7 being unchecked.
        QVERIFY(Frame(frmControl)->isVisible());
        QVERIFY(Frame(frmGraph)->isVisible());
        QVERIFY(Frame(frmViewData)->isVisible());
        QVERIFY(!Frame(frmLog)->isVisible());
        QVERIFY(!Frame(frmBB)->isVisible());
    }

    // Items are chosen in sequence; after each choice the marks read as listed (R = radio item).
    void productMenuMarks_data()
    {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("radio item") << QStringList{"Zephal-1"} << QStringList{"N21"};
        QTest::newRow("radio group moves") << QStringList{"Zephal-1", "Corva-mini"} << QStringList{"N141"};
        QTest::newRow("Hydrel-7S toggles on") << QStringList{"Hydrel-7S"} << QStringList{"Hydrel7S1"};
        QTest::newRow("Hydrel-7S toggles off") << QStringList{"Hydrel-7S", "Hydrel-7S"} << QStringList{};
        QTest::newRow("Hydrel-7 beside a radio item")
            << QStringList{"Zephal-33 [new rev.]", "Hydrel-7"} << QStringList{"N4", "Hydrel71"};
        // NCorva1 is not checkable, so choosing it marks nothing and leaves an earlier radio mark
        // such as N41 in place.
        QTest::newRow("Corva never marked") << QStringList{"Corva"} << QStringList{};
        QTest::newRow("Corva leaves the others") << QStringList{"Zephal-3/-33/-6 [old rev.]", "Corva"}
                                                 << QStringList{"N41"};
    }
    void productMenuMarks()
    {
        QFETCH(QStringList, choices);
        QFETCH(QStringList, marked);
        for (const QString &caption : choices)
            H->Choose(caption);
        QStringList nowMarked;
        // Marks are gathered in model-table order, so each expected list is written in that order,
        // not in the order of the choices.
        for (const TModel &model : Models())
            if (frmMain->findChild<QAction *>(model.MenuItem)->isChecked())
                nowMarked << model.MenuItem;
        QCOMPARE(nowMarked, marked);
        // Every row chooses at least one item, so a product exists even when no mark is left, as
        // after Hydrel-7S is chosen twice.
        QVERIFY(CurrentProduct);
    }

    // The seven items keep their menu order, captions, marks and models whatever the order of the
    // model table; the windows are built again after the table is rearranged.
    void menuItemsFindTheirModelsByName_data()
    {
        QTest::addColumn<QStringList>("tableOrder");
        QTest::newRow("menu order") << QStringList{"N141", "N21", "N41", "N4", "Hydrel71", "Hydrel7S1", "NCorva1"};
        QTest::newRow("reversed") << QStringList{"NCorva1", "Hydrel7S1", "Hydrel71", "N4", "N41", "N21", "N141"};
        QTest::newRow("Hydrel rows first")
            << QStringList{"Hydrel71", "Hydrel7S1", "N141", "N21", "NCorva1", "N41", "N4"};
    }
    void menuItemsFindTheirModelsByName()
    {
        QFETCH(QStringList, tableOrder);
        std::vector<TModel> &models = Models();
        // Rows sort by their name's position in tableOrder. Each row lists all seven names, so no
        // row gets indexOf's -1.
        std::ranges::sort(models, {}, [&](const TModel &model) { return tableOrder.indexOf(model.MenuItem); });
        // The old harness goes before the new one is built, so the windows and menu come from the
        // rearranged table.
        H.reset();
        H = std::make_unique<THarness>();

        struct TItem {
            QAction *Action;
            QString Name;
            QString Caption;
            bool Checkable;
            bool Radio;
        };
        const TItem items[] = {
            {frmMain->N141, "N141", "Corva-mini", true, true},
            {frmMain->N21, "N21", "Zephal-1", true, true},
            {frmMain->N41, "N41", "Zephal-3/-33/-6 [old rev.]", true, true},
            {frmMain->N4, "N4", "Zephal-33 [new rev.]", true, true},
            {frmMain->Hydrel71, "Hydrel71", "Hydrel-7", true, false},
            {frmMain->Hydrel7S1, "Hydrel7S1", "Hydrel-7S", true, false},
            {frmMain->NCorva1, "NCorva1", "Corva", false, false},
        };
        QList<QAction *> menuOrder;
        for (const TItem &item : items) {
            QCOMPARE(item.Action->objectName(), item.Name);
            QCOMPARE(item.Action->text(), item.Caption);
            QCOMPARE(item.Action->isCheckable(), item.Checkable);
            // Only the four radio items belong to an action group. The two Hydrel toggles and
            // Corva do not.
            QCOMPARE(item.Action->actionGroup() != nullptr, item.Radio);
            item.Action->trigger();
            // The handler built must be the one whose lambda captured this item's name, whatever
            // row that model now sits in.
            QCOMPARE(Created.last(), item.Name);
            menuOrder << item.Action;
        }
        // Below the models, apart from them: "Detect model...".
        const QList<QAction *> actions = frmMain->findChild<QMenu *>("N1")->actions();
        QCOMPARE(actions.mid(0, menuOrder.size()), menuOrder);
        // The menu holds the seven model items, a separator and NDetect, hence two more actions
        // than menuOrder.
        QCOMPARE(actions.size(), menuOrder.size() + 2);
        QVERIFY(actions.at(menuOrder.size())->isSeparator());
        QCOMPARE(actions.last(), frmMain->NDetect);
        QCOMPARE(frmMain->NDetect->text(), QStringLiteral("Detect model..."));
    }

    void missingHandlerSaysSo()
    {
        // With no handler, choosing the first row's caption gives a message and no product. The
        // expected text shows the default table starts with Corva-mini.
        Models()[0].CreateHandler = nullptr;
        H->Choose(Models()[0].Caption);
        QCOMPARE(H->Messages(), QStringList({"Corva-mini: this model is not supported yet."}));
        QVERIFY(!CurrentProduct);
    }

    void viewToggleHidesAndRestores_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("Current data") << "N5";
        QTest::newRow("Graphs") << "N6";
    }
    void viewToggleHidesAndRestores()
    {
        QFETCH(QString, item);
        QAction *action = frmMain->findChild<QAction *>(item);
        // The cast gives both branches of the conditional one pointer type.
        QWidget *window = item == "N5" ? static_cast<QWidget *>(frmViewData) : frmGraph;
        action->trigger();
        QVERIFY(!action->isChecked());
        QVERIFY(!Frame(window)->isVisible());
        // Unticking does more than hide the frame: it is also left minimised, and the second
        // trigger must bring it back to normal.
        QVERIFY(Frame(window)->windowState() & Qt::WindowMinimized);
        action->trigger();
        QVERIFY(action->isChecked());
        QVERIFY(Frame(window)->isVisible());
        QVERIFY(frmMain->ChildIsNormal(window));
    }

    // A maximised child is not in the normal state: the toggle restores it and ticks the item.
    void maximisedChildIsRestoredByTheToggle()
    {
        Frame(frmGraph)->showMaximized();
        // Clearing the mark first makes the trigger tick it, so the restore runs while the frame
        // is still maximised.
        frmMain->N6->setChecked(false);
        frmMain->N6->trigger();
        QVERIFY(frmMain->N6->isChecked());
        QVERIFY(frmMain->ChildIsNormal(frmGraph));
        QVERIFY(Frame(frmGraph)->isVisible());
    }

    void edrToggleShowsTheHiddenReport()
    {
        frmMain->N7->trigger();
        QVERIFY(frmMain->N7->isChecked());
        QVERIFY(Frame(frmBB)->isVisible());
        frmMain->N7->trigger();
        QVERIFY(!frmMain->N7->isChecked());
        QVERIFY(!Frame(frmBB)->isVisible());
    }

    void logWindowShowsOnlyOnDoubleClickOfTheWaitPanel()
    {
        mLog->Append("a line");
        QVERIFY(!Frame(frmLog)->isVisible());
        // The double-click on pnl1 is sent while the wait panel is shown. Appending a log line
        // alone never reveals the log window.
        frmMain->SetWaitPanelVisible(true);
        QTest::mouseDClick(frmMain->pnl1, Qt::LeftButton);
        QVERIFY(Frame(frmLog)->isVisible());
        QVERIFY(frmMain->ChildIsNormal(frmLog));
    }

    void resizePlacesTheGraphsBesideTheControlPanel()
    {
        frmMain->resize(1400, 900);
        const QRect panel = Frame(frmControl)->geometry();
        const QRect graphs = Frame(frmGraph)->geometry();
        const QRect data = Frame(frmViewData)->geometry();
        // Current data at the panel's side, the graphs beside it, out to 10 px from the work area's edge.
        QCOMPARE(data.left(), panel.right() + 1 + WindowGap);
        QCOMPARE(graphs.left(), data.right() + 1 + WindowGap);
        QCOMPARE(graphs.top(), panel.top() + GraphsDrop);
        // The right edge is measured against the MDI viewport, so a 1400 px window width reaches
        // the graphs only through the area's own width.
        QCOMPARE(graphs.right(), frmMain->Area->viewport()->width() - 1 - WindowGap);
        QVERIFY(!graphs.intersects(data));
    }

    void handlerCreationHidesTheWaitPanel()
    {
        // Choosing any item builds its handler, and doing so hides the wait panel even for Corva,
        // whose item is never marked.
        frmMain->SetWaitPanelVisible(true);
        H->Choose("Corva");
        QVERIFY(!frmMain->WaitPanelVisible());
    }
};

// QTEST_MAIN supplies main, which runs each private slot with init and cleanup around it. The moc
// include is needed because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
