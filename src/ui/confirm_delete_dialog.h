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

    // Opens the dialog and resumes with true for "삭제" once it is answered (see awaitDialog).
    static QCoro::Task<bool> ask(QWidget *parent, QString title, QString body);
};

} // namespace hl
