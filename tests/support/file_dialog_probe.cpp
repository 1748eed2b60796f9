#include "support/file_dialog_probe.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

namespace hl::test {

QString folderOfFilePicker(const std::function<void()> &open)
{
    QString folder;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *picker = qobject_cast<QFileDialog *>(widget);
            if (picker && picker->isVisible()) {
                folder = picker->directory().absolutePath();
                picker->reject();
                poll.stop();
                return;
            }
        }
    });
    poll.start();
    open();
    return folder;
}

} // namespace hl::test
