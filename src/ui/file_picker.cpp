/*
 * Builds a file dialog and awaits it in a coroutine that returns the chosen paths.
 */
#include "ui/file_picker.h"

#include "ui/await_dialog.h"
#include "ui/file_picker_folder.h"

#include <QPointer>

namespace hl {

// The strings are taken by value, so the coroutine keeps its own copies while suspended.
QCoro::Task<QStringList> pickPaths(QWidget *parent, QString title, QString filter, QFileDialog::FileMode mode)
{
    auto *dialog = new QFileDialog(parent, title, filePickerStartFolder(), filter);
    dialog->setFileMode(mode);
    if (mode == QFileDialog::Directory)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The parent can delete the dialog during the wait; this pointer then turns null, where
    // `dialog` would dangle.
    const QPointer<QFileDialog> picker(dialog);
    // Named: g++ 12 loses the result of a co_await inside a condition.
    const int result = co_await awaitDialog(dialog);
    if (result != QDialog::Accepted || !picker)
        co_return QStringList();
    co_return picker->selectedFiles();
}

} // namespace hl
