/*
 * Shows the heaters recorded in a history file, together with the chosen heater's visits by day,
 * its runs, its EDR reads and what changed between two reads. The store is opened lazily by
 * Store() on first use and opened again only after SetFile names a different path. LoadHeaters
 * fills the heater list a page at a time and keeps the chosen heater by its id. ShowHeater then
 * reloads the lower lists from ListedRuns and ListedEdrReads, and the actions index those lists by
 * table row, so each table's rows must keep their order. Opening a run or a read, a saved report
 * and closing the window all reach the owner as signals.
 */
#include "views/fHistory.h"
#include "history/HistoryStore.h"
#include <algorithm>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Every list starts with zero rows and one column per caption. It cannot be edited and selects one
// whole row at a time, and the caller changes the selection mode where a list needs more.
QTableWidget *NewList(QWidget *parent, const QString &name, const QStringList &captions)
{
    auto *list = new QTableWidget(0, int(captions.size()), parent);
    list->setObjectName(name);
    list->setHorizontalHeaderLabels(captions);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    list->setWordWrap(false);
    // Made short (the window opened from it below), a list still shows its captions and a row.
    list->setMinimumHeight(list->horizontalHeader()->sizeHint().height() + list->verticalHeader()->defaultSectionSize()
                           + 2 * list->frameWidth() + 2);
    return list;
}

void SetRow(QTableWidget *list, int row, const QStringList &cells)
{
    // Each cell gets a new item, and the table takes ownership of it, deleting any item it
    // replaces in that cell.
    for (int column = 0; column < cells.size(); ++column)
        list->setItem(row, column, new QTableWidgetItem(cells[column]));
}

QString TimeText(const QDateTime &time)
{
    // Stored times are shown in local time, the same zone in which ServiceReportFor matches runs
    // and reads to a day.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString Duration(qint64 seconds)
{
    // Hours are not wrapped at 24. For example, 90061 seconds gives 90061 / 3600 = 25, 90061 / 60
    // % 60 = 1 and 90061 % 60 = 1, which is "25:01:01". Hours above 99 widen the field.
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QWidget *Titled(QWidget *parent, const QString &title, QWidget *content, QWidget *button = nullptr)
{
    // Builds a caption over the content, with an optional button aligned left beneath it. The
    // margins are zero, so the boxes line up inside the splitters.
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(title, box));
    layout->addWidget(content);
    if (button)
        layout->addWidget(button, 0, Qt::AlignLeft);
    return box;
}
} // namespace

