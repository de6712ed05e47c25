/*
 * Shows Qt's own non-native dialog for opening, saving or choosing a folder, unless a test has
 * queued answers with setNextFileName. Each question takes the oldest queued answer first, and the
 * dialog opens only when the queue is empty. The queue is one static deque that all three
 * questions and answerWaiting share.
 */
#include "ui/file_dialog.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <deque>
#include <optional>

namespace {

std::deque<QString>& answers()
{
    static std::deque<QString> waiting;
    return waiting;
}

// The answer a test handed ahead, if one waits.
std::optional<QString> handed()
{
    if (answers().empty()) return std::nullopt;
    QString answer = answers().front();
    answers().pop_front();
    return answer;
}

QString ask(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.resize(760, 460);
    // Columns are sized to their contents so that names and dates show whole; nothing is resized
    // when the dialog has no tree view.
    if (auto* list = dialog.findChild<QTreeView*>())
        list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A cancelled dialog, or one accepted with nothing selected, answers an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

} // namespace

namespace fileDialog {

QString openFile(QWidget* parent, const QString& title, const QString& start, const QStringList& filters)
{
    if (const auto answer = handed()) return *answer;
    QFileDialog dialog(parent, title, start);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    return ask(dialog);
}

QString saveFile(QWidget* parent, const QString& title, const QString& start, const QStringList& filters,
                 const QString& suffix)
{
    if (const auto answer = handed()) return *answer;
    QFileDialog dialog(parent, title, start);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    dialog.setNameFilters(filters);
    return ask(dialog);
}

QString folder(QWidget* parent, const QString& title, const QString& start)
{
    if (const auto answer = handed()) return *answer;
    QFileDialog dialog(parent, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const QString chosen = ask(dialog);
    // An empty answer stays empty. A chosen path loses its trailing separators and its dot
    // segments, so /home/a/../b/ becomes /home/b.
    return chosen.isEmpty() ? chosen : QDir::cleanPath(chosen);
}

void setNextFileName(const QString& path)
{
    answers().push_back(path);
}

bool answerWaiting()
{
    return !answers().empty();
}

} // namespace fileDialog
