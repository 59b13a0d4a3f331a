#include "product/RunLogReader.h"
#include <QFile>
#include <QStringDecoder>
#include <cmath>
#include <cstring>
#include <exception>

// The rows are read in one pass over the bytes, each number in place: a line of plain decimal
// numbers (what the program writes) never becomes a string. Any line the quick reading does not
// take whole is read again as text by the careful reading, which decides what is wrong with it, so
// a damaged file gives the same message whichever way it was first read.
namespace {
// Windows-1251 leaves one byte without a character; control characters other than the tab never
// appear in a text line.
bool IsTextByte(char byte)
{
    const auto value = quint8(byte);
    return value != 0x98 && (value >= 0x20 || value == '\t');
}

// The fields of a line: ";"-separated, the ";" after the last one not starting another.
QStringList Fields(const QString &line)
{
    QStringList fields = line.split(QLatin1Char(';'));
    if (fields.size() > 1 && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

// Powers of ten a double holds exactly: a whole number below 2^53 divided by one of them is the
// decimal number correctly rounded, as a text-to-number conversion gives it.
constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int MostDigits = 15; // below 2^53

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

class TReader {
public:
    explicit TReader(TRunLogContent &content) : Content(content) {}

    bool Fail(int line, const QString &text)
    {
        Content.Error = line > 0 ? QStringLiteral("Line %1: %2").arg(line).arg(text) : text;
        Content.ErrorLine = line;
        Content.DecimalSeparator = Separator ? QChar(QLatin1Char(Separator)) : QChar();
        Content.Rows.clear();
        return false;
    }

    bool Header(const char *from, const char *to)
    {
        for (const char *p = from; p < to; ++p)
            if (!IsTextByte(*p))
                return Fail(1, QStringLiteral("the bytes are not Windows-1251 text."));
        const QString line = QStringDecoder("windows-1251").decode(QByteArrayView(from, to - from));
        Content.Header = line;
        Content.Columns = Fields(line);
        if (line.trimmed().isEmpty())
            return Fail(1, QStringLiteral("the header line is empty."));
        return true;
    }

    // A row; false when the file is at fault (Content.Error says how).
    bool Row(const char *from, const char *to, int lineNumber, bool cutShort)
    {
        const char separatorBefore = Separator;
        QList<double> row(Content.Columns.size());
        if (QuickRow(from, to, row)) {
            Content.Rows.append(std::move(row));
            return true;
        }
        Separator = separatorBefore;
        return CarefulRow(from, to, lineNumber, cutShort);
    }

    void Finish() { Content.DecimalSeparator = QLatin1Char(Separator ? Separator : '.'); }

private:
    // A line of exactly the header's number of plain numbers ("-12,5"); false for anything else.
    bool QuickRow(const char *p, const char *end, QList<double> &row)
    {
        double *value = row.data();
        double *const last = value + row.size();
        for (;;) {
            if (value == last || !QuickNumber(p, end, *value++))
                return false;
            if (p == end)
                break;
            ++p; // the ';'
            if (p == end)
                break;
        }
        return value == last;
    }

    // Digits with an optional sign and fraction, up to the next ';' or the line's end.
    bool QuickNumber(const char *&p, const char *end, double &value)
    {
        const bool negative = p < end && *p == '-';
        if (negative)
            ++p;
        quint64 mantissa = 0;
        int digits = 0, fraction = 0;
        const char *start = p;
        for (; p < end && IsDigit(*p); ++p, ++digits)
            mantissa = mantissa * 10 + quint64(*p - '0');
        // No digit, or a leading zero before another digit: left to the careful reading.
        if (p == start || (*start == '0' && p - start > 1))
            return false;
        if (p < end && (*p == '.' || *p == ',')) {
            if (Separator != *p) {
                if (Separator)
                    return false;
                Separator = *p;
            }
            const char *fractionStart = ++p;
            for (; p < end && IsDigit(*p); ++p, ++digits)
                mantissa = mantissa * 10 + quint64(*p - '0');
            fraction = int(p - fractionStart);
            if (fraction == 0)
                return false;
        }
        if ((p < end && *p != ';') || digits > MostDigits)
            return false;
        value = double(mantissa) / ExactPowersOfTen[fraction];
        if (negative)
            value = -value;
        return true;
    }

    // The line as text, field by field, naming the first fault found.
    bool CarefulRow(const char *from, const char *to, int lineNumber, bool cutShort)
    {
        for (const char *p = from; p < to; ++p)
            if (!IsTextByte(*p))
                return Fail(lineNumber, QStringLiteral("the bytes are not Windows-1251 text."));
        const QStringList fields = Fields(QStringDecoder("windows-1251").decode(QByteArrayView(from, to - from)));
        if (fields.size() != Content.Columns.size()) {
            if (cutShort)
                return Fail(lineNumber, QStringLiteral("the last line is cut short."));
            return Fail(lineNumber, QStringLiteral("%1 values where the header has %2 columns.")
                                        .arg(fields.size())
                                        .arg(Content.Columns.size()));
        }
        QList<double> row;
        row.reserve(fields.size());
        for (const QString &field : fields) {
            double value = 0;
            if (!Number(field, lineNumber, value))
                return false;
            row << value;
        }
        Content.Rows.append(std::move(row));
        return true;
    }

    // One number; the first fraction found fixes the decimal separator for the whole file.
    bool Number(QString field, int line, double &value)
    {
        field = field.trimmed();
        const bool comma = field.contains(QLatin1Char(',')), point = field.contains(QLatin1Char('.'));
        if (comma || point) {
            const char separator = comma ? ',' : '.';
            if (comma && point)
                return Fail(line, QStringLiteral("\"%1\" is not a number.").arg(field));
            if (!Separator)
                Separator = separator;
            else if (Separator != separator)
                return Fail(line, QStringLiteral("\"%1\" uses another decimal separator than the lines before.").arg(field));
            field.replace(QLatin1Char(','), QLatin1Char('.'));
        }
        bool ok = false;
        value = field.toDouble(&ok);
        if (!ok || !std::isfinite(value) || field.contains(QLatin1Char('e'), Qt::CaseInsensitive))
            return Fail(line, QStringLiteral("\"%1\" is not a number.").arg(field));
        return true;
    }

    TRunLogContent &Content;
    char Separator = 0; // ',' or '.' once a number with a fraction was read
};
} // namespace

TRunLogContent ReadRunLogBytes(const QByteArray &bytes)
{
    TRunLogContent content;
    TReader reader(content);
    if (bytes.isEmpty()) {
        reader.Fail(0, QStringLiteral("The file is empty."));
        return content;
    }
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    // A file ends with a line end; anything after the last one is a line cut short.
    const bool lastLineCut = end[-1] != '\n';
    for (int lineNumber = 1; p < end; ++lineNumber) {
        const char *lineEnd = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const bool last = !lineEnd;
        if (last)
            lineEnd = end;
        const char *textEnd = lineEnd > p && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
        const bool ok = lineNumber == 1 ? reader.Header(p, textEnd)
                                        : reader.Row(p, textEnd, lineNumber, last && lastLineCut);
        if (!ok)
            return content;
        p = lineEnd + 1;
    }
    reader.Finish();
    return content;
}

TRunLogFile ReadRunLogFile(const QString &path)
{
    TRunLogFile result;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            result.ReadError = file.errorString();
            return result;
        }
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            result.ReadError = file.errorString();
        else
            result.Content = ReadRunLogBytes(bytes);
    } catch (const std::exception &error) {
        // A file larger than the memory left.
        result.ReadError = QString::fromLocal8Bit(error.what());
        result.Content = TRunLogContent();
    }
    return result;
}