TfrmHistory::TfrmHistory(QWidget *parent)
    : QWidget(parent), edtSearch(new QLineEdit(this)), lblHeaters(new QLabel(this)),
      grdHeaters(NewList(this, QStringLiteral("grdHeaters"),
                         {QStringLiteral("Serial number"), QStringLiteral("Model"), QStringLiteral("Firmware"),
                          QStringLiteral("First seen"), QStringLiteral("Last seen")})),
      btnMore(new QPushButton(QStringLiteral("More"), this)),
      grdVisits(NewList(this, QStringLiteral("grdVisits"),
                        {QStringLiteral("Day"), QStringLiteral("Runs"), QStringLiteral("EDR reads")})),
      grdRuns(NewList(this, QStringLiteral("grdRuns"),
                      {QStringLiteral("Started"), QStringLiteral("Duration"), QStringLiteral("Stages"),
                       QStringLiteral("Highest temperatures (°C)"), QStringLiteral("Lowest voltage (V)"),
                       QStringLiteral("Fault codes"), QStringLiteral("File")})),
      grdEdrReads(NewList(this, QStringLiteral("grdEdrReads"), {QStringLiteral("Read at")})),
      btnOpenRun(new QPushButton(QStringLiteral("Open run"), this)),
      btnOpenEdr(new QPushButton(QStringLiteral("Open EDR read"), this)),
      btnCompare(new QPushButton(QStringLiteral("Compare"), this)), lblChanges(new QLabel(this)),
      grdChanges(NewList(this, QStringLiteral("grdChanges"),
                         {QStringLiteral("What"), QStringLiteral("Before"), QStringLiteral("After"), QStringLiteral("Change")})),
      btnReport(new QPushButton(QStringLiteral("Service report..."), this))
{
    setWindowTitle(QStringLiteral("History"));
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Wide enough for the runs' figures beside the heater list; placed on a smaller screen it shrinks.
    resize(1200, 600);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setPlaceholderText(QStringLiteral("Search by serial number or model"));
    edtSearch->setClearButtonEnabled(true);

    auto *heaters = new QWidget(this);
    auto *heatersLayout = new QVBoxLayout(heaters);
    heatersLayout->setContentsMargins(0, 0, 0, 0);
    heatersLayout->addWidget(edtSearch);
    heatersLayout->addWidget(grdHeaters);
    auto *pageLine = new QHBoxLayout;
    pageLine->addWidget(lblHeaters, 1);
    pageLine->addWidget(btnMore);
    heatersLayout->addLayout(pageLine);

    // The heaters and the chosen one's visits, reads and changes side by side; its runs below them, as
    // wide as the window, so that every column of both lists is in sight on a laptop's screen.
    auto *details = new QSplitter(Qt::Vertical, this);
    auto *upper = new QSplitter(Qt::Horizontal, details);
    upper->addWidget(Titled(upper, QStringLiteral("Visits"), grdVisits, btnReport));
    auto *edrButtons = new QWidget(upper);
    auto *edrButtonsLayout = new QHBoxLayout(edrButtons);
    edrButtonsLayout->setContentsMargins(0, 0, 0, 0);
    edrButtonsLayout->addWidget(btnOpenEdr);
    edrButtonsLayout->addWidget(btnCompare);
    upper->addWidget(Titled(upper, QStringLiteral("EDR reads"), grdEdrReads, edrButtons));
    details->addWidget(upper);
    lblChanges->setObjectName(QStringLiteral("lblChanges"));
    lblChanges->setWordWrap(true);
    lblChanges->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *changes = new QWidget(details);
    auto *changesLayout = new QVBoxLayout(changes);
    changesLayout->setContentsMargins(0, 0, 0, 0);
    changesLayout->addWidget(new QLabel(QStringLiteral("Changes between EDR reads"), changes));
    changesLayout->addWidget(lblChanges);
    changesLayout->addWidget(grdChanges);
    details->addWidget(changes);

    auto *top = new QSplitter(Qt::Horizontal, this);
    top->addWidget(heaters);
    top->addWidget(details);
    // The heaters get three parts of any extra width to the details' two, and they start at 720
    // and 480 pixels, the same 3:2 split of the window's 1200.
    top->setStretchFactor(0, 3);
    top->setStretchFactor(1, 2);
    top->setSizes({720, 480});
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(top);
    split->addWidget(Titled(split, QStringLiteral("Runs"), grdRuns, btnOpenRun));
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // Every column of the heaters and of the runs as wide as its contents; the run's file takes what
    // is left and loses its folder first (the whole path is its tip).
    for (QTableWidget *list : {grdHeaters, grdRuns, grdVisits})
        list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Only the last column, the file, stretches, overriding ResizeToContents for it. ElideLeft
    // then cuts the path from its front.
    grdRuns->horizontalHeader()->setSectionResizeMode(grdRuns->columnCount() - 1, QHeaderView::Stretch);
    grdRuns->setTextElideMode(Qt::ElideLeft);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(split);

    // Typing restarts the heater list from its first page without rereading the chosen heater's
    // lists, while More appends the next page to those already listed.
    connect(edtSearch, &QLineEdit::textChanged, this, [this] { LoadHeaters(false, false); });
    connect(btnMore, &QPushButton::clicked, this, [this] { LoadHeaters(true, false); });
    // The first argument is the new current row. LoadHeaters blocks this signal while it refills
    // the list and calls ShowHeater itself.
    connect(grdHeaters, &QTableWidget::currentCellChanged, this, [this](int row) { ShowHeater(row); });
    connect(grdRuns, &QTableWidget::cellDoubleClicked, this, [this] { OpenRun(); });
    connect(grdEdrReads, &QTableWidget::cellDoubleClicked, this, [this] { OpenEdr(); });
    connect(btnOpenRun, &QPushButton::clicked, this, &TfrmHistory::OpenRun);
    connect(btnOpenEdr, &QPushButton::clicked, this, &TfrmHistory::OpenEdr);
    // Two reads are chosen together for a comparison.
    grdEdrReads->setSelectionMode(QAbstractItemView::ExtendedSelection);
    btnCompare->setToolTip(QStringLiteral("What changed between the two chosen EDR reads, or since the read before the chosen one"));
    connect(btnCompare, &QPushButton::clicked, this, &TfrmHistory::ShowComparison);
    btnReport->setToolTip(QStringLiteral("The chosen visit's day as a report to print or save as PDF"));
    connect(btnReport, &QPushButton::clicked, this, &TfrmHistory::OfferReport);
}

