#include "app/RunLogWindow.h"
#include "app/Globals.h"
#include "app/RunLogReplay.h"
#include "app/fMain.h"
#include "core/Background.h"
#include "core/Dialogs.h"
#include "product/Presentation.h"
#include "product/RunLogFile.h"
#include "views/Chart.h"
#include "views/GraphPresentation.h"
#include "views/fGraph.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>

namespace {
// The system's title bar and borders around a window of its own, before it is shown and measured.
constexpr int Decoration = 32;
constexpr int Gap = 4;
// A chart panel as short as its legend (five entries and the zoom button), and the window with both
// under the save-path line and the stage key.
constexpr int ShortestChartPanel = 160;
constexpr int ShortestReview = 2 * ShortestChartPanel + 25 + 24;

// The heater and the moment a run log's name tells ("[serial] yyyy-mm-dd hh-mm-ss.csv", the run's
// end), with the models that write its header; the file's own time when the name is not one the
// program gave. The run started as many seconds before as it has rows after the first.
TChartRun RunOfFile(const QString &path, const TRunLogContent &content)
{
    TChartRun run;
    run.Heater.Model = RunLogModels(content);
    static const QRegularExpression named(QStringLiteral("^\\[(.*)\\] (\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d)"));
    const QRegularExpressionMatch match = named.match(QFileInfo(path).fileName());
    if (match.hasMatch()) {
        if (match.captured(1) != UnidentifiedSerialNumber())
            run.Heater.SerialNumber = match.captured(1);
        run.Date = QDateTime::fromString(match.captured(2), QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    }
    if (!run.Date.isValid())
        run.Date = QFileInfo(path).lastModified();
    // The file is written as the run ends, one row a second: its first row came that many seconds
    // before the last.
    run.Started = content.Rows.isEmpty() ? run.Date : run.Date.addSecs(-(content.Rows.size() - 1));
    return run;
}

} // namespace

QRect ReviewGeometry(const QRect &live, const QRect &screen, int height)
{
    const int below = screen.bottom() - live.bottom() - Gap - Decoration;
    const int above = live.top() - screen.top() - Gap - Decoration;
    const bool under = below >= above;
    const int room = under ? below : above;
    const int fitted = qMax(ShortestReview, qMin(height, room));
    if (fitted > room)
        return {live.left(), screen.bottom() - fitted + 1, live.width(), fitted};
    const int top = under ? live.bottom() + Gap + Decoration : live.top() - Gap - fitted;
    return {live.left(), top, live.width(), fitted};
}

namespace {
QRect OnScreen(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// The screen's room for the review: above the main window's status bar when that is on the screen.
QRect ReviewRoom(TfrmMain &main)
{
    QScreen *screen = main.screen();
    QRect room = screen ? screen->availableGeometry() : QRect();
    const QWidget *status = main.statusBar();
    if (!room.isEmpty() && status && status->isVisible()) {
        const QRect bar = OnScreen(status);
        if (bar.intersects(room) && bar.top() > room.center().y())
            room.setBottom(bar.top() - 1);
    }
    return room;
}

void PlaceReview(TfrmMain &main, TfrmGraph &review, QWidget *openedFrom)
{
    QWidget *live = frmGraph->parentWidget() ? frmGraph->parentWidget() : frmGraph;
    QWidget *beside = live;
    if (openedFrom && openedFrom->isVisible())
        beside = openedFrom->parentWidget() && openedFrom->parentWidget() != &main ? openedFrom->parentWidget()
                                                                                   : openedFrom;
    QRect besideOnScreen = OnScreen(beside);
    QRect available = ReviewRoom(main);
    if (available.isEmpty())
        available = QRect(QPoint(0, 0), besideOnScreen.bottomRight());
    // The window it was opened from stays in sight whole: shortened as far as it goes when neither
    // the strip above nor the one below holds the review.
    const int needed = ShortestReview + Decoration + Gap;
    if (beside != live && available.bottom() - besideOnScreen.bottom() < needed
        && besideOnScreen.top() - available.top() < needed) {
        const int height = qMax(beside->minimumSizeHint().height(), available.bottom() - besideOnScreen.top() + 1 - needed);
        if (height < beside->height()) {
            beside->resize(beside->width(), height);
            besideOnScreen = OnScreen(beside);
        }
    }
    review.setGeometry(ReviewGeometry(besideOnScreen, available, review.height()));
}
} // namespace

TRunLogOpening::TRunLogOpening(TfrmMain &main, const QString &path, QWidget *openedFrom)
    : QObject(&main), Main(main), Path(path), OpenedFrom(openedFrom)
{
    QTimer::singleShot(QuietMs, this, [this] { ShowProgress(); });
    RunInBackground<TRunLogFile>(
        this, [path] { return ReadRunLogFile(path); }, [this](const TRunLogFile &file) { Read(file); });
}

TRunLogOpening::~TRunLogOpening()
{
    // The presentation and the replay refer to the window and the content: they go first.
    Replay.reset();
    View.reset();
    if (!Done && Graph)
        delete Graph;
    delete Progress;
}

void TRunLogOpening::ShowProgress()
{
    if (Done || Progress)
        return;
    Progress = new QProgressDialog(QStringLiteral("Opening \"%1\"...").arg(QFileInfo(Path).fileName()),
                                   QStringLiteral("Cancel"), 0, 0, &Main);
    Progress->setWindowTitle(QStringLiteral("Open run log"));
    Progress->setMinimumDuration(0);
    Progress->setAutoClose(false);
    Progress->setAutoReset(false);
    if (Replay) {
        Progress->setMaximum(int(Content.Rows.size()));
        Progress->setValue(int(Replay->Drawn()));
    }
    connect(Progress, &QProgressDialog::canceled, this, [this] { Finish(nullptr); });
    Progress->show();
}

void TRunLogOpening::Read(const TRunLogFile &file)
{
    const QString name = QFileInfo(Path).fileName();
    if (!file.ReadError.isEmpty()) {
        delete std::exchange(Progress, nullptr);
        ShowMessage(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(Path), file.ReadError));
        Finish(nullptr);
        return;
    }
    Content = file.Content;
    if (Content.Error.isEmpty())
        Content.Error = RunLogHeaderProblem(Content);
    if (!Content.Error.isEmpty()) {
        delete std::exchange(Progress, nullptr);
        ShowMessage(QStringLiteral("\"%1\" is not a run log. %2").arg(name, Content.Error));
        Finish(nullptr);
        return;
    }
    // A window of its own with the system's frame (close box, minimise, maximise), over the main
    // window and closed with it; it may be made as short as both charts allow.
    Graph = new TfrmGraph(&Main);
    Graph->setWindowFlags(Qt::Window);
    Graph->setAttribute(Qt::WA_DeleteOnClose);
    Graph->setWindowTitle(name);
    Graph->setMinimumHeight(ShortestReview);
    Graph->setMaximumHeight(QWIDGETSIZE_MAX);
    Graph->pnlT1->setMinimumHeight(ShortestChartPanel);
    Graph->pnlT2->setMinimumHeight(ShortestChartPanel);
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)})
        connect(new QShortcut(keys, Graph), &QShortcut::activated, Graph, &QWidget::close);
    Graph->SetRunSource([run = RunOfFile(Path, Content)] { return run; });
    // Drawn once, when every row is in.
    for (TChart *chart : {Graph->chtHiTemp, Graph->chtLoTemp})
        chart->HoldRedraws(true);
    View = std::make_unique<TGraphPresentation>(*Graph);
    Replay = std::make_unique<TRunLogReplay>(Content, *View);
    if (Progress)
        Progress->setMaximum(int(Content.Rows.size()));
    DrawSlice();
}

