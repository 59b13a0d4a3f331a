// A chart leaving the program as a PNG picture or a PDF document: a title line naming the heater and
// the run, the stage key, and the chart with its legend, as the window shows them.
#include "core/Dialogs.h"
#include "core/FileWriting.h"
#include "product/RunLogFile.h"
#include "views/Chart.h"
#include "views/SavePath.h"
#include "views/fGraph.h"
#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>

namespace {
// Height in pixels of the title strip; ExportSize and PaintExport both add it, so the picture's
// size and the offsets the parts are painted at stay in step.
constexpr int TitleHeight = 24;
} // namespace

void TfrmGraph::SetSavePathAsker(TSavePathAsker asker)
{
    SavePathAsker = std::move(asker);
}

void TfrmGraph::SetRunSource(std::function<TChartRun()> source)
{
    RunSource = std::move(source);
}

TChartRun TfrmGraph::Run() const
{
    // With no source set, the heater is empty and both times are invalid, and they are filled in
    // below. Started falls back to the window's first point, or else to Date, so with neither a
    // source time nor a point the title and the file name carry the same current moment.
    TChartRun run = RunSource ? RunSource() : TChartRun{};
    if (!run.Date.isValid())
        run.Date = QDateTime::currentDateTime();
    if (!run.Started.isValid())
        run.Started = FirstPointAt.isValid() ? FirstPointAt : run.Date;
    return run;
}

QString TfrmGraph::ExportTitle() const
{
    return TitleOf(Run());
}

QString TfrmGraph::TitleOf(const TChartRun &run)
{
    QStringList parts;
    // An empty model or serial number is left out of the title, but the start time is always
    // added, so a run with no heater named has a title that is only "run of" and the time.
    if (!run.Heater.Model.isEmpty())
        parts << run.Heater.Model;
    if (!run.Heater.SerialNumber.isEmpty())
        parts << QStringLiteral("serial number ") + run.Heater.SerialNumber;
    // Falls back to Date when Started is invalid, so the title always has a time.
    const QDateTime started = run.Started.isValid() ? run.Started : run.Date;
    parts << QStringLiteral("run of ") + started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return parts.join(QStringLiteral("   "));
}

QString TfrmGraph::AskSavePath(const QString &caption, const QString &filter, const QString &extension,
                               const TChartRun &run)
{
    // The proposed path is the run-log folder plus a name built from the serial number, the run's
    // date, the word "chart" and the extension. The answer then goes through FinishSavePath, and
    // both exports take an empty result as cancelled.
    const QString proposed = RunLogFolder()
                             + ExportFileName(run.Heater.SerialNumber, run.Date, QStringLiteral("chart"), extension);
    const QString chosen = SavePathAsker ? SavePathAsker(this, caption, filter, proposed)
                                         : FileDialogSavePath(this, caption, proposed, filter);
    return FinishSavePath(chosen, extension);
}

void TfrmGraph::ShowChartMenu(TChart *chart, const QPoint &pos)
{
    // The menu is parented to the chart and run modally, so it is gone when this returns. The
    // exports' results are dropped here because a failed write already shows its own message.
    QMenu menu(chart);
    menu.addAction(QStringLiteral("Save chart as PNG..."), this, [this, chart] { ExportPng(chart); });
    menu.addAction(QStringLiteral("Save chart as PDF..."), this, [this, chart] { ExportPdf(chart); });
    menu.exec(chart->mapToGlobal(pos));
}

QSize TfrmGraph::ExportSize(TChart *chart) const
{
    const QWidget *panel = chart->parentWidget();
    // The width is the chart panel's. The height stacks the title strip, the stage key and the
    // panel, in the order and at the offsets PaintExport draws them.
    return {panel->width(), TitleHeight + pnlModesLegend->height() + panel->height()};
}

void TfrmGraph::PaintExport(QPainter &painter, TChart *chart, const QString &title)
{
    QWidget *panel = chart->parentWidget();
    // A QImage starts with undefined pixels, so the whole area is painted white first, behind the
    // text and the rendered widgets.
    painter.fillRect(QRect(QPoint(0, 0), ExportSize(chart)), Qt::white);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::black);
    painter.drawText(QRect(4, 0, panel->width() - 8, TitleHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
    pnlModesLegend->render(&painter, QPoint(0, TitleHeight));
    // The zoom buttons are for the screen, not the page.
    QPushButton *zoom = chart == chtHiTemp ? btn1 : btn2;
    // The button is hidden only while the panel renders into the painter, and it is shown again
    // straight after, so on screen it does not visibly disappear.
    zoom->hide();
    panel->render(&painter, QPoint(0, TitleHeight + pnlModesLegend->height()));
    zoom->show();
}

bool TfrmGraph::ExportPng(TChart *chart)
{
    // One moment for the proposed name and the title.
    const TChartRun run = Run();
    const QString path = AskSavePath(QStringLiteral("Save chart as PNG"), QStringLiteral("PNG pictures (*.png)"),
                                     QStringLiteral("png"), run);
    if (path.isEmpty())
        return false;
    // The image is exactly ExportSize, so the stacked title, key and panel fill it with no border.
    QImage image(ExportSize(chart), QImage::Format_RGB32);
    QPainter painter(&image);
    PaintExport(painter, chart, TitleOf(run));
    // The painter is ended before the image is encoded, so everything drawn is in it.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    // The PNG is encoded in memory and written in one go by Write, which reports a failure itself.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Write(path, png);
}

bool TfrmGraph::ExportPdf(TChart *chart)
{
    // One moment for the proposed name and the title.
    const TChartRun run = Run();
    const QString path = AskSavePath(QStringLiteral("Save chart as PDF"), QStringLiteral("PDF documents (*.pdf)"),
                                     QStringLiteral("pdf"), run);
    if (path.isEmpty())
        return false;
    QByteArray document;
    {
        // The buffer, the writer and the painter live in this block. Leaving it destroys the
        // painter and then the writer, which finishes the PDF into the buffer before the bytes are
        // written.
        QBuffer buffer(&document);
        buffer.open(QIODevice::WriteOnly);
        // One page the size of the window's picture, at the screen's scale.
        QPdfWriter pdf(&buffer);
        const QSize size = ExportSize(chart);
        // At 96 dots per inch with the page given in points, each painted pixel is one page pixel.
        // For example, a 960-pixel-wide picture gives a 960 × 72 / 96 = 720 pt wide page.
        pdf.setResolution(96);
        pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / 96, size.height() * 72.0 / 96), QPageSize::Point));
        // With no margins, the painter's origin is the page's corner, so the layout matches the
        // PNG.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&pdf);
        PaintExport(painter, chart, TitleOf(run));
    }
    return Write(path, document);
}

bool TfrmGraph::Write(const QString &path, const QByteArray &bytes)
{
    // WriteWholeFile gives an empty string on success, and otherwise a reason, which is shown
    // after the fixed sentence.
    const QString error = WriteWholeFile(path, bytes);
    if (error.isEmpty())
        return true;
    ShowMessage(QStringLiteral("The chart could not be saved. ") + error);
    return false;
}
