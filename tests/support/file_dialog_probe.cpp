/*
 * Runs an action that opens a file picker, waits for the visible dialog, notes its folder and
 * cancels it. The action must return while the dialog is open, or the wait never starts.
 */
#include "support/file_dialog_probe.h"

#include "support/async_wait.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

namespace hl::test {

QString folderOfFilePicker(const std::function<void()> &open)
{
    open();
    QPointer<QFileDialog> picker;
    hl::test::waitUntil([&picker] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *shown = qobject_cast<QFileDialog *>(widget);
            if (shown && shown->isVisible())
                picker = shown;
        }
        return !picker.isNull();
    });
    // No picker appeared in time, which the caller sees as an empty text.
    if (!picker)
        return QString();
    const QString folder = picker->directory().absolutePath();
    picker->reject();
    return folder;
}

} // namespace hl::test
