#pragma once

#include <QCoroTask>
#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace hl {

// Renames a chat room: "저장" saves the field's text as it is (an untouched field keeps the current
// title) and closes once the save went through; a failed save leaves the dialog open and says so.
class RenameRoomDialog : public QDialog
{
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<void>(QString title)>;
    // The dialog's message bar when the new name could not be saved.
    static const QString renameFailedText;

    RenameRoomDialog(const QString &currentTitle, Save save, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QPushButton *saveButton() const { return m_saveButton; }

private:
    QCoro::Task<void> save();

    QString m_title;
    Save m_save;
    QLineEdit *m_field;
    QPushButton *m_saveButton;
};

} // namespace hl
