// Every file the program writes names the cause of a failed write in the system's own words, never
// as an unknown error: the run's journal, the log file, the trace file, the run log and the reports
// and exports written whole, and the history's full disk.
#include "app/Globals.h"
#include "app/LogFile.h"
#include "core/FileWriting.h"
#include "core/LogMemo.h"
#include "history/HistorySchema.h"
#include "product/RunJournal.h"
#include "product/RunLogFile.h"
#include "support/Harness.h"
#include "support/SmallDisk.h"
#include "views/fTrace.h"
#include <QDir>
#include <QSqlError>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

namespace {
// What the program says when writing one kind of file fails with the disk as it is.
using TWriter = QString (*)(const THarness &h, const QString &folder);

QString JournalCause(const THarness &, const QString &)
{
    TRunJournal journal;
    if (journal.Begin(QStringLiteral("070001234"), "Stage;\r\n") && journal.Append("3;\r\n"))
        return QStringLiteral("written");
    const QString cause = journal.Error();
    journal.Remove();
    return cause;
}

QString LogFileCause(const THarness &h, const QString &folder)
{
    TLogFile file(mLog);
    QString error;
    if (!file.Open(folder + QStringLiteral("/program.log"), error))
        return error;
    mLog->Append(QStringLiteral("a line"));
    return file.Failed() ? h.LogLines().last() : QStringLiteral("written");
}

QString TraceFileCause(const THarness &h, const QString &folder)
{
    if (frmTrace->Record(folder + QStringLiteral("/session.trace")))
        frmTrace->Note(TFrameDirection::Sent, QByteArray::fromHex("aa0300"), true);
    const bool failed = !frmTrace->Recording();
    frmTrace->StopRecording();
    return failed ? h.LogLines().last() : QStringLiteral("written");
}

QString RunLogCause(const THarness &, const QString &folder)
{
    const TRunLogSave saved = WriteRunLog(folder + QStringLiteral("/run.csv"), "Stage;\r\n3;\r\n");
    return saved.Saved ? QStringLiteral("written") : saved.Error;
}

QString ExportCause(const THarness &, const QString &folder)
{
    const QString error = WriteWholeFile(folder + QStringLiteral("/report.pdf"), QByteArray(4096, 'x'));
    return error.isEmpty() ? QStringLiteral("written") : error;
}
} // namespace
Q_DECLARE_METATYPE(TWriter)

class TestWriteCauses : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void causeInTheSystemsWords_data()
    {
        QTest::addColumn<TWriter>("writer");
        QTest::addColumn<int>("error");
        const std::pair<const char *, TWriter> writers[] = {{"journal", JournalCause},   {"log file", LogFileCause},
                                                            {"trace file", TraceFileCause}, {"run log", RunLogCause},
                                                            {"export", ExportCause}};
        for (const auto &[name, writer] : writers)
            for (const int error : {ENOSPC, EACCES, EROFS, EIO})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), SystemCause(error))))
                    << writer << error;
    }
    void causeInTheSystemsWords()
    {
        QFETCH(TWriter, writer);
        QFETCH(int, error);
        THarness h;
        QTemporaryDir folder;
        QString said;
        {
            TSmallDisk disk(0, error);
            said = writer(h, folder.path());
        }
        QVERIFY2(said.contains(SystemCause(error)), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("Unknown error")), qPrintable(said));
        // With the system's own calls back, the same file is written.
        QCOMPARE(writer(h, folder.path()), QStringLiteral("written"));
    }

    // SQLite says "database or disk is full"; the history names the disk.
    void historyNamesAFullDisk_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("cause");
        QTest::newRow("full") << "13" << SystemCause(ENOSPC);
        QTest::newRow("full, extended code") << QString::number(13 | (1 << 8)) << SystemCause(ENOSPC);
        QTest::newRow("locked") << "5" << "database is locked";
    }
    void historyNamesAFullDisk()
    {
        QFETCH(QString, code);
        QFETCH(QString, cause);
        const QSqlError error(QStringLiteral("Unable to execute statement"), cause == SystemCause(ENOSPC)
                                                                                  ? QStringLiteral("database or disk is full")
                                                                                  : cause,
                              QSqlError::StatementError, code);
        QCOMPARE(HistoryErrorCause(error), cause);
    }
};

QTEST_MAIN(TestWriteCauses)
#include "tst_write_causes.moc"
