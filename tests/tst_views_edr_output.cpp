// The EDR report leaving the program: the text file holds exactly the report's lines under a proposed
// name of the heater and the reading, a print lays every line out on pages, and the buttons go through
// the stand-in dialogs. A new report is shown from its first line.
#include "core/Dialogs.h"
#include "product/RunLogFile.h"
#include "views/EdrPrint.h"
#include "views/fBB.h"
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {
void Fill(TfrmBB &window, const QStringList &lines)
{
    window.Clear();
    for (const QString &line : lines)
        window.Append(line);
}

// ReadAll returns an empty array when the file cannot be opened, so a file that was never written
// compares equal to an empty expected file. The "empty report" row therefore passes whether
// SaveReport leaves a zero-byte file or no file at all.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int PdfPages(const QByteArray &pdf)
{
    // The lookahead skips "/Type /Pages", the page-tree node, so only single page objects are
    // counted. fromLatin1 maps each byte to one character, so binary streams in the PDF cannot
    // stop the search.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return int(QString::fromLatin1(pdf).count(page));
}
} // namespace

class TestEdrOutput : public QObject {
    Q_OBJECT
private slots:
    // The hooks below capture locals such as messages and asked by reference. Clearing the hook
    // after each test keeps a later dialog from calling a lambda whose captured variables no
    // longer exist.
    void cleanup() { SetDialogHook(nullptr); }

