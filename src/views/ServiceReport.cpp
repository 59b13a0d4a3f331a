/*
 * Builds a heater's one-day service report as a QTextDocument and sends it to a printer or a PDF
 * file. The report is one HTML string: the identity line, the EDR section, a captioned chart for
 * each readable run, then the faults section. Once laid out, captions that fell on another page
 * than their chart are moved onto it. Each run's chart is rendered off screen in a graphs window
 * and attached to the document as an image resource. The runs can be read in advance and passed
 * in: OfferServiceReport starts that reading before it asks its question, and waits for it only
 * once print or save is chosen.
 */
#include "views/ServiceReport.h"
#include "core/Background.h"
#include "core/Dialogs.h"
#include "core/FileWriting.h"
#include "product/RunLogFile.h"
#include "history/RunSummary.h"
#include "views/Chart.h"
#include "views/GraphPresentation.h"
#include "views/SavePath.h"
#include "views/fGraph.h"
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <optional>

namespace {
// The page in the document's own units (pixels at 96 per inch): A4, and the graphs as wide as the
// text between the margins.
const QSizeF PageSize(794, 1123);
// The margin on every side leaves 794 - 2 × 48 = 698 for text, so the charts' 690 fit between the
// margins.
constexpr double Margin = 48;
constexpr int ChartWidth = 690;

// Text put through here shows as written, with characters such as < and & not read as markup.
QString Escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Puts model, serial number and, when known, firmware on one line with a middle-dot separator; an
// empty model or serial is named as unknown rather than left blank.
QString IdentityLine(const THeaterIdentity &heater)
{
    QStringList parts{heater.Model.isEmpty() ? QStringLiteral("Unknown model") : heater.Model};
    parts << QStringLiteral("serial number ")
                 + (heater.SerialNumber.isEmpty() ? QStringLiteral("not identified") : heater.SerialNumber);
    if (!heater.Firmware.isEmpty())
        parts << QStringLiteral("firmware ") + heater.Firmware;
    return parts.join(QStringLiteral(" &nbsp; &middot; &nbsp; "));
}

QString CounterValue(const TEdrCounter &counter)
{
    // Counters kept in seconds show in hours to one decimal, e.g. 5400 s gives "1.5 h"; any other
    // unit shows the bare value with no unit.
    if (counter.Unit == QLatin1String("s"))
        return QString::number(counter.Value / 3600.0, 'f', 1) + QStringLiteral(" h");
    return QString::number(counter.Value);
}

// E.g. code 12 with an empty name gives "fault 12"; the name is quoted in only when there is one.
QString FaultWords(int code, const QString &name)
{
    QString text = QStringLiteral("fault ") + QString::number(code);
    if (!name.isEmpty())
        text += QStringLiteral(" '") + name + QLatin1Char('\'');
    return text;
}

// The counters two to a row, so that twenty of them take ten lines.
QString CountersTable(const QList<TEdrCounter> &counters)
{
    // Each row holds two name/value pairs of 38% and 12% width, which add up to the full 100%;
    // with an odd count, e.g. five counters, the third row holds only the fifth.
    QString html = QStringLiteral("<table cellspacing='0' cellpadding='1' width='100%'>");
    for (qsizetype i = 0; i < counters.size(); i += 2) {
        html += QStringLiteral("<tr>");
        for (qsizetype k = i; k < i + 2; ++k) {
            if (k < counters.size())
                html += QStringLiteral("<td width='38%'>%1</td><td width='12%' align='right'>%2&nbsp;&nbsp;</td>")
                            .arg(Escaped(counters[k].Name), CounterValue(counters[k]));
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

QString EdrSection(const TServiceReportInput &input)
{
    // An invalid read time means no EDR was read that day, and the counters are then left out
    // altogether.
    if (!input.EdrReadAt.isValid())
        return QStringLiteral("<h3>EDR</h3><p>No EDR was read on this day.</p>");
    QString html = QStringLiteral("<h3>EDR read at %1</h3>").arg(input.EdrReadAt.toString(QStringLiteral("HH:mm")));
    // Empty changes mean there was no read before, so the line says this is the first read.
    html += QStringLiteral("<p>%1</p>")
                .arg(input.EdrChanges.isEmpty() ? QStringLiteral("The first EDR read of this heater.")
                                                : Escaped(input.EdrChanges));
    return html + CountersTable(input.Edr.Counters);
}

// The name of a fault code the runs show: the one the day's EDR records give it, else the one the
// model's fault table gives it.
QString NameOf(const TServiceReportInput &input, int code)
{
    // The EDR's own record wins over the model table, but only when it carries a non-empty name;
    // with no record and no NameFault set, the name is empty and FaultWords gives just the code.
    for (const TEdrFault &fault : input.Edr.Faults)
        if (fault.Code == code && !fault.Name.isEmpty())
            return fault.Name;
    return input.NameFault ? input.NameFault(code) : QString();
}

// When a fault record was written: operating time in hours when the record counts seconds.
QString OperatingTime(const TEdrFault &fault)
{
    // A time in seconds becomes hours to one decimal, e.g. 7200 s gives 2.0 h; other units show
    // the raw number.
    if (fault.TimeUnit == QLatin1String("s"))
        return QStringLiteral(", at operating time ") + QString::number(fault.Time / 3600.0, 'f', 1) + QStringLiteral(" h");
    return QStringLiteral(", operating time ") + QString::number(fault.Time) + QStringLiteral(" as the record counts it");
}

// The run drawn in a graphs window of its own, off the screen, as a picture twice the window's size.
QImage RunChart(const TServiceReportInput &input, const TRunLogContent &content, const QString &fileName)
{
    // The window lives only for this call; its widgets are rendered into the image and go when it
    // returns.
    TfrmGraph graph;
    // The attribute lets show() below lay out and polish the window as if it were visible, without
    // it appearing on the screen.
    graph.setAttribute(Qt::WA_DontShowOnScreen);
    TGraphPresentation view(graph);
    // Without DrawRun the picture shows the charts empty.
    if (input.DrawRun)
        input.DrawRun(content, view);
    // The save-path label at the top of the window shows the run's file name in the picture.
    graph.SetSavePath(fileName);
    // Paper cannot be zoomed.
    graph.btn1->hide();
    graph.btn2->hide();
    // On paper the time axis says what its labels count.
    for (TChart *chart : {graph.chtHiTemp, graph.chtLoTemp})
        chart->xAxis->setLabel(QStringLiteral("Time (min:s)"));
    graph.show();
    // The charts are replotted at once, so the render below draws the series just added.
    graph.ReplotNow();
    // The image has twice the window's pixels with a device pixel ratio of 2, so render draws at
    // the window's logical size but sharper; e.g. a 1298 × 432 window gives a 2596 × 864 image.
    QImage image(graph.size() * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    // Filled first, because a new QImage's memory is not cleared and render paints only what the
    // widgets draw.
    image.fill(Qt::white);
    graph.render(&image);
    return image;
}


QString Duration(qsizetype seconds)
{
    // Gives hours, minutes and seconds for a run with one row a second; e.g. 3725 rows give
    // 01:02:05 (3725 / 3600 = 1, 125 / 60 = 2, remainder 5).
    return QString::asprintf("%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                             static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
}

// When the run started: its file is named after its end, and it has one row a second.
QString StartText(const QString &path, const TRunLogContent &content)
{
    // The end time comes from the file name; a name that ParseRunLogName does not accept gives no
    // start time.
    const std::optional<TRunLogName> name = ParseRunLogName(QFileInfo(path).fileName());
    if (!name)
        return QStringLiteral("at an unknown time");
    // E.g. a file saved at 14:30:00 with 1800 rows gives a start of 14:00:00.
    return name->Saved.addSecs(-content.Rows.size()).toString(QStringLiteral("HH:mm:ss"));
}

// A caption left at the foot of a page while its chart went to the next starts that page instead.
void KeepCaptionsWithCharts(QTextDocument &document, const QStringList &captions)
{
    // Block rectangles are in document coordinates, with the pages stacked one below the other, so
    // dividing by the page height gives a page index. E.g. with 1123-high pages, a caption whose
    // top is at 1100 is on page 0 and a chart ending at 1350 is on page 1.
    const double pageHeight = document.pageSize().height();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Captions are found by their text, which is the caption as built before escaping; a
        // caption that is the last block has no chart after it.
        if (!captions.contains(block.text()) || !block.next().isValid())
            continue;
        QAbstractTextDocumentLayout *layout = document.documentLayout();
        const int captionPage = int(layout->blockBoundingRect(block).top() / pageHeight);
        const int chartPage = int(layout->blockBoundingRect(block.next()).bottom() / pageHeight);
        if (captionPage == chartPage)
            continue;
        // Only the caption's block gets the break, so the caption and the chart block after it
        // start the new page together.
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor.setBlockFormat(format);
    }
}

QString FaultsSection(const TServiceReportInput &input, const QList<QPair<QString, QList<int>>> &runFaults)
{
    // There is one entry for each code of each run, in run order, so a fault seen in two runs is
    // listed twice, once per run.
    QStringList seen;
    for (const auto &[run, codes] : runFaults)
        for (int code : codes)
            seen << Escaped(FaultWords(code, NameOf(input, code))) + QStringLiteral(" during ") + Escaped(run);
    QString html = QStringLiteral("<h3>Faults seen</h3>");
    html += seen.isEmpty() ? QStringLiteral("<p>No fault during the day's runs.</p>")
                           : QStringLiteral("<ul><li>") + seen.join(QStringLiteral("</li><li>"))
                                 + QStringLiteral("</li></ul>");
    // The EDR's stored fault records are listed only when an EDR was read that day.
    if (!input.EdrReadAt.isValid())
        return html;
    QStringList held;
    for (const TEdrFault &fault : input.Edr.Faults) {
        QString words = FaultWords(fault.Code, fault.Name) + QStringLiteral(" (record ") + QString::number(fault.Record);
        // A negative time or count is left out of the words.
        if (fault.Time >= 0)
            words += OperatingTime(fault);
        if (fault.Count >= 0)
            words += QStringLiteral(", count ") + QString::number(fault.Count);
        // The whole sentence is escaped once, after it is assembled, so the record's name shows as
        // written.
        held << Escaped(words + QLatin1Char(')'));
    }
    html += held.isEmpty() ? QStringLiteral("<p>The EDR holds no fault record.</p>")
                           : QStringLiteral("<p>The EDR holds these fault records:</p><ul><li>")
                                 + held.join(QStringLiteral("</li><li>")) + QStringLiteral("</li></ul>");
    return html;
}
} // namespace

// There is one result per path, in the same order, so runs[i] in ServiceReportDocument belongs to
// RunLogPaths[i].
QList<TRunLogFile> ReadServiceReportRuns(const QStringList &paths)
{
    QList<TRunLogFile> runs;
    for (const QString &path : paths)
        runs << ReadRunLogFile(path);
    return runs;
}

std::unique_ptr<QTextDocument> ServiceReportDocument(const TServiceReportInput &input)
{
    // Reads the runs on the calling thread before building the document.
    return ServiceReportDocument(input, ReadServiceReportRuns(input.RunLogPaths));
}

std::unique_ptr<QTextDocument> ServiceReportDocument(const TServiceReportInput &input, const QList<TRunLogFile> &runs)
{
    auto document = std::make_unique<QTextDocument>();
    // This page size is what the layout splits the document into, and KeepCaptionsWithCharts
    // measures against it.
    document->setPageSize(PageSize);
    document->setDocumentMargin(Margin);
    QFont font = document->defaultFont();
    font.setPointSizeF(8.5);
    document->setDefaultFont(font);

    QString html = QStringLiteral("<h2>Service report %1</h2><p><b>%2</b></p>")
                       .arg(input.Day.toString(QStringLiteral("yyyy-MM-dd")), IdentityLine(input.Heater));
    html += EdrSection(input);

    html += QStringLiteral("<h3>Runs</h3>");
    // The Runs heading always appears; with no paths it says so, and the loop below adds nothing.
    if (input.RunLogPaths.isEmpty())
        html += QStringLiteral("<p>No run was recorded on this day.</p>");
    QList<QPair<QString, QList<int>>> runFaults;
    QStringList captions;
    for (qsizetype i = 0; i < input.RunLogPaths.size(); ++i) {
        const QString &path = input.RunLogPaths[i];
        const QString fileName = QFileInfo(path).fileName();
        // runs must have an entry for every path, matched by index.
        const TRunLogFile &file = runs.at(i);
        const TRunLogContent &content = file.Content;
        const TRunSummary summary = SummariseRun(content);
        // The first error found is used: the file read's, then the content's, then the summary's.
        const QString error = !file.ReadError.isEmpty() ? file.ReadError : !content.Error.isEmpty() ? content.Error : summary.Error;
        // A run that fails gets a line naming its file but no chart, and adds nothing to the
        // faults section. The runs after it keep their own numbers, so the failed run's number is
        // the one missing among the charts.
        if (!error.isEmpty()) {
            html += QStringLiteral("<p>Run %1: \"%2\" could not be read: %3</p>")
                        .arg(i + 1)
                        .arg(Escaped(QDir::toNativeSeparators(path)), Escaped(error));
            continue;
        }
        const QString run = QStringLiteral("run %1").arg(i + 1);
        runFaults << qMakePair(run, summary.FaultCodes);
        const QImage chart = RunChart(input, content, fileName);
        // Resource names are zero-based (run0.png for run 1), and the img tag below refers to the
        // same name.
        const QString name = QStringLiteral("run%1.png").arg(i);
        document->addResource(QTextDocument::ImageResource, QUrl(name), chart);
        // The chart is scaled to the text width with its proportions kept; e.g. a 2596 × 864
        // picture gives 690 × 864 / 2596 = 229 after truncation.
        const int height = int(ChartWidth * double(chart.height()) / chart.width());
        // The caption and its chart are blocks of their own, so that the caption can go to the
        // chart's page.
        const QString caption = QStringLiteral("Run %1: started %2, %3").arg(i + 1).arg(StartText(path, content), Duration(content.Rows.size()));
        // Kept unescaped, as the caption reads in the document's text, so that
        // KeepCaptionsWithCharts can find its block.
        captions << caption;
        html += QStringLiteral("<p>%1</p><p><img src='%2' width='%3' height='%4'/></p>")
                    .arg(Escaped(caption), name)
                    .arg(ChartWidth)
                    .arg(height);
    }
    html += FaultsSection(input, runFaults);
    document->setHtml(html);
    // This must follow setHtml, because it measures the laid-out blocks.
    KeepCaptionsWithCharts(*document, captions);
    return document;
}

QString WriteServiceReportPdf(const TServiceReportInput &input, const QString &path)
{
    return WriteServiceReportPdf(input, ReadServiceReportRuns(input.RunLogPaths), path);
}

QString WriteServiceReportPdf(const TServiceReportInput &input, const QList<TRunLogFile> &runs, const QString &path)
{
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setTitle(QStringLiteral("Service report"));
        ServiceReportDocument(input, runs)->print(&writer);
    }
    // Returns WriteWholeFile's message, which is empty when the file was written.
    return WriteWholeFile(path, pdf);
}

QString ProposedServiceReportPath(const TServiceReportInput &input)
{
    return RunLogFolder()
           + DayExportFileName(input.Heater.SerialNumber, input.Day, QStringLiteral("service report"),
                               QStringLiteral("pdf"));
}

namespace {
// The day's runs read on a thread of their own; Await waits for them with the window's events going on.
class TRunsReading {
public:
    // The reading starts as soon as the object is made; paths is captured by copy, so the
    // background work holds its own list.
    explicit TRunsReading(const QStringList &paths) : State(std::make_shared<TState>())
    {
        RunInBackground<QList<TRunLogFile>>(
            &Context, [paths] { return ReadServiceReportRuns(paths); },
            [state = State](const QList<TRunLogFile> &runs) {
                state->Runs = runs;
                if (state->Waiting)
                    state->Waiting->quit();
            });
    }

    // The runs, or nothing when the technician cancelled the wait.
    const std::optional<QList<TRunLogFile>> &Await(QWidget *parent)
    {
        // When the reading is already done, no dialog is shown at all.
        if (State->Runs)
            return State->Runs;
        // A 0..0 range makes the dialog a busy indicator, and the minimum duration keeps it hidden
        // unless the wait lasts half a second.
        QProgressDialog progress(QStringLiteral("Reading the day's runs..."), QStringLiteral("Cancel"), 0, 0, parent);
        progress.setWindowTitle(QStringLiteral("Service report"));
        progress.setMinimumDuration(500);
        QEventLoop loop;
        // Cancel ends the loop just as the completion does; after a cancel, Runs is still empty
        // unless the runs came in meanwhile.
        QObject::connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
        State->Waiting = &loop;
        loop.exec();
        // Cleared so that a completion arriving after the wait finds no loop to quit.
        State->Waiting = nullptr;
        return State->Runs;
    }

private:
    // Runs is empty until the reading finishes, and Waiting points at Await's loop only while that
    // loop runs.
    struct TState {
        std::optional<QList<TRunLogFile>> Runs;
        QEventLoop *Waiting = nullptr;
    };
    QObject Context; // the result is dropped once the offer is over
    std::shared_ptr<TState> State;
};
} // namespace

QString OfferServiceReport(QWidget *parent, const TServiceReportInput &input)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Service report"),
                    QStringLiteral("The service report of %1 on %2.")
                        .arg(input.Heater.SerialNumber.isEmpty() ? input.Heater.Model : input.Heater.SerialNumber,
                             input.Day.toString(QStringLiteral("yyyy-MM-dd"))),
                    QMessageBox::Cancel, parent);
    QPushButton *print = box.addButton(QStringLiteral("Print..."), QMessageBox::AcceptRole);
    QPushButton *save = box.addButton(QStringLiteral("Save PDF..."), QMessageBox::AcceptRole);
    // Started before the question, so the files are read while the technician chooses.
    TRunsReading reading(input.RunLogPaths);
    box.exec();
    // Cancel, or closing the box, leaves neither of the two added buttons clicked.
    if (box.clickedButton() != print && box.clickedButton() != save)
        return QString();
    const std::optional<QList<TRunLogFile>> &runs = reading.Await(parent);
    // Empty here means the wait for the runs was cancelled.
    if (!runs)
        return QString();
    if (box.clickedButton() == print) {
        QPrinter printer;
        QPrintDialog dialog(&printer, parent);
        // A cancelled print dialog prints nothing; the function returns empty after printing
        // either way.
        if (dialog.exec() == QDialog::Accepted)
            ServiceReportDocument(input, *runs)->print(&printer);
    } else if (box.clickedButton() == save) {
        const QString path = FinishSavePath(
            FileDialogSavePath(parent, QStringLiteral("Save service report"), ProposedServiceReportPath(input),
                               QStringLiteral("PDF files (*.pdf)")),
            QStringLiteral("pdf"));
        // An empty path means the file dialog was cancelled.
        if (path.isEmpty())
            return QString();
        const QString error = WriteServiceReportPdf(input, *runs, path);
        if (error.isEmpty())
            return path;
        // The error is shown here, and the caller only gets an empty path.
        ShowMessage(error);
    }
    return QString();
}