void TRunLogOpening::DrawSlice()
{
    if (Done || !Graph)
        return;
    // Rows in small steps until the slice's time is up; the rest after the events that waited.
    constexpr qsizetype Step = 200;
    QElapsedTimer slice;
    slice.start();
    bool drawn = false;
    while (!(drawn = Replay->Next(Step)) && slice.elapsed() < SliceMs) {
    }
    if (Progress)
        Progress->setValue(int(Replay->Drawn()));
    if (!drawn) {
        // The next slice on a timer, not a posted call, so the line's timers and bytes and the
        // window's own have their turn between slices.
        QTimer::singleShot(1, this, [this] { DrawSlice(); });
        return;
    }
    TfrmGraph *graph = Graph;
    Replay.reset();
    View.reset();
    for (TChart *chart : {graph->chtHiTemp, graph->chtLoTemp})
        chart->HoldRedraws(false);
    PlaceReview(Main, *graph, OpenedFrom);
    graph->show();
    Finish(graph);
}

void TRunLogOpening::Finish(TfrmGraph *graph)
{
    if (Done)
        return;
    Done = true;
    if (!graph) {
        Replay.reset();
        View.reset();
        delete Graph;
    }
    delete std::exchange(Progress, nullptr);
    emit Finished(graph);
    deleteLater();
}

TRunLogOpening *OpenRunLogWindow(TfrmMain &main, const QString &path, QWidget *openedFrom)
{
    return new TRunLogOpening(main, path, openedFrom);
}
