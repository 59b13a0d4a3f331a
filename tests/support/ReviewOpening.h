#pragma once
#include <QList>
#include <QString>

class TfrmGraph;
class TRunLogOpening;

// Review windows of saved runs, opened as the program opens them: read away from the window's thread
// and drawn in slices, so a test waits for the opening to finish, the event loop running meanwhile.

// The review windows open now (the live graphs window aside).
QList<TfrmGraph *> ReviewWindows();
// The opening's window once it finished, or nullptr when it refused the file.
TfrmGraph *AwaitOpening(TRunLogOpening *opening);
// File > Open run log with the dialog answered with path; the window that opened, or nullptr.
TfrmGraph *OpenAsTheMenuDoes(const QString &path);
// The openings under way (a button that opens a run gives no handle on its opening).
TfrmGraph *AwaitOpeningUnderWay();
