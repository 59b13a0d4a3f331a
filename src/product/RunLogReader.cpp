#include "product/RunLogReader.h"
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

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

// The lines of a file handed over in pieces that end with a line end, the last piece as it ends.
class TLines {
public:
    // The file's size bounds its rows: each holds at least a character and a separator a column.
    TLines(TRunLogContent &content, qint64 fileSize) : Content(content), Reader(content), FileSize(fileSize) {}

    // False once the file is found at fault.
    bool Feed(const char *p, const char *end, bool last)
    {
        // A file ends with a line end; anything after the last one is a line cut short.
        const bool lastLineCut = last && p < end && end[-1] != '\n';
        for (; p < end; ++LineNumber) {
            const char *lineEnd = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
            const bool cut = !lineEnd;
            if (cut)
                lineEnd = end;
            const char *textEnd = lineEnd > p && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
            const bool ok = LineNumber == 1 ? Reader.Header(p, textEnd)
                                            : Reader.Row(p, textEnd, LineNumber, cut && lastLineCut);
            if (!ok)
                return false;
            if (LineNumber == 1)
                Content.Rows.reserve(qsizetype(FileSize / (2 * Content.Columns.size())));
            p = lineEnd + 1;
        }
        if (last)
            Reader.Finish();
        return true;
    }

    bool Empty(bool empty) { return !empty || Reader.Fail(0, QStringLiteral("The file is empty.")); }

private:
    TRunLogContent &Content;
    TReader Reader;
    const qint64 FileSize;
    int LineNumber = 1;
};
} // namespace

TRunLogContent ReadRunLogBytes(const QByteArray &bytes)
{
    TRunLogContent content;
    TLines lines(content, bytes.size());
    if (lines.Empty(bytes.isEmpty()))
        lines.Feed(bytes.constData(), bytes.constData() + bytes.size(), true);
    return content;
}

TRunLogFile ReadRunLogFile(const QString &path)
{
    // Read in pieces through one buffer, so a week's file never sits in memory twice over.
    constexpr qint64 Piece = 1 << 20;
    TRunLogFile result;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            result.ReadError = file.errorString();
            return result;
        }
        TLines lines(result.Content, file.size());
        std::vector<char> buffer(Piece);
        size_t used = 0;
        qint64 total = 0;
        for (;;) {
            // A line longer than the buffer makes it grow.
            if (used == buffer.size())
                buffer.resize(2 * buffer.size());
            const qint64 read = file.read(buffer.data() + used, qint64(buffer.size() - used));
            if (read < 0) {
                result.ReadError = file.errorString();
                result.Content = TRunLogContent();
                return result;
            }
            total += read;
            if (read == 0) {
                if (lines.Empty(total == 0))
                    lines.Feed(buffer.data(), buffer.data() + used, true);
                return result;
            }
            used += size_t(read);
            // The whole lines go now; a line begun stays for the next piece.
            const auto lastEnd = std::find(std::make_reverse_iterator(buffer.begin() + qsizetype(used)), buffer.rend(), '\n');
            if (lastEnd == buffer.rend())
                continue;
            const size_t whole = size_t(lastEnd.base() - buffer.begin());
            if (!lines.Feed(buffer.data(), buffer.data() + whole, false))
                return result;
            std::memmove(buffer.data(), buffer.data() + whole, used - whole);
            used -= whole;
        }
    } catch (const std::exception &error) {
        // A file larger than the memory left.
        result.ReadError = QString::fromLocal8Bit(error.what());
        result.Content = TRunLogContent();
    }
    return result;
}
