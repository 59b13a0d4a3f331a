/*
 * Keeps the program's log lines as the log memo shows them and displays those that pass the filter
 * field and the "Warnings only" box, with warnings drawn in red. Each line from LineShown goes
 * into Kept first, trimmed to the newest MaxLines, and only then into the text if Shows lets it
 * through. A change to the filter or the box rebuilds the whole text from Kept, so filtering never
 * loses a line. The text view's block limit is the same MaxLines, so the view never holds more
 * than the kept list.
 */
#include "app/fLog.h"
#include "core/LogMemo.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

// The match is case-insensitive substring search, so "Port COM3: Error 5" counts through "error",
// and the first mark found ends the search.
bool IsWarningLine(const QString &line)
{
    // Words of the program's own warnings; the protocol's routine lines ("SendCommand(7)", "OK CRC.",
    // the timers' lines) carry none of them.
    static const QStringList marks{
        QStringLiteral("connection lost"),    QStringLiteral("do not fit"),      QStringLiteral("not saved"),
        QStringLiteral("cannot be written"),  QStringLiteral("could not"),       QStringLiteral("unable to perform"),
        QStringLiteral("refused"),            QStringLiteral("exception"),       QStringLiteral("error"),
        QStringLiteral("reading stopped"),    QStringLiteral("adapter missing"), QStringLiteral("kept for recovery"),
        QStringLiteral("failed"),             QStringLiteral("not open"),        QStringLiteral("is enabled :("),
    };
    for (const QString &mark : marks)
        if (line.contains(mark, Qt::CaseInsensitive))
            return true;
    return false;
}

TfrmLog::TfrmLog(QWidget *parent)
    : QWidget(parent), Memo(new TLogMemo(this)), Filter(new QLineEdit(this)),
      WarningsOnly(new QCheckBox(QStringLiteral("Warnings only"), this)), Text(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Log"));
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    // Opens this large where the screen allows; the placement makes it smaller on a smaller screen.
    resize(1297, 648);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 0);
    bar->addWidget(new QLabel(QStringLiteral("Filter:"), this));
    Filter->setObjectName(QStringLiteral("edtFilter"));
    Filter->setPlaceholderText(QStringLiteral("show only the lines that contain this text"));
    Filter->setClearButtonEnabled(true);
    bar->addWidget(Filter, 1);
    WarningsOnly->setObjectName(QStringLiteral("chkWarningsOnly"));
    WarningsOnly->setToolTip(QStringLiteral("Connection losses, misfits, save failures, refusals and errors"));
    bar->addWidget(WarningsOnly);
    layout->addLayout(bar);
    layout->addWidget(Text);
    Text->setReadOnly(true);
    Text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The same cap as Kept, so a view showing every line drops its oldest block together with the
    // list.
    Text->setMaximumBlockCount(MaxLines);
    // Kept lines arrive one by one from the memo; the filter and the box only redraw what is
    // already kept.
    connect(Memo, &TLogMemo::LineShown, this, &TfrmLog::Keep);
    connect(Filter, &QLineEdit::textChanged, this, &TfrmLog::ShowKept);
    connect(WarningsOnly, &QCheckBox::toggled, this, &TfrmLog::ShowKept);
}

bool TfrmLog::Shows(const QString &line) const
{
    if (WarningsOnly->isChecked() && !IsWarningLine(line))
        return false;
    return Filter->text().isEmpty() || line.contains(Filter->text(), Qt::CaseInsensitive);
}

void TfrmLog::Keep(const QString &line)
{
    Kept.append(line);
    // Drops from the front at once: with 10,001 kept, one is removed, leaving the newest 10,000.
    if (Kept.size() > MaxLines)
        Kept.remove(0, Kept.size() - MaxLines);
    // A line hidden by the filter is still kept, so clearing the filter later brings it back.
    if (!Shows(line))
        return;
    // The text follows the newest line only while it is scrolled to the end.
    QScrollBar *scroll = Text->verticalScrollBar();
    // Read before Put, because appending raises the maximum and a check made afterwards would
    // never find the view at the end.
    const bool atEnd = scroll->value() == scroll->maximum();
    Put(line);
    if (atEnd)
        scroll->setValue(scroll->maximum());
}

void TfrmLog::Put(const QString &line)
{
    QTextDocument *document = Text->document();
    QTextCursor cursor(document);
    // Each line is placed after everything already in the document.
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    if (IsWarningLine(line))
        format.setForeground(QColor(0xb0, 0, 0));
    // The document always has one block; the first line goes into it.
    if (HasText)
        cursor.insertBlock(QTextBlockFormat(), format);
    cursor.insertText(line, format);
    HasText = true;
}

void TfrmLog::ShowKept()
{
    // Clearing leaves one empty block; HasText goes false so the first Put fills that block
    // instead of leaving an empty line above it.
    Text->clear();
    HasText = false;
    for (const QString &line : std::as_const(Kept))
        if (Shows(line))
            Put(line);
    // After a rebuild the view always jumps to the newest shown line.
    Text->verticalScrollBar()->setValue(Text->verticalScrollBar()->maximum());
}
