#pragma once

#include "base/state/subscription.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace hl {

class ActivitySpinner;
class ProviderContainer;
class SpaceAvatar;

// The owner of a space card: a round avatar (the profile's picture, else the initial) and the user
// name, or a spinner while the profile loads (and when it cannot be loaded).
class SpaceOwnerBadge : public QWidget
{
    Q_OBJECT

public:
    SpaceOwnerBadge(ProviderContainer &providers, QWidget *parent = nullptr);

    void setOwner(const QString &ownerId);
    QString shownName() const;
    QString avatarText() const;
    const SpaceAvatar *avatar() const { return m_avatar; }

private:
    void render();

    ProviderContainer &m_providers;
    QString m_ownerId;
    Subscription m_profile;
    ActivitySpinner *m_spinner;
    SpaceAvatar *m_avatar;
    QLabel *m_name;
};

} // namespace hl
