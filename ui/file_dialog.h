#pragma once
// The file dialogs of the program: Qt's own dialog (the same on every desktop, large enough to show its
// columns whole), asked for a file to open, a file to save or a folder. Tests hand the answer ahead instead:
// no dialog is shown while an answer waits.
#include <QString>
#include <QStringList>

class QWidget;

namespace fileDialog {

// The chosen file or folder; empty when the dialog was cancelled.
QString openFile(QWidget* parent, const QString& title, const QString& start, const QStringList& filters);
// `suffix` is added to a name typed without one.
QString saveFile(QWidget* parent, const QString& title, const QString& start, const QStringList& filters,
                 const QString& suffix);
QString folder(QWidget* parent, const QString& title, const QString& start);

// For tests: the next question is answered with this path (an empty one as a cancelled dialog).
void setNextFileName(const QString& path);
// Whether an answer handed ahead is still waiting (a test checks that its question came).
bool answerWaiting();

} // namespace fileDialog
