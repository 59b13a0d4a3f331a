/*
 * Turns a Hydrel-7 EEPROM image into report lines for the EDR window and into a summary of values
 * by which two reads can be compared. Both read one layout: header numbers at fixed offsets,
 * stored low byte first, and thirteen sixteen-byte fault records from offset 48. EdrReport writes
 * its header from its own labels and offsets, not from HeaderFields, so a change to the layout
 * must be made in both places.
 */
#include "legacy_liquid/Hydrel7EdrReport.h"
#include "legacy_liquid/Hydrel7Tables.h"
#include "product/NumberText.h"
#include <functional>
#include <vector>

namespace Hydrel7 {

namespace {
// Records fill bytes 48 to 255: record r, from 0, starts at 48 + 16r, so the third starts at 80.
constexpr int RecordsAt = 48;
constexpr int RecordSize = 16;
constexpr int RecordCount = 13;
constexpr int LabelWidth = 32;
constexpr int RecordCounterAt = 0;
constexpr int RecordCodeAt = 1;
constexpr int RecordTimeAt = 2;

// The header's numbers: the label as the report writes it before the value, where the value sits,
// and how it is shown and summed up. Duration and Counter are the summary's counters.
enum class TKind { Plain, Counter, Duration, Other };
struct THeaderField {
    const char16_t *Label;
    int Offset;
    int Width;
    TKind Kind;
};
// Only Counter and Duration entries reach the summary; each label keeps the colon and trailing
// blank the report prints.
const THeaderField HeaderFields[] = {
    {u"Обучение ДП : ", 0, 1, TKind::Plain},
    {u"Версия: ", 5, 1, TKind::Other},
    {u"Текущая запись: ", 6, 1, TKind::Other},
    {u"Счетчик ошибок: ", 7, 1, TKind::Counter},
    {u"Кол-во успешных розжигов(с 1 раза): ", 8, 2, TKind::Counter},
    {u"Кол-во успешных розжигов(со 2 и более раза): ", 10, 2, TKind::Counter},
    {u"Кол-во неудачных розжигов: ", 12, 1, TKind::Counter},
    {u"Общее время работы : ", 13, 4, TKind::Duration},
    {u"Время работы на малом режиме : ", 17, 4, TKind::Duration},
    {u"Время работы на полном режиме : ", 21, 4, TKind::Duration},
    {u"Время работы на ждущем режиме : ", 25, 4, TKind::Duration},
    {u"Общее кол-во прерываний (кроме ошибки 13): ", 29, 2, TKind::Counter},
    {u"Код изделия: ", 31, 1, TKind::Other},
    {u"Номер изделия: ", 32, 3, TKind::Other},
};

// Reads width bytes low byte first, from the last down: bytes 0x10, 0x27 give 0x2710, that is
// 10000; a width of 0 gives 0.
quint32 LittleEndian(const TEepromImage &image, int offset, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | image[size_t(offset + i)];
    return value;
}

QString Cell(const QString &text)
{
    // Seven characters, right-aligned, then a blank; longer text is not cut and widens its column.
    return text.rightJustified(7) + QLatin1Char(' ');
}

QString Cell(qint64 value)
{
    return Cell(QString::number(value));
}
} // namespace

QString DurationText(quint32 seconds)
{
    // Nothing is padded: 90061 gives "90061 sec. (1-1:1:1)".
    return QStringLiteral("%1 sec. (%2-%3:%4:%5)")
        .arg(seconds)
        .arg(seconds / 86400)
        .arg(seconds % 86400 / 3600)
        .arg(seconds % 3600 / 60)
        .arg(seconds % 60);
}

QStringList EdrReport(const TEepromImage &image)
{
    auto value = [&image](int offset, int width) { return QString::number(LittleEndian(image, offset, width)); };
    auto counter = [&value](const QString &label, int offset, int width) {
        return label + value(offset, width) + QLatin1Char('.');
    };
    auto duration = [&image](const QString &label, int offset) {
        return label + DurationText(LittleEndian(image, offset, 4));
    };
    // The first line ends without a full stop, the counters with one; the empty string leaves a
    // blank line before the table.
    QStringList report = {
        QStringLiteral("Обучение ДП : ") + value(0, 1),
        counter(QStringLiteral("Версия: "), 5, 1),
        counter(QStringLiteral("Текущая запись: "), 6, 1),
        counter(QStringLiteral("Счетчик ошибок: "), 7, 1),
        counter(QStringLiteral("Кол-во успешных розжигов(с 1 раза): "), 8, 2),
        counter(QStringLiteral("Кол-во успешных розжигов(со 2 и более раза): "), 10, 2),
        counter(QStringLiteral("Кол-во неудачных розжигов: "), 12, 1),
        duration(QStringLiteral("Общее время работы : "), 13),
        duration(QStringLiteral("Время работы на малом режиме : "), 17),
        duration(QStringLiteral("Время работы на полном режиме : "), 21),
        duration(QStringLiteral("Время работы на ждущем режиме : "), 25),
        counter(QStringLiteral("Общее кол-во прерываний (кроме ошибки 13): "), 29, 2),
        counter(QStringLiteral("Код изделия: "), 31, 1),
        counter(QStringLiteral("Номер изделия: "), 32, 3),
        QString(),
    };

    // One row per record field; a cell per record.
    struct TRow {
        const char16_t *Label;
        std::function<QString(int at)> CellOf;
    };
    const auto byte = [&image](int offset) { return [&image, offset](int at) { return Cell(image[size_t(at + offset)]); }; };
    // Offsets within a record: counter 0, code 1, time 2 and 3, mode 4, voltage 5 in tenths (125
    // shows 12.5), flame temperature 6 and 7 less 273 (raw 300 shows 27, anything under 273
    // negative), then single bytes 8 to 11.
    const std::vector<TRow> rows = {
        {u"Счетчик ошибок", byte(RecordCounterAt)},
        {u"Код ошибки", byte(RecordCodeAt)},
        {u"Время ошибки", [&image](int at) { return Cell(LittleEndian(image, at + RecordTimeAt, 2)); }},
        {u"Режим", byte(4)},
        {u"Напряжение", [&image](int at) { return Cell(FixedText(image[size_t(at + 5)] / 10.0, 1)); }},
        {u"Т пламени", [&image](int at) { return Cell(qint64(LittleEndian(image, at + 6, 2)) - 273); }},
        {u"Т жидкости", byte(8)},
        {u"Т воздуха", byte(9)},
        {u"Т жидкости после 10 сек. горения", byte(10)},
        {u"Попытка розжига", byte(11)},
    };
    // The heading row numbers the records 1 to 13 above their columns.
    QString numbers = QStringLiteral("Номер записи").leftJustified(LabelWidth);
    for (int record = 1; record <= RecordCount; ++record)
        numbers += Cell(record);
    report << numbers;
    for (const TRow &row : rows) {
        QString line = QString::fromUtf16(row.Label).leftJustified(LabelWidth);
        for (int record = 0; record < RecordCount; ++record)
            line += row.CellOf(RecordsAt + RecordSize * record);
        report << line;
    }
    return report;
}

TEdrSummary EdrSummary(const TEepromImage &image)
{
    TEdrSummary summary;
    for (const THeaderField &field : HeaderFields) {
        if (field.Kind != TKind::Counter && field.Kind != TKind::Duration)
            continue;
        // The label without its colon and the blanks around it.
        const QString name = QString::fromUtf16(field.Label).trimmed().chopped(1).trimmed();
        // Durations carry the unit "s". For the label "Общее время работы : ", trimming drops the
        // last blank, chopped(1) the colon and the second trim the blank before it.
        summary.Counters << TEdrCounter{name, field.Kind == TKind::Duration ? QStringLiteral("s") : QString(),
                                        LittleEndian(image, field.Offset, field.Width)};
    }
    for (int record = 0; record < RecordCount; ++record) {
        const int at = RecordsAt + RecordSize * record;
        // Code 0 marks an empty slot and is left out; numbering from 1 matches the report's
        // heading row.
        const quint8 code = image[size_t(at + RecordCodeAt)];
        if (code == 0)
            continue;
        // When FaultText returns just the code in digits the name is left empty; the time unit is
        // left empty as well.
        const QString text = FaultText(code);
        summary.Faults << TEdrFault{record + 1, code, text == QString::number(code) ? QString() : text,
                                    qint64(LittleEndian(image, at + RecordTimeAt, 2)), image[size_t(at + RecordCounterAt)], QString()};
    }
    return summary;
}

} // namespace Hydrel7