TfrmHistory::~TfrmHistory() = default;

void TfrmHistory::SetFile(const QString &path)
{
    // The same path keeps the open store. A new path drops it, so the next Store() opens the new
    // file.
    if (path == FilePath)
        return;
    FilePath = path;
    Opened.reset();
}

THistoryStore *TfrmHistory::Store()
{
    // Each caller treats nullptr as having nothing to show, and the reason is put in the heater
    // label.
    if (FilePath.isEmpty()) {
        lblHeaters->setText(QStringLiteral("The program keeps no history."));
        return nullptr;
    }
    // A failed open is not kept, so every later call tries the file again and writes the message
    // again.
    if (!Opened) {
        auto store = std::make_unique<THistoryStore>();
        if (!store->Open(FilePath)) {
            lblHeaters->setText(QStringLiteral("The history in \"%1\" cannot be read (%2).")
                                    .arg(QDir::toNativeSeparators(FilePath), store->Error()));
            return nullptr;
        }
        Opened = std::move(store);
    }
    return Opened.get();
}

void TfrmHistory::Refresh()
{
    LoadHeaters(false, true);
}

// For example, 50 listed of 120 gives "50 of 120 heaters", and 1 of 1 gives "1 heater". The plural
// follows the total, not the listed count.
QString TfrmHistory::HeaterCount(qint64 listed, qint64 total)
{
    const QString heaters = total == 1 ? QStringLiteral("heater") : QStringLiteral("heaters");
    if (listed < total)
        return QStringLiteral("%1 of %2 %3").arg(listed).arg(total).arg(heaters);
    return QStringLiteral("%1 %2").arg(total).arg(heaters);
}

void TfrmHistory::LoadHeaters(bool more, bool reread)
{
    // The chosen heater's id is taken before the list may be cleared, so it can be found again
    // among the new rows.
    const qint64 chosen = grdHeaters->currentRow() >= 0 ? ListedHeaters.value(grdHeaters->currentRow()).Id : 0;
    THistoryStore *store = Store();
    if (!more)
        ListedHeaters.clear();
    if (store) {
        // The offset is the number already listed, so a cleared list fetches the first page and
        // More fetches the one after the rows already shown.
        const THeaterPage page = store->Heaters(edtSearch->text(), int(ListedHeaters.size()), PageSize);
        ListedHeaters += page.Heaters;
        TotalHeaters = page.Total;
        lblHeaters->setText(HeaterCount(ListedHeaters.size(), TotalHeaters));
    }
    btnMore->setEnabled(ListedHeaters.size() < TotalHeaters);
    // Blocking signals stops the refill and setCurrentCell from calling ShowHeater for every
    // change. It is called below at most once.
    const QSignalBlocker quiet(grdHeaters);
    grdHeaters->setRowCount(int(ListedHeaters.size()));
    int chosenRow = -1;
    for (int row = 0; row < ListedHeaters.size(); ++row) {
        const THeaterRecord &heater = ListedHeaters[row];
        SetRow(grdHeaters, row,
               {heater.SerialNumber, heater.Model, heater.Firmware, TimeText(heater.FirstSeen), TimeText(heater.LastSeen)});
        if (heater.Id == chosen)
            chosenRow = row;
    }
    // With no heater chosen yet the first one listed (the one seen last) is shown.
    if (chosenRow < 0 && !ListedHeaters.isEmpty())
        chosenRow = 0;
    // When nothing is listed the row is -1, which leaves the list with no current cell.
    grdHeaters->setCurrentCell(chosenRow, 0);
    // A heater still chosen as the list narrows keeps what it shows: its lists are read again only
    // when the window reads afresh.
    if (reread || chosenRow < 0 || ListedHeaters[chosenRow].Id != ShownHeater)
        ShowHeater(chosenRow);
}

