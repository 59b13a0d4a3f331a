#pragma once
#include "product/RunLogReader.h"
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>

class QProgressDialog;
class TfrmGraph;
class TfrmMain;
class TGraphPresentation;
class TRunLogReplay;
class QWidget;

// File > Open run log: the file is read and, when it is a run log of this program, drawn in a graphs
// window of its own titled with the file's name: a top-level window with the system's frame that
// closes with its close box, Ctrl+W or Ctrl+F4, placed on the screen above or below the live graphs.
// Any fault is told in a message that names the line; then no window opens. Opened from another
// window (the history), it goes above or below that window instead, which is made shorter (down to
// its minimum) when neither strip holds it; it never covers the main window's status bar.
//
// The file is read and parsed on a thread of its own and its rows drawn a slice at a time, so the
// window's thread (and the serial line on it) is never held for long; an opening that lasts more
// than half a second shows its progress and can be cancelled. The opening goes once it has said
// Finished.
class TRunLogOpening : public QObject {
    Q_OBJECT
public:
    TRunLogOpening(TfrmMain &main, const QString &path, QWidget *openedFrom);
    ~TRunLogOpening() override;

    // How long the window's thread is given to drawing at a time.
    static constexpr int SliceMs = 10;
    // An opening that lasts longer than this shows its progress.
    static constexpr int QuietMs = 500;

signals:
    // The new window, or nullptr when the file could not be shown or the opening was cancelled.
    void Finished(TfrmGraph *graph);

private:
    void Read(const TRunLogFile &file);
    void DrawSlice();
    void ShowProgress();
    void Finish(TfrmGraph *graph);

    TfrmMain &Main;
    QString Path;
    QPointer<QWidget> OpenedFrom;
    TRunLogContent Content;
    QPointer<TfrmGraph> Graph;
    std::unique_ptr<TGraphPresentation> View;
    std::unique_ptr<TRunLogReplay> Replay;
    QProgressDialog *Progress = nullptr;
    bool Done = false;
};

TRunLogOpening *OpenRunLogWindow(TfrmMain &main, const QString &path, QWidget *openedFrom = nullptr);
// Where a saved run's window goes on the screen (client area, without the system's frame): as wide
// as the live graphs, in the larger free strip above or below them, shortened to that strip down to
// the height that keeps both charts and their legends whole; over the lower part of the live graphs
// only when neither strip holds even that.
QRect ReviewGeometry(const QRect &live, const QRect &screen, int height);
