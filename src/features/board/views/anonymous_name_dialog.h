#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;

namespace hl {

// Asks for the alias to post under on the board. "확인" needs some text (blanks count, and are kept
// as typed); "취소" answers nothing.
class AnonymousNameDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AnonymousNameDialog(QWidget *parent = nullptr);

    // The text as typed.
    QString name() const;

    // Opens the dialog modally over `parent` and resumes with the alias, or with nothing when it was
    // cancelled or closed.
    static QCoro::Task<std::optional<QString>> ask(QWidget *parent);

private:
    void confirm();

    QLineEdit *m_nameField;
};

} // namespace hl
