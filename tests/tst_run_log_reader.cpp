// Reading a run-log file back: the header and rows of a good file with either decimal separator, and
// a message naming the line for every kind of damaged or foreign file.
#include "product/RunLog.h"
#include "product/RunLogReader.h"
#include <QTemporaryDir>
#include <QtTest>
#include <bit>
#include <cmath>
#include <random>

namespace {
// The header every readsRowsWithEitherSeparator case must yield, stored with its trailing
// semicolon, while Columns drops the empty field that follows the last semicolon.
const QString Header = QStringLiteral("Stage;Mode;SB;Voltage;");
} // namespace

class TestRunLogReader : public QObject {
    Q_OBJECT
private slots:
    // The three files hold the same two rows and differ only in the decimal separator or the line
    // end, so LF-only lines must read exactly as CRLF lines do.
    void readsRowsWithEitherSeparator_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QChar>("separator");
        QTest::newRow("point") << QByteArray("Stage;Mode;SB;Voltage;\r\n1;2;60;12.50;\r\n3;4;61;12.25;\r\n")
                               << QChar(u'.');
        QTest::newRow("comma") << QByteArray("Stage;Mode;SB;Voltage;\r\n1;2;60;12,50;\r\n3;4;61;12,25;\r\n")
                               << QChar(u',');
        QTest::newRow("LF only") << QByteArray("Stage;Mode;SB;Voltage;\n1;2;60;12.50;\n3;4;61;12.25;\n")
                                 << QChar(u'.');
    }
    void readsRowsWithEitherSeparator()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QChar, separator);
        // The reader is given raw bytes, not text, so decoding is part of what each case checks.
        const TRunLogContent content = ReadRunLogBytes(bytes);
        QCOMPARE(content.Error, QString());
        QCOMPARE(content.Header, Header);
        QCOMPARE(content.Columns, (QStringList{"Stage", "Mode", "SB", "Voltage"}));
        QCOMPARE(content.DecimalSeparator, separator);
        // Every field comes back as a double, the integer stage and mode columns included: "12,50"
        // reads as 12.5 and "60" as 60.
        QCOMPARE(content.Rows, (QList<QList<double>>{{1, 2, 60, 12.5}, {3, 4, 61, 12.25}}));
    }

    // A log written through TRunLog's Begin and Append is read back unchanged, so the writer's
    // output and the reader agree on the encoding of the Cyrillic header and on comma-separated
    // values.
    void readsBackWhatTheRunLogStores()
    {
        TRunLog log;
        const QString header = QStringLiteral("Стадия;режим;Частота ТН;");
        log.Begin(header);
        log.Append(QStringLiteral("2;1;2,50;"));
        log.Append(QStringLiteral("3;1;-0,75;"));
        const TRunLogContent content = ReadRunLogBytes(log.Bytes());
        QCOMPARE(content.Error, QString());
        QCOMPARE(content.Header, header);
        QCOMPARE(content.Rows, (QList<QList<double>>{{2, 1, 2.5}, {3, 1, -0.75}}));
    }

    // Every shape a number may take in a file written by hand or by another program: plain numbers are
    // read in place, the rest as text, and both give the same value.
    void numbersOfEveryShape_data()
    {
        // Each field is a raw byte string paired with the double it must read as.
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << QByteArray("12") << 12.0;
        QTest::newRow("negative comma") << QByteArray("-0,75") << -0.75;
        QTest::newRow("a tenth, rounded as text is") << QByteArray("0.1") << 0.1;
        QTest::newRow("fifteen digits") << QByteArray("123456.789012345") << 123456.789012345;
        // Nineteen significant digits are more than a double holds, so the expected value is the
        // literal rounded to the nearest double, and the reader must round to that same double.
        QTest::newRow("nineteen digits") << QByteArray("1234567890.123456789") << 1234567890.123456789;
        // The integer part, about 1e20, is past the 64-bit integer range, and at this size
        // neighbouring doubles are 16384 apart, so the ".5" cannot change the result.
        QTest::newRow("twenty-one digits") << QByteArray("99999999999999999999.5") << 99999999999999999999.5;
        QTest::newRow("leading zeros") << QByteArray("007") << 7.0;
        QTest::newRow("spaces around") << QByteArray(" 5 ") << 5.0;
        // The byte 0xA0 is the no-break space in Windows-1251, so it is stripped like the tab
        // before the minus sign.
        QTest::newRow("tab and no-break space") << QByteArray("\t\xa0-3.5") << -3.5;
        QTest::newRow("plus sign") << QByteArray("+2") << 2.0;
        QTest::newRow("nothing after the point") << QByteArray("5.") << 5.0;
        QTest::newRow("nothing before the point") << QByteArray(".5") << 0.5;
    }
    void numbersOfEveryShape()
    {
        QFETCH(QByteArray, field);
        QFETCH(double, value);
        // The field stands first in one row and second in the next, so "12" gives
        // "V;W;\r\n12;1;\r\n1;12;\r\n" and is read both at the start of a line and after a
        // semicolon.
        const TRunLogContent content = ReadRunLogBytes("V;W;\r\n" + field + ";1;\r\n1;" + field + ";\r\n");
        QCOMPARE(content.Error, QString());
        QCOMPARE(content.Rows.size(), 2);
        QCOMPARE(content.Rows[0][0], value);
        QCOMPARE(content.Rows[1][1], value);
    }

    // Numbers of every length and precision come back as the text conversion reads them, to the bit.
    void manyNumbersReadAsTextWould()
    {
        // The fixed seed makes all 15000 values the same on every run, so any failure repeats.
        std::mt19937 random(20261213);
        QByteArray file = "A;B;C;\r\n";
        QList<double> expected;
        for (int i = 0; i < 3 * 5000; ++i) {
            // random() % 12 gives 0 to 11, so the exponent runs from -3 to 8 and magnitudes from
            // 0.001 to 1e8.
            const double magnitude = std::pow(10.0, int(random() % 12) - 3);
            // The random fraction lies in [0, 1]; shifted by 0.3 it lies in [-0.3, 0.7], so about
            // three values in ten are negative.
            const double value = (double(random()) / random.max() - 0.3) * magnitude;
            // The text has 0 to 8 decimals, and its point becomes a comma, so the whole file uses
            // the comma; for example 12.345 with 2 decimals is written "12,35", and with 0
            // decimals no separator appears.
            const QByteArray text = QByteArray::number(value, 'f', int(random() % 9)).replace('.', ',');
            expected << QString::fromLatin1(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            // Every third value ends its line (i % 3 == 2), so 15000 values make 5000 rows of
            // three columns.
            file += text + ((i % 3 == 2) ? ";\r\n" : ";");
        }
        const TRunLogContent content = ReadRunLogBytes(file);
        QCOMPARE(content.Error, QString());
        QCOMPARE(content.Rows.size(), 5000);
        // Comparing bit patterns fails on a difference of one unit in the last place and tells 0.0
        // from -0.0, which a plain double comparison would let through.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(std::bit_cast<quint64>(content.Rows[i / 3][i % 3]), std::bit_cast<quint64>(expected[i]));
    }

    // A file is read from the disk in pieces of a megabyte: lines that straddle two pieces, faults in
    // a later piece and a last line cut short read as the same bytes in memory do.
    void fileReadsAsItsBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray rows = "Stage;Mode;SB;Voltage;\r\n";
        // Rows are added until the data reaches 3 * 2^20 = 3145728 bytes; the first row is
        // "0;1;40;12,0;\r\n".
        for (int i = 0; rows.size() < 3 * (1 << 20); ++i)
            rows += QByteArray::number(i % 5) + ";1;" + QByteArray::number(40 + i % 17) + ";12," + QByteArray::number(i % 100) + ";\r\n";
        QTest::newRow("three megabytes") << rows;
        // The appended row starts past the first three megabytes of data.
        QTest::newRow("fault in the third piece") << rows + "1;2;x;4;\r\n";
        QTest::newRow("last line cut short") << rows + "1;2;";
        QTest::newRow("complete last line without its end") << rows + "1;2;3;4;";
        // The empty file and the header without a line end check that tiny files give the same
        // result through the file path as through the bytes.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("header alone, no line end") << QByteArray("Stage;Mode;");
    }
    void fileReadsAsItsBytes()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("run.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // The in-memory result is the reference; ReadError must stay empty because the file
        // exists, even when its content carries an error.
        const TRunLogFile read = ReadRunLogFile(path);
        const TRunLogContent expected = ReadRunLogBytes(bytes);
        QCOMPARE(read.ReadError, QString());
        QCOMPARE(read.Content.Error, expected.Error);
        QCOMPARE(read.Content.ErrorLine, expected.ErrorLine);
        QCOMPARE(read.Content.Header, expected.Header);
        QCOMPARE(read.Content.DecimalSeparator, expected.DecimalSeparator);
        QCOMPARE(read.Content.Rows, expected.Rows);
    }

    void missingFileSaysWhy()
    {
        // The folder does not exist, so the read cannot open the file; the reason must be in
        // ReadError and no rows may come back.
        const TRunLogFile read = ReadRunLogFile(QStringLiteral("/nonexistent/run.csv"));
        QVERIFY(!read.ReadError.isEmpty());
        QVERIFY(read.Content.Rows.isEmpty());
    }

    // The decimal separator is the file's, whichever line fixed it and however that line was read.
    void separatorHoldsAcrossLinesOfEveryShape_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QString>("message");
        QTest::newRow("padded line first") << QByteArray(" 1,5;2;\r\n2.5;3;\r\n")
                                           << QStringLiteral("Line 3: \"2.5\" uses another decimal separator than the lines before.");
        QTest::newRow("plain line first") << QByteArray("1,5;2;\r\n 2.5;3;\r\n")
                                          << QStringLiteral("Line 3: \"2.5\" uses another decimal separator than the lines before.");
        // The last line "2.5" has no line end and fewer values than the two columns, and the
        // cut-short message is given instead of the separator message.
        QTest::newRow("a last line cut short is told so, not by its number") << QByteArray("1,5;2;\r\n2.5")
                                                            << QStringLiteral("Line 3: the last line is cut short.");
    }
    void separatorHoldsAcrossLinesOfEveryShape()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QString, message);
        const TRunLogContent content = ReadRunLogBytes("V;W;\r\n" + rows);
        QCOMPARE(content.Error, message);
        // On any error the reader returns no rows at all, not the good rows before the faulty
        // line.
        QVERIFY(content.Rows.isEmpty());
    }

    void headerWithoutRowsIsAnEmptyRun()
    {
        // A header followed only by its line end is a valid run with no rows.
        const TRunLogContent content = ReadRunLogBytes("Stage;Mode;\r\n");
        QCOMPARE(content.Error, QString());
        QVERIFY(content.Rows.isEmpty());
    }

    void damagedFileNamesTheLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        const QByteArray head = "Stage;Mode;SB;Voltage;\r\n";
        // An empty file has no line to name, so ErrorLine is 0.
        QTest::newRow("empty") << QByteArray() << 0 << QStringLiteral("The file is empty.");
        QTest::newRow("empty header") << QByteArray("\r\n1;2;\r\n") << 1 << QStringLiteral("Line 1: the header line is empty.");
        QTest::newRow("too few values at line 3")
            << head + "1;2;60;12.5;\r\n1;2;60;\r\n" << 3 << QStringLiteral("Line 3: 3 values where the header has 4 columns.");
        QTest::newRow("too many values at line 2")
            << head + "1;2;60;12.5;7;\r\n" << 2 << QStringLiteral("Line 2: 5 values where the header has 4 columns.");
        QTest::newRow("word at line 2") << head + "1;2;fast;12.5;\r\n" << 2 << QStringLiteral("Line 2: \"fast\" is not a number.");
        QTest::newRow("empty value at line 4")
            << head + "1;2;60;12.5;\r\n1;2;60;12.5;\r\n1;;60;12.5;\r\n" << 4 << QStringLiteral("Line 4: \"\" is not a number.");
        QTest::newRow("both separators in one number")
            << head + "1;2;60;1.012,5;\r\n" << 2 << QStringLiteral("Line 2: \"1.012,5\" is not a number.");
        QTest::newRow("separator changes at line 3")
            << head + "1;2;60;12,5;\r\n1;2;60;12.5;\r\n" << 3
            << QStringLiteral("Line 3: \"12.5\" uses another decimal separator than the lines before.");
        QTest::newRow("not finite") << head + "1;2;inf;12.5;\r\n" << 2 << QStringLiteral("Line 2: \"inf\" is not a number.");
        QTest::newRow("exponent") << head + "1;2;6e1;12.5;\r\n" << 2 << QStringLiteral("Line 2: \"6e1\" is not a number.");
        QTest::newRow("last line cut short")
            << head + "1;2;60;12.5;\r\n1;2;6" << 3 << QStringLiteral("Line 3: the last line is cut short.");
        QTest::newRow("blank line inside")
            << head + "1;2;60;12.5;\r\n\r\n1;2;60;12.5;\r\n" << 3 << QStringLiteral("Line 3: 1 values where the header has 4 columns.");
        // The length 14 is given so the embedded zero byte is kept: "1;2;" (4), two control bytes,
        // ";" (1), "12.5;" (5) and "\r\n" (2).
        QTest::newRow("binary bytes at line 2")
            << head + QByteArray("1;2;\x00\x01;12.5;\r\n", 14) << 2 << QStringLiteral("Line 2: the bytes are not Windows-1251 text.");
        QTest::newRow("byte without a character in the header")
            << QByteArray("Stage\x98;Mode;\r\n") << 1 << QStringLiteral("Line 1: the bytes are not Windows-1251 text.");
    }
    void damagedFileNamesTheLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        QFETCH(QString, message);
        const TRunLogContent content = ReadRunLogBytes(bytes);
        QCOMPARE(content.Error, message);
        QCOMPARE(content.ErrorLine, line);
        // Whatever the error, Rows must come back empty.
        QVERIFY(content.Rows.isEmpty());
    }

    void completeLastLineWithoutLineEndIsKept()
    {
        // "3;4;" has every value but no line end and is kept, unlike a last line with too few
        // values, which is reported as cut short.
        const TRunLogContent content = ReadRunLogBytes("Stage;Mode;\r\n1;2;\r\n3;4;");
        QCOMPARE(content.Error, QString());
        QCOMPARE(content.Rows, (QList<QList<double>>{{1, 2}, {3, 4}}));
    }
};

QTEST_MAIN(TestRunLogReader)
#include "tst_run_log_reader.moc"