    // Each line is expected to be followed by CR LF, the last one included. A blank line becomes a
    // bare CR LF, and an empty list is expected to give no bytes at all.
    void savesExactlyTheReportLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("one line") << QStringList{QStringLiteral("EDR version: 3")} << QByteArray("EDR version: 3\r\n");
        QTest::newRow("blank lines kept")
            << QStringList{QStringLiteral("Counters"), QString(), QStringLiteral("  Starts: 12")}
            << QByteArray("Counters\r\n\r\n  Starts: 12\r\n");
        QTest::newRow("Cyrillic as UTF-8")
            << QStringList{QStringLiteral("Время: 5 ч")} << QByteArray("\xD0\x92\xD1\x80\xD0\xB5\xD0\xBC\xD1\x8F: 5 \xD1\x87\r\n");
        QTest::newRow("empty report") << QStringList{} << QByteArray();
    }
    void savesExactlyTheReportLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, file);
        TfrmBB window;
        Fill(window, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("edr.txt"));
        // SaveReport signals success with an empty string. A non-empty return would be the error
        // text.
        QCOMPARE(window.SaveReport(path), QString());
        QCOMPARE(ReadAll(path), file);
    }

    void saveButtonWritesWhereTheUserChose()
    {
        TfrmBB window;
        Fill(window, {QStringLiteral("A"), QStringLiteral("B")});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chosen.txt"));
        // Replacing AskSavePath means the click takes this path without opening a file dialog. The
        // lambda ignores the proposed name it is given.
        window.AskSavePath = [&](const QString &) { return path; };
        window.btnSave->click();
        QCOMPARE(ReadAll(path), QByteArray("A\r\nB\r\n"));
    }

    void saveButtonCancelledWritesNothing()
    {
        TfrmBB window;
        Fill(window, {QStringLiteral("A")});
        QTemporaryDir dir;
        // An empty path from AskSavePath counts as a cancel, so the temporary folder must still be
        // empty after the click.
        window.AskSavePath = [](const QString &) { return QString(); };
        window.btnSave->click();
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void saveFailureIsReported()
    {
        TfrmBB window;
        Fill(window, {QStringLiteral("A")});
        QTemporaryDir dir;
        // The folder in this path is never created, so the file cannot be opened for writing and
        // the window has to report it.
        const QString path = dir.filePath(QStringLiteral("no such folder/edr.txt"));
        window.AskSavePath = [&](const QString &) { return path; };
        QStringList messages;
        // Every dialog text is recorded and answered with Ok. Exactly one message is expected, and
        // it must name the file that could not be created.
        SetDialogHook([&](TDialogKind, const QString &text) {
            messages << text;
            return TDialogResult::Ok;
        });
        window.btnSave->click();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(QStringLiteral("Cannot create file \"")), qPrintable(messages[0]));
        QVERIFY(!QFile::exists(path));
    }

    void printsEveryLineOntoPages_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("minimumPages");
        // Twenty short lines fit on one page. Three hundred lines must spill onto a second page;
        // only a minimum is checked, because the page height depends on the printer's defaults.
        QTest::newRow("short report") << 20 << 1;
        QTest::newRow("report longer than a page") << 300 << 2;
    }
    void printsEveryLineOntoPages()
    {
        QFETCH(int, lineCount);
        QFETCH(int, minimumPages);
        TfrmBB window;
        QStringList lines;
        for (int i = 0; i < lineCount; ++i)
            lines << QStringLiteral("Fault record %1: code 13").arg(i);
        Fill(window, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("edr.pdf"));
        // Returning true stands for the print dialog being accepted. The printer is redirected to
        // a PDF file in the temporary folder so that its pages can be counted.
        window.AskPrinter = [&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        };
        window.btnPrint->click();
        const QByteArray pdf = ReadAll(path);
        QVERIFY(pdf.startsWith("%PDF"));
        QVERIFY2(PdfPages(pdf) >= minimumPages, qPrintable(QString::number(PdfPages(pdf))));
    }

    void saveProposesTheHeatersNameInTheRunLogFolder()
    {
        TfrmBB window;
        // Only the second identity string and the read time go into the proposal. The time is
        // written with hyphens where the clock has colons, for example 08:00:37 becomes
        // "08-00-37", and ".txt" is added in RunLogFolder.
        window.SetReport({QStringLiteral("EDR version: 5")}, {QStringLiteral("Corva-mini"), QStringLiteral("934200004"), QStringLiteral("3.1.1.2")},
                         QDateTime(QDate(2026, 12, 11), QTime(8, 0, 37)));
        QString suggested;
        window.AskSavePath = [&](const QString &proposal) {
            suggested = proposal;
            // Returning an empty path cancels the save once the proposal has been captured, so
            // nothing is written.
            return QString();
        };
        window.btnSave->click();
        QCOMPARE(suggested, RunLogFolder() + QStringLiteral("[934200004] 2026-12-11 08-00-37 EDR.txt"));
    }

    // The window and the printed job name whose report it is: the heater and the time of the read,
    // not those of the heater connected now; printing to a file proposes the name the saved report has,
    // in the run-log folder when there is no printer to choose first.
    void titleAndPrintNameTheHeaterAndTheRead_data()
    {
        QTest::addColumn<bool>("anyPrinter");
        QTest::newRow("no printer installed") << false;
        QTest::newRow("a printer installed") << true;
    }
    void titleAndPrintNameTheHeaterAndTheRead()
    {
        QFETCH(bool, anyPrinter);
        TfrmBB window;
        QCOMPARE(window.windowTitle(), QStringLiteral("EDR"));
        window.SetReport({QStringLiteral("EDR version: 5")},
                         {QStringLiteral("Corva-mini"), QStringLiteral("934200004"), QStringLiteral("3.1.1.2")},
                         QDateTime(QDate(2026, 12, 11), QTime(8, 0, 37)));
        QCOMPARE(window.windowTitle(), QStringLiteral("EDR - Corva-mini #934200004, read 2026-12-11 08:00:37"));
        QPrinter printer;
        // With anyPrinter false, an output file is proposed in the run-log folder with ".pdf".
        // With anyPrinter true, only the document name is set and the output file name stays
        // empty.
        window.ProposePrintFile(printer, anyPrinter);
        QCOMPARE(printer.docName(), QStringLiteral("[934200004] 2026-12-11 08-00-37 EDR"));
        QCOMPARE(printer.outputFileName(),
                 anyPrinter ? QString() : RunLogFolder() + QStringLiteral("[934200004] 2026-12-11 08-00-37 EDR.pdf"));
        // The page header names the same heater and read.
        const QString header = EdrPageHeader({QStringLiteral("Corva-mini"), QStringLiteral("934200004"), {}},
                                             QDateTime(QDate(2026, 12, 11), QTime(8, 0, 37)));
        QVERIFY(header.contains(QStringLiteral("Corva-mini")) && header.contains(QStringLiteral("934200004"))
                && header.contains(QStringLiteral("2026-12-11 08:00:37")));
        // Clear also drops the report's identity, so the title goes back to the bare "EDR".
        window.Clear();
        QCOMPARE(window.windowTitle(), QStringLiteral("EDR"));
    }

    // What is written where: the typed name with ".txt" added when it has none; an existing file
    // replaced only after a Yes.
    void saveAddsTheExtensionAndAsksBeforeReplacing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<QByteArray>("inReport");
        QTest::addColumn<int>("questions");
        // "fresh" does not exist yet, so it is written as fresh.txt and nobody is asked. "old"
        // gets ".txt", finds old.txt present and replaces it after a Yes. "old.txt" already has
        // its extension, and a No keeps the older contents.
        QTest::newRow("new name without extension") << "fresh" << false << QByteArray("A\r\n") << 0;
        QTest::newRow("existing file, replaced") << "old" << true << QByteArray("A\r\n") << 1;
        QTest::newRow("existing file, kept") << "old.txt" << false << QByteArray("older") << 1;
    }
    void saveAddsTheExtensionAndAsksBeforeReplacing()
    {
        QFETCH(QString, typed);
        QFETCH(bool, answerYes);
        QFETCH(QByteArray, inReport);
        QFETCH(int, questions);
        QTemporaryDir dir;
        QFile old(dir.filePath(QStringLiteral("old.txt")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older");
        old.close();
        int asked = 0;
        // Only Question dialogs are counted. Every dialog gets Ok or Cancel depending on the row's
        // answerYes.
        SetDialogHook([&](TDialogKind kind, const QString &) {
            asked += kind == TDialogKind::Question;
            return answerYes ? TDialogResult::Ok : TDialogResult::Cancel;
        });
        TfrmBB window;
        Fill(window, {QStringLiteral("A")});
        window.AskSavePath = [&](const QString &) { return dir.filePath(typed); };
        window.btnSave->click();
        QCOMPARE(asked, questions);
        // This is where the report is expected to land, adding ".txt" the same way the window does
        // when the typed name lacks it.
        const QString written = dir.filePath(typed.endsWith(QStringLiteral(".txt")) ? typed : typed + QStringLiteral(".txt"));
        QCOMPARE(ReadAll(written), inReport);
        // When the extension was added, no file may appear under the bare typed name.
        QVERIFY(!QFile::exists(dir.filePath(typed)) || typed.endsWith(QStringLiteral(".txt")));
    }

    // A wide, long report replaces one scrolled to its end and right: the new one shows its first line
    // at the left.
    void newReportShownFromItsFirstLine()
    {
        TfrmBB window;
        // A 400 by 300 window with 200 lines of about 304 characters gives both scroll bars a
        // range.
        window.resize(400, 300);
        window.show();
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("%1 ").arg(i, 3) + QString(300, QLatin1Char('0'));
        Fill(window, lines);
        window.mEE->verticalScrollBar()->setValue(window.mEE->verticalScrollBar()->maximum());
        window.mEE->horizontalScrollBar()->setValue(window.mEE->horizontalScrollBar()->maximum());
        // This guard makes sure the horizontal scroll really moved, so the later checks for zero
        // prove a reset.
        QVERIFY(window.mEE->horizontalScrollBar()->value() > 0);
        // Identity is left empty here, because only the scroll position and the cursor are under
        // test.
        window.SetReport(lines, {}, QDateTime::currentDateTime());
        QCOMPARE(window.mEE->verticalScrollBar()->value(), 0);
        QCOMPARE(window.mEE->horizontalScrollBar()->value(), 0);
        QCOMPARE(window.mEE->textCursor().position(), 0);
    }

    void printCancelledPrintsNothing()
    {
        TfrmBB window;
        Fill(window, {QStringLiteral("A")});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("edr.pdf"));
        window.AskPrinter = [&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            // Returning false stands for a cancelled print dialog, and no PDF may appear at the
            // path.
            return false;
        };
        window.btnPrint->click();
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(TestEdrOutput)
#include "tst_views_edr_output.moc"
