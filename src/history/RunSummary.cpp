/*
 * Reduces a parsed run log to the figures a saved run shows at a glance, and reads the serial
 * number and save time out of a run-log file name. SummariseRun first sorts the columns by their
 * trimmed captions. It then walks the rows once, taking the stage from column 0, and keeps a
 * running maximum per temperature column, the lowest voltage and the distinct non-zero fault
 * codes. The text methods join the resulting lists for display.
 */
#include "history/RunSummary.h"
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <limits>

namespace {
bool IsTemperature(const QString &caption)
{
    // Latin and Cyrillic capital T: the Russian header writes both. The flame indicator is a
    // temperature too, and the one that shows how hot the run burned.
    return caption.startsWith(QStringLiteral("T ")) || caption.startsWith(QStringLiteral("Т "))
        || caption == QStringLiteral("FI") || caption == QStringLiteral("ИП");
}

bool IsSupplyVoltage(const QString &caption)
{
    return caption == QStringLiteral("Voltage") || caption == QStringLiteral("U");
}

bool IsFaultCode(const QString &caption)
{
    // Only the Latin caption is compared without regard to case; the other caption must match
    // exactly.
    return caption.compare(QStringLiteral("FaultCode"), Qt::CaseInsensitive) == 0
        || caption == QStringLiteral("Неисправность");
}

QString Number(double value)
{
    // Whole values print with no decimals and others with one, so 85 gives "85" and 85.46 gives
    // "85.5".
    return QString::number(value, 'f', value == qint64(value) ? 0 : 1);
}

// A stage or a fault code: a whole number from 0 that an int holds; nothing for another value.
std::optional<int> Code(double value)
{
    // The negated range test also rejects NaN, since every comparison with it is false; 3.0 gives
    // 3, while 2.5 and -1 give nothing.
    if (!(value >= 0 && value <= std::numeric_limits<int>::max()) || value != std::floor(value))
        return std::nullopt;
    return int(value);
}

QString Joined(const QList<int> &values)
{
    QStringList texts;
    for (int value : values)
        texts << QString::number(value);
    // Values keep the order they were collected in; an empty list gives an empty string.
    return texts.join(QStringLiteral(", "));
}
} // namespace

QString TRunSummary::StagesText() const
{
    return Joined(Stages);
}

QString TRunSummary::FaultCodesText() const
{
    return Joined(FaultCodes);
}

QString TRunSummary::TemperaturesText() const
{
    QStringList texts;
    for (const auto &[caption, value] : HighestTemperatures)
        texts << caption + QLatin1Char(' ') + Number(value);
    return texts.join(QStringLiteral(", "));
}

TRunSummary SummariseRun(const TRunLogContent &content)
{
    TRunSummary summary;
    summary.Rows = int(content.Rows.size());
    // With no rows or no columns the summary carries only the row count, with no figures and no
    // error.
    if (content.Rows.isEmpty() || content.Columns.isEmpty())
        return summary;
    QList<int> temperatures;
    int voltage = -1;
    int fault = -1;
    // Every temperature column is kept. Only the first voltage column and the first fault column
    // count, and a caption taken as a temperature is not tested further.
    for (int column = 0; column < content.Columns.size(); ++column) {
        const QString caption = content.Columns[column].trimmed();
        if (IsTemperature(caption))
            temperatures << column;
        else if (IsSupplyVoltage(caption) && voltage < 0)
            voltage = column;
        else if (IsFaultCode(caption) && fault < 0)
            fault = column;
    }
    // The zeros are only placeholders, because row 0 always overwrites them; a column reading -5
    // then -3 gives -3, not 0.
    QList<double> highest(temperatures.size(), 0);
    // The header is the first line, each row one after it.
    auto misfit = [&](qsizetype row, const QString &what, double value) {
        summary.Error = QStringLiteral("Line %1: the %2 %3 is not a whole number from 0 to %4.")
                            .arg(row + 2)
                            .arg(what, QString::number(value, 'g', 15))
                            .arg(std::numeric_limits<int>::max());
        summary.Stages.clear();
        summary.FaultCodes.clear();
        summary.HighestTemperatures.clear();
        summary.LowestVoltage.reset();
        return summary;
    };
    for (qsizetype i = 0; i < content.Rows.size(); ++i) {
        const QList<double> &row = content.Rows[i];
        const std::optional<int> stage = Code(row[0]);
        if (!stage)
            return misfit(i, QStringLiteral("stage"), row[0]);
        // Stages keep their order of first appearance without repeats: 1, 1, 2, 1 gives [1, 2].
        if (!summary.Stages.contains(*stage))
            summary.Stages << *stage;
        for (int t = 0; t < temperatures.size(); ++t)
            if (i == 0 || row[temperatures[t]] > highest[t])
                highest[t] = row[temperatures[t]];
        // The first row always sets the lowest voltage, because the optional starts empty.
        if (voltage >= 0 && (!summary.LowestVoltage || row[voltage] < *summary.LowestVoltage))
            summary.LowestVoltage = row[voltage];
        if (fault >= 0) {
            const std::optional<int> code = Code(row[fault]);
            if (!code)
                return misfit(i, QStringLiteral("fault code"), row[fault]);
            // Code 0 means no fault and is not listed.
            if (*code != 0 && !summary.FaultCodes.contains(*code))
                summary.FaultCodes << *code;
        }
    }
    for (int t = 0; t < temperatures.size(); ++t)
        summary.HighestTemperatures << qMakePair(content.Columns[temperatures[t]].trimmed(), highest[t]);
    return summary;
}

std::optional<TRunLogName> ParseRunLogName(const QString &fileName)
{
    // The pattern is compiled once and matches a bracketed serial number, a space, a date-time
    // written with dashes, and ".csv" in any case.
    static const QRegularExpression pattern(
        QStringLiteral("^\\[([^\\]]+)\\] (\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2})\\.csv$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime saved = QDateTime::fromString(match.captured(2), QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    // The pattern checks only digits, so an impossible date such as month 13 is rejected here.
    if (!saved.isValid())
        return std::nullopt;
    return TRunLogName{match.captured(1), saved};
}
