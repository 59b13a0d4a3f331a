/*
 * Matches a run log's header text exactly against a fixed table of layouts. Each layout gives the
 * models that write that header, the stage column, how a stage colours the band, and which columns
 * feed which chart series and at what scale. RunLogModels and RunLogHeaderProblem only look the
 * header up. TRunLogReplay clears the charts and sets the legend when it is built. Its Next then
 * draws rows in slices, keeping its place in Row and StageStart between calls, so the slices of
 * one file go through the same object in order. ReplayRunLog draws every row in a single call.
 */
#include "app/RunLogReplay.h"
#include "legacy_air/AirProduct.h"
#include "legacy_liquid/Hydrel7Tables.h"
#include "product/Product.h"
#include "product/Presentation.h"
#include <QColor>
#include <functional>
#include <optional>
#include <vector>

namespace {
// A series fed from one column, scaled; negative values drawn at 0 where the live chart does so.
struct TColumnSeries {
    TSeries Series;
    // Index into a row's values.
    int Column;
    // Each value is multiplied by this, e.g. 10 for TNperiodX10, so a column value of 2.5 is drawn
    // as 25.
    double Scale = 1;
    bool NotBelowZero = false;
};

} // namespace

// Defined outside the anonymous namespace because the header declares it at global scope for
// TRunLogReplay's pointer; inside that namespace it would be a different type.
struct TRunLogLayout {
    QString Models; // the models whose handlers write this header
    // Compared as a whole text, so a header differing in any character matches no layout.
    QString Header;
    int StageColumn;
    // No colour means that row adds no band bar.
    std::function<std::optional<QColor>(int stage)> BandColor;
    std::vector<TColumnSeries> Series;
};

namespace {

std::optional<QColor> Hydrel7Band(int stage)
{
    // Codes outside a byte get no bar, so that the cast cannot turn, say, 256 into 0.
    if (stage < 0 || stage > 255)
        return std::nullopt;
    return Hydrel7::StageBand(quint8(stage));
}

// The columns of the current family's fifteen-column row, whichever language its header is in.
std::vector<TColumnSeries> CurrentSeries()
{
    // Used by both the English and the Russian header of this family, whose columns stand in the
    // same places; only Uplug (column 8) is held at zero or above.
    return {{TSeries::Tplate, 12},     {TSeries::U, 13},    {TSeries::TNperiodX10, 7, 10}, {TSeries::Vust, 5},
            {TSeries::Vcalc, 6},       {TSeries::Uplug, 8, 1, true}, {TSeries::DP, 10},    {TSeries::Tout, 11}};
}

std::vector<TColumnSeries> AirSeries(bool fuelPump)
{
    std::vector<TColumnSeries> series = {{TSeries::Tplate, 6}, {TSeries::U, 7}, {TSeries::Vust, 1},
                                         {TSeries::Vcalc, 2},  {TSeries::DP, 4}, {TSeries::Tout, 5}};
    // Only the layout that passes true (Zephal old rev.) has an FP series; Corva's legend
    // therefore loses that entry.
    if (fuelPump)
        series.push_back({TSeries::TNperiodX10, 3, 10});
    return series;
}

const std::vector<TRunLogLayout> &Layouts()
{
    // Built once. The first entry's model text joins three captions with " / ", the form
    // StageNames and FaultNameOf split. Hydrel-7 draws Uplug from column 5 without holding it at
    // zero.
    static const std::vector<TRunLogLayout> layouts = {
        {QStringLiteral("Hydrel-7S / Zephal-1 / Zephal-33 [new rev.]"),
         QStringLiteral("Stage;Mode;WTime;StTime;MdTime;SB;ASB;FP Freq.;Plug Voltage;Plug PWM impulse/1000;FI;"
                        "T ext. sens.;T plate;Voltage;FaultCode;"),
         0, TProduct::StageKeyColor, CurrentSeries()},
        {QStringLiteral("Hydrel-7S"),
         QStringLiteral("Стадия;режим;Вр.Работы;Вр.на стадии;Вр. на режиме;Об.заданные;Об.считанные;Частота ТН;"
                        "U свечи;Импульс ШИМ свечи/1000;ИП;Т внешн. датчика;T платы;U;Неисправность;"),
         0, TProduct::StageKeyColor, CurrentSeries()},
        {QStringLiteral("Corva-mini"),
         QStringLiteral("Stage;Mode;WTime;StTime;MdTime;SB;ASB;FP Freq.;Plug Voltage;Plug PWM impulse/1000;Pump;Relay;"
                        "FI;T liq.;T overheat;T plate;Voltage;FaultCode;"),
         0, TProduct::StageKeyColor,
         {{TSeries::Tplate, 15}, {TSeries::U, 16}, {TSeries::TNperiodX10, 7, 10}, {TSeries::Vust, 5}, {TSeries::Vcalc, 6},
          {TSeries::Uplug, 8, 1, true}, {TSeries::DP, 12}, {TSeries::Tout, 13}, {TSeries::Toverheat, 14}}},
        {QStringLiteral("Zephal-3/-33/-6 [old rev.]"), QStringLiteral("Stage;SB;ASB;FP frequency;FI;T ext. sensor;T plate;Voltage;FaultCode;"), 0, TAirProduct::AirStageColor, AirSeries(true)},
        {QStringLiteral("Corva"), QStringLiteral("Stage;SB;ASB;FP frequency;FI;T overheat;T plate;Voltage;FaultCode;"), 0, TAirProduct::AirStageColor, AirSeries(false)},
        {QStringLiteral("Hydrel-7"), QStringLiteral("WorkMode;WorkTime;SB;ASB;FP Freq.;Plug voltage;FI;T liq.1;T liq.2;T plate;U;Relay;Pump;Faultcode;"),
         0, Hydrel7Band,
         {{TSeries::Tplate, 9}, {TSeries::U, 10}, {TSeries::TNperiodX10, 4, 10}, {TSeries::Vust, 2}, {TSeries::Vcalc, 3},
          {TSeries::Uplug, 5}, {TSeries::DP, 6}, {TSeries::Tout, 7}, {TSeries::Toverheat, 8}}},
    };
    return layouts;
}

const TRunLogLayout *LayoutOf(const QString &header)
{
    // The first layout whose header equals the file's, else nullptr.
    for (const TRunLogLayout &layout : Layouts())
        if (layout.Header == header)
            return &layout;
    return nullptr;
}

// The column a series is drawn from; nullptr when the file has none for it.
const TColumnSeries *ColumnOf(const TRunLogLayout &layout, TSeries series)
{
    // The first column mapped to the series, or nullptr when the layout maps none.
    for (const TColumnSeries &column : layout.Series)
        if (column.Series == series)
            return &column;
    return nullptr;
}

// The legend as the file's columns say: the outlet and overheat lines under the captions of the
// columns they are drawn from, and no entry for a line the file does not hold.
void ShowLegend(const TRunLogLayout &layout, const TRunLogContent &content, TPresentation &view)
{
    view.ResetLegend();
    // Each entry is hidden when the layout feeds its series from no column: Corva feeds none of
    // the three, so all three are hidden.
    const QList<QPair<TLegendEntry, TSeries>> optional = {{TLegendEntry::Overheat, TSeries::Toverheat},
                                                          {TLegendEntry::FpFrequency, TSeries::TNperiodX10},
                                                          {TLegendEntry::PlugVoltage, TSeries::Uplug}};
    for (const auto &[entry, series] : optional)
        if (!ColumnOf(layout, series))
            view.HideLegendEntry(entry);
    const QList<QPair<TLegendCaption, TSeries>> named = {{TLegendCaption::Liquid, TSeries::Tout},
                                                         {TLegendCaption::Overheat, TSeries::Toverheat}};
    for (const auto &[caption, series] : named)
        if (const TColumnSeries *column = ColumnOf(layout, series))
            view.SetLegendCaption(caption, content.Columns.value(column->Column) + QStringLiteral(" (°C)"));
}
} // namespace

