#pragma once

#include <QDialog>

class QPushButton;

namespace hl {

// Asks before signing out: "cancel" or "Yes" (accepted). It deletes itself once closed.
class SignOutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SignOutDialog(QWidget *parent);

    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *yesButton() const { return m_yes; }

private:
    QPushButton *m_cancel;
    QPushButton *m_yes;
};

} // namespace hl
