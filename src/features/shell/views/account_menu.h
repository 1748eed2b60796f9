#pragma once

#include <QMenu>

class QAction;

namespace hl {

// The menu the rail's logo opens: "계정 관리" and "로그아웃", white on dark grey. Dismissing it does
// nothing. It deletes itself once closed.
class AccountMenu : public QMenu
{
    Q_OBJECT
public:
    explicit AccountMenu(QWidget *parent);

    QAction *settingsAction() const { return m_settings; }
    QAction *signOutAction() const { return m_signOut; }

private:
    QAction *m_settings;
    QAction *m_signOut;
};

} // namespace hl