QString RunLogModels(const TRunLogContent &content)
{
    const TRunLogLayout *layout = LayoutOf(content.Header);
    return layout ? layout->Models : QString();
}

QString RunLogHeaderProblem(const TRunLogContent &content)
{
    if (LayoutOf(content.Header))
        return QString();
    return QStringLiteral("Line 1: the header is not that of a run log of this program.");
}

void ReplayRunLog(const TRunLogContent &content, TPresentation &view)
{
    // A replay on the stack that draws all rows in one Next call.
    TRunLogReplay(content, view).Next(content.Rows.size());
}

// Layout stays null for an unknown header, and the constructor then leaves the charts and legend
// as they were.
TRunLogReplay::TRunLogReplay(const TRunLogContent &content, TPresentation &view)
    : Content(content), View(view), Layout(LayoutOf(content.Header))
{
    if (!Layout)
        return;
    view.ClearCharts();
    ShowLegend(*Layout, content, view);
}

bool TRunLogReplay::Next(qsizetype rows)
{
    // Nothing to draw for an unknown header, so the replay counts as finished at once.
    if (!Layout)
        return true;
    // As on the live chart: the row of tick t stands at t seconds; a stage's bar runs from the tick
    // before its first row to the row in hand.
    const qsizetype end = qMin(Content.Rows.size(), Row + rows);
    for (; Row < end; ++Row) {
        const QList<double> &row = Content.Rows[Row];
        // The first row stands at 1 second.
        const int tick = int(Row + 1);
        // The stage value is cut to an int. Every row must hold each column the layout names, as
        // the rows are indexed without a check.
        const int stage = int(row[Layout->StageColumn]);
        // On a change of stage the bar starts one tick back: with stage 0 in rows 0 to 2 and stage
        // 1 in row 3, the tick is 4 and StageStart becomes 3. The first stage starts at 0.
        if (Row > 0 && stage != int(Content.Rows[Row - 1][Layout->StageColumn]))
            StageStart = tick - 1;
        // Seconds turned into days: tick 43200 gives 0.5.
        const double x = double(tick) / 86400;
        if (const std::optional<QColor> color = Layout->BandColor(stage)) {
            // Each row lays a bar from the stage's start up to this row on both bands, so each
            // stage's bar grows row by row.
            View.AddBandBar(TBand::Lower, double(StageStart) / 86400, x, *color);
            View.AddBandBar(TBand::Upper, double(StageStart) / 86400, x, *color);
        }
        for (const TColumnSeries &series : Layout->Series) {
            const double value = row[series.Column] * series.Scale;
            View.AddPoint(series.Series, x, series.NotBelowZero && value < 0 ? 0 : value);
        }
    }
    // Also true when the content has no rows.
    return Row == Content.Rows.size();
}
