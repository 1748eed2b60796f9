#pragma once

#include "base/state/subscription.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace hl {

class ActivitySpinner;
class ProviderContainer;
class SpaceAvatar;

// A user of a space as the detail view lists them: a round avatar (the profile's picture, else the
// first letter of the name) and the name above the e-mail, from the user's profile. While it loads the avatar
// spins and the text reads "로딩 중..."; a profile that fails shows a red avatar and, for the owner, the id,
// for a member, "알 수 없는 사용자" over the first characters of the id.
class SpacePersonRow : public QWidget
{
    Q_OBJECT

public:
    enum class Role { Owner, Member };

    SpacePersonRow(ProviderContainer &providers, QString userId, Role role, QWidget *parent = nullptr);

    QString avatarText() const;
    const SpaceAvatar *avatar() const { return m_avatar; }
    QString nameText() const;
    QString detailText() const;

private:
    void render();

    ProviderContainer &m_providers;
    QString m_userId;
    Role m_role;
    Subscription m_profile;
    ActivitySpinner *m_spinner;
    SpaceAvatar *m_avatar;
    QLabel *m_name;
    QLabel *m_detail;
};

} // namespace hl
