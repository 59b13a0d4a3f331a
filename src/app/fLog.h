#pragma once
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class TLogMemo;

// Whether a log line tells of something the technician should look at: a connection lost, answers
// that do not fit the model, a run or file not saved or written, a refused command, an error or an
// exception. The protocol's routine lines are not.
bool IsWarningLine(const QString &line);

// The log window: hidden from the start; View > Log or a double-click on the EDR wait panel shows it.
// Warnings are drawn in red. A filter field and "Warnings only" choose which of the kept lines are
// shown; they never change what is kept, nor what goes to the --log-file.
class TfrmLog : public QWidget {
    Q_OBJECT
public:
    // The window keeps the latest lines only; the oldest go first. The --log-file keeps them all.
    static constexpr int MaxLines = 10'000;

    explicit TfrmLog(QWidget *parent = nullptr);

    // Whether a kept line is shown under the filter in force.
    bool Shows(const QString &line) const;
    // The lines kept, shown or not, the oldest first.
    const QStringList &Lines() const { return Kept; }

    // The program's log (mLog); the window takes its lines with repetition folded, and is the only
    // place they are kept.
    TLogMemo *Memo;
    QLineEdit *Filter;
    QCheckBox *WarningsOnly;
    QPlainTextEdit *Text;

private:
    void Keep(const QString &line);
    // Adds one line at the end of the text, red when it is a warning.
    void Put(const QString &line);
    // Shows the kept lines anew under the filter.
    void ShowKept();

    QStringList Kept;
    bool HasText = false;
};
