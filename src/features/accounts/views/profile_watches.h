#pragma once

#include "base/state/async_value.h"
#include "features/accounts/models/user_profile_model.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace hl {

class ProviderContainer;
class RowWatches;

// The profiles of the people a list shows (the owners of its cards): each read through the container
// and watched from the first time a row asks for it, so a row redraws when its person's profile
// arrives or changes (changed()), and only drawn rows load anything.
class ProfileWatches : public QObject
{
    Q_OBJECT
public:
    explicit ProfileWatches(ProviderContainer &providers, QObject *parent = nullptr);

    AsyncValue<UserProfileModel> profileOf(const QString &userId) const;

Q_SIGNALS:
    void changed(const QString &userId);

private:
    ProviderContainer &m_providers;
    RowWatches *m_watches;
};

// What a card's owner line shows, from the owner's profile as it stands: its state (0 while it
// loads, 1 once it is there, 2 when it could not be had), the name and e-mail once there, and the
// initial (of the name once there, of `ownerId` until then; "U" for an empty one).
enum class OwnerField { State, Name, Email, Letter };
QVariant ownerFieldOf(const AsyncValue<UserProfileModel> &owner, OwnerField field, const QString &ownerId);

} // namespace hl
