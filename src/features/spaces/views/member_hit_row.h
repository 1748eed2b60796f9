#pragma once

#include "features/accounts/models/user_profile_model.h"

#include <QWidget>

class QCheckBox;
class QLabel;

namespace hl {

// One profile found by a member search: a letter avatar, the user name, the e-mail beneath and a
// check box that shows whether the profile is chosen. A tap on the row or the box asks to toggle it.
class MemberHitRow : public QWidget
{
    Q_OBJECT

public:
    MemberHitRow(const UserProfileModel &profile, bool chosen, QWidget *parent = nullptr);

    const UserProfileModel &profile() const { return m_profile; }
    QString avatarText() const;

Q_SIGNALS:
    void toggleRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    UserProfileModel m_profile;
    QLabel *m_avatar;
    QCheckBox *m_check;
};

} // namespace hl
