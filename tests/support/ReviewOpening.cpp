#include "support/ReviewOpening.h"
#include "app/Globals.h"
#include "app/RunLogWindow.h"
#include "app/fMain.h"
#include "views/fGraph.h"
#include <QAction>
#include <QApplication>
#include <QSignalSpy>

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
    QSignalSpy finished(opening, &TRunLogOpening::Finished);
    if (!finished.wait(30'000))
        return nullptr;
    return finished.first().first().value<TfrmGraph *>();
}

TfrmGraph *AwaitOpeningUnderWay()
{
    return AwaitOpening(frmMain->findChild<TRunLogOpening *>(QString(), Qt::FindDirectChildrenOnly));
}

TfrmGraph *OpenAsTheMenuDoes(const QString &path)
{
    frmMain->AskRunLogPath = [path](const QString &) { return path; };
    frmMain->actOpenRunLog->trigger();
    return AwaitOpeningUnderWay();
}