void TfrmHistory::ShowHeater(int row)
{
    // The lists are cleared first, so an empty heater list, an out-of-range row or a store that
    // cannot be opened leaves every lower list empty and ShownHeater at 0.
    ListedRuns.clear();
    ListedEdrReads.clear();
    QList<TVisitRecord> visits;
    THistoryStore *store = row >= 0 && row < ListedHeaters.size() ? Store() : nullptr;
    ShownHeater = store ? ListedHeaters[row].Id : 0;
    if (store) {
        const qint64 id = ListedHeaters[row].Id;
        visits = store->Visits(id);
        ListedRuns = store->Runs(id);
        ListedEdrReads = store->EdrReads(id);
    }
    grdVisits->setRowCount(int(visits.size()));
    for (int i = 0; i < visits.size(); ++i)
        SetRow(grdVisits, i, {visits[i].Day.toString(Qt::ISODate), QString::number(visits[i].Runs),
                              QString::number(visits[i].EdrReads)});
    grdRuns->setRowCount(int(ListedRuns.size()));
    for (int i = 0; i < ListedRuns.size(); ++i) {
        const TRunRecord &run = ListedRuns[i];
        // NameStages, when set, turns the stored stages into the model's names for display. The
        // raw stored text goes into the tooltip on column 2.
        const QString stages = NameStages && store ? NameStages(ListedHeaters[row].Model, run.Stages) : run.Stages;
        const QString file = QDir::toNativeSeparators(run.CsvPath);
        SetRow(grdRuns, i, {TimeText(run.Started), Duration(run.DurationSeconds), stages, run.HighestTemperatures,
                            run.LowestVoltage ? QString::number(*run.LowestVoltage, 'f', 1) : QString(),
                            run.FaultCodes, file});
        // Columns 6 and 2 are the file and the stages in the captions given in the constructor, so
        // these indices must follow any change to that order.
        grdRuns->item(i, 6)->setToolTip(file);
        grdRuns->item(i, 2)->setToolTip(run.Stages);
    }
    grdEdrReads->setRowCount(int(ListedEdrReads.size()));
    for (int i = 0; i < ListedEdrReads.size(); ++i)
        SetRow(grdEdrReads, i, {TimeText(ListedEdrReads[i].ReadAt)});
    // Compare needs at least two reads, the fewest any comparison uses.
    btnOpenRun->setEnabled(!ListedRuns.isEmpty());
    btnOpenEdr->setEnabled(!ListedEdrReads.isEmpty());
    btnCompare->setEnabled(ListedEdrReads.size() >= 2);
    btnReport->setEnabled(!visits.isEmpty());
    // A comparison shown earlier belongs to the heater shown before, so it is cleared.
    lblChanges->clear();
    grdChanges->setRowCount(0);
}

void TfrmHistory::OpenRun()
{
    const int row = grdRuns->currentRow();
    // The runs table's rows were filled from ListedRuns in order, so the row indexes it directly.
    if (row >= 0 && row < ListedRuns.size())
        emit OpenRunWanted(ListedRuns[row].CsvPath);
}

void TfrmHistory::OpenEdr()
{
    const int heaterRow = grdHeaters->currentRow();
    const int row = grdEdrReads->currentRow();
    THistoryStore *store = Store();
    if (!store || heaterRow < 0 || heaterRow >= ListedHeaters.size() || row < 0 || row >= ListedEdrReads.size())
        return;
    // The read is fetched from the store again by its id. If the store no longer has it, nothing
    // is emitted.
    if (const std::optional<TEdrReadRecord> read = store->EdrRead(ListedEdrReads[row].Id))
        emit OpenEdrWanted(ListedHeaters[heaterRow], *read);
}

std::optional<THeaterRecord> TfrmHistory::ChosenHeater() const
{
    const int row = grdHeaters->currentRow();
    // Gives nothing when no row is current or the row is beyond the listed heaters.
    if (row < 0 || row >= ListedHeaters.size())
        return std::nullopt;
    return ListedHeaters[row];
}

std::optional<TEdrRead> TfrmHistory::ReadWithSummary(const THeaterRecord &heater, const TEdrReadRecord &read)
{
    THistoryStore *store = Store();
    // A summary needs both the store and SummarizeEdr, and it is built from the whole read's image
    // for the heater's model.
    if (!store || !SummarizeEdr)
        return std::nullopt;
    const std::optional<TEdrReadRecord> whole = store->EdrRead(read.Id);
    if (!whole)
        return std::nullopt;
    return TEdrRead{whole->ReadAt, SummarizeEdr(heater.Model, whole->Image)};
}

