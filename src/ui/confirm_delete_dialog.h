#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QString>

namespace hl {

// Asks before something is deleted: "취소" or "삭제". Closing the dialog any other way (Esc, the window's
// close button, its parent going away) counts as "취소".
class ConfirmDeleteDialog : public QDialog
{
    Q_OBJECT
public:
    ConfirmDeleteDialog(const QString &title, const QString &body, QWidget *parent = nullptr);

    // For coroutines: opens the dialog and resumes with true for "삭제" once it is answered, without
    // running a nested event loop.
    static QCoro::Task<bool> ask(QWidget *parent, QString title, QString body);

    // For plain slots: runs the dialog modally and returns true for "삭제".
    static bool askBlocking(QWidget *parent, const QString &title, const QString &body);
};

} // namespace hl
