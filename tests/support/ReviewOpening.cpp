/*
 * Lets tests find review windows and wait, with the event loop running, until an opening reports
 * its window.
 */
#include "support/ReviewOpening.h"
#include "app/Globals.h"
#include "app/RunLogWindow.h"
#include "app/fMain.h"
#include "views/fGraph.h"
#include <QAction>
#include <QApplication>
#include <QtTest>

QList<TfrmGraph *> ReviewWindows()
{
    QList<TfrmGraph *> found;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *graph = qobject_cast<TfrmGraph *>(widget); graph && graph != frmGraph)
            found << graph;
    return found;
}

TfrmGraph *AwaitOpening(TRunLogOpening *opening)
{
    if (!opening)
        return nullptr;
    bool finished = false;
    TfrmGraph *opened = nullptr;
    QObject::connect(opening, &TRunLogOpening::Finished, [&](TfrmGraph *graph) {
        finished = true;
        opened = graph;
    });
    // An opening that never finishes reads as no window: the caller's check fails on it.
    if (!QTest::qWaitFor([&] { return finished; }, 30'000))
        return nullptr;
    return opened;
}

TfrmGraph *AwaitOpeningUnderWay()
{
    // With no opening among frmMain's direct children, AwaitOpening returns nullptr.
    return AwaitOpening(frmMain->findChild<TRunLogOpening *>(QString(), Qt::FindDirectChildrenOnly));
}

TfrmGraph *OpenAsTheMenuDoes(const QString &path)
{
    // Replacing the path asker lets the menu action open path without showing a dialog.
    frmMain->AskRunLogPath = [path](const QString &) { return path; };
    frmMain->actOpenRunLog->trigger();
    return AwaitOpeningUnderWay();
}