std::optional<TEdrComparison> TfrmHistory::Compare()
{
    const std::optional<THeaterRecord> heater = ChosenHeater();
    if (!heater)
        return std::nullopt;
    QList<int> rows;
    for (const QModelIndex &index : grdEdrReads->selectionModel()->selectedRows())
        rows << index.row();
    // The selected rows are sorted, so the first one is the older read.
    std::sort(rows.begin(), rows.end());
    // One read chosen: it is compared with the read before it (the list is oldest first).
    if (rows.size() == 1 && rows.first() > 0)
        rows.prepend(rows.first() - 1);
    // For example, choosing only row 3 compares rows 2 and 3. Choosing only row 0, or three rows,
    // gives nothing.
    if (rows.size() != 2 || rows.last() >= ListedEdrReads.size())
        return std::nullopt;
    const std::optional<TEdrRead> older = ReadWithSummary(*heater, ListedEdrReads[rows.first()]);
    const std::optional<TEdrRead> newer = ReadWithSummary(*heater, ListedEdrReads[rows.last()]);
    if (!older || !newer)
        return std::nullopt;
    return CompareEdrReads(*older, *newer);
}

void TfrmHistory::ShowComparison()
{
    const std::optional<TEdrComparison> comparison = Compare();
    if (!comparison) {
        // This one message covers every case in which Compare gives nothing, including a summary
        // that could not be made.
        lblChanges->setText(QStringLiteral("Choose two EDR reads, or one read that has a read before it."));
        grdChanges->setRowCount(0);
        return;
    }
    lblChanges->setText(comparison->Text);
    grdChanges->setRowCount(int(comparison->Rows.size()));
    for (int i = 0; i < comparison->Rows.size(); ++i) {
        const TEdrChangeRow &row = comparison->Rows[i];
        SetRow(grdChanges, i, {row.What, row.Before, row.After, row.Change});
    }
}

std::optional<TServiceReportInput> TfrmHistory::ServiceReportFor(const QDate &day)
{
    const std::optional<THeaterRecord> heater = ChosenHeater();
    if (!heater || !day.isValid())
        return std::nullopt;
    TServiceReportInput input;
    input.Heater = {heater->Model, heater->SerialNumber, heater->Firmware};
    input.Day = day;
    input.DrawRun = DrawRun;
    if (NameFault)
        input.NameFault = [name = NameFault, model = heater->Model](int code) { return name(model, code); };
    for (const TRunRecord &run : std::as_const(ListedRuns))
        if (run.Started.toLocalTime().date() == day)
            input.RunLogPaths << run.CsvPath;
    // The day's last EDR read, and what changed since the read before it, of any day.
    int last = -1;
    // The list is oldest first, so the last match is the day's newest read. For example, with
    // matches at indexes 4 and 5, index 5 is used and compared with 4.
    for (int i = 0; i < ListedEdrReads.size(); ++i)
        if (ListedEdrReads[i].ReadAt.toLocalTime().date() == day)
            last = i;
    if (last >= 0) {
        if (const std::optional<TEdrRead> read = ReadWithSummary(*heater, ListedEdrReads[last])) {
            input.EdrReadAt = read->At;
            input.Edr = read->Summary;
            // The first read of all has no read before it, so the report then gets no changes.
            if (last > 0)
                if (const std::optional<TEdrRead> before = ReadWithSummary(*heater, ListedEdrReads[last - 1]))
                    input.EdrChanges = CompareEdrReads(*before, *read).Text;
        }
    }
    return input;
}

void TfrmHistory::OfferReport()
{
    // The chosen visit, or the last one.
    const int row = grdVisits->currentRow() >= 0 ? grdVisits->currentRow() : grdVisits->rowCount() - 1;
    // With no visits listed the row is -1, and no report is offered.
    const QTableWidgetItem *day = row >= 0 ? grdVisits->item(row, 0) : nullptr;
    if (!day)
        return;
    // The day is parsed back from the ISO text ShowHeater wrote. OfferServiceReport's answer is
    // the saved path, and it is emitted only when it is not empty.
    if (const std::optional<TServiceReportInput> input = ServiceReportFor(QDate::fromString(day->text(), Qt::ISODate)))
        if (const QString saved = OfferServiceReport(this, *input); !saved.isEmpty())
            emit ReportSaved(saved);
}

void TfrmHistory::closeEvent(QCloseEvent *event)
{
    // Ignoring the close keeps the window and its open store. The owner is asked to hide it
    // instead.
    event->ignore();
    emit HideWanted();
}
