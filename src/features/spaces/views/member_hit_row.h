#pragma once

#include "features/accounts/models/user_profile_model.h"

#include <QWidget>

#include <memory>

class QCheckBox;

namespace hl::richtext {
class ImageStore;
}

namespace hl {

class SpaceAvatar;

// One profile found by a member search: a round avatar (the profile's picture, else its initial or
// "?"), the user name, the e-mail beneath and a
// check box that shows whether the profile is chosen. A tap on the row or the box asks to toggle it.
class MemberHitRow : public QWidget
{
    Q_OBJECT

public:
    MemberHitRow(const UserProfileModel &profile, bool chosen, std::shared_ptr<richtext::ImageStore> images,
                 QWidget *parent = nullptr);

    const UserProfileModel &profile() const { return m_profile; }
    QString avatarText() const;
    const SpaceAvatar *avatar() const { return m_avatar; }

Q_SIGNALS:
    void toggleRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    UserProfileModel m_profile;
    SpaceAvatar *m_avatar;
    QCheckBox *m_check;
};

} // namespace hl
