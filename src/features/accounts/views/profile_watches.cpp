/*
 * Gives list rows their people's profiles and turns a profile into the values an owner line shows.
 * A row calls profileOf() while it draws, which registers the watch and returns the present state;
 * a later change comes back as changed() with the user's id, and the row then reads again.
 */
#include "features/accounts/views/profile_watches.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "ui/row_watches.h"

namespace hl {

namespace {

QString initialOf(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("U") : text.left(1).toUpper();
}

} // namespace

ProfileWatches::ProfileWatches(ProviderContainer &providers, QObject *parent)
    : QObject(parent)
    , m_providers(providers)
    , m_watches(new RowWatches(
          [&providers](const QString &userId, std::function<void()> changed) {
              return providers.watch(userProfileProvider(userId), std::move(changed));
          },
          this))
{
    connect(m_watches, &RowWatches::changed, this, &ProfileWatches::changed);
}

AsyncValue<UserProfileModel> ProfileWatches::profileOf(const QString &userId) const
{
    // Watching comes before reading, so a change after this read is announced.
    m_watches->watch(userId);
    return m_providers.read(userProfileProvider(userId));
}

QVariant ownerFieldOf(const AsyncValue<UserProfileModel> &owner, OwnerField field, const QString &ownerId)
{
    // An error wins over a value, and a value that is being reloaded still counts as 0. Name and
    // e-mail are then invalid variants, and the letter comes from the id: "kim" gives "K".
    const int state = owner.hasError() ? 2 : (owner.hasValue() && !owner.isLoading() ? 1 : 0);
    switch (field) {
    case OwnerField::State:
        return state;
    case OwnerField::Letter:
        return state == 1 ? initialOf(owner.value().userName) : initialOf(ownerId);
    case OwnerField::Name:
        return state == 1 ? QVariant(owner.value().userName) : QVariant();
    case OwnerField::Email:
        return state == 1 ? QVariant(owner.value().email) : QVariant();
    }
    return {};
}

} // namespace hl

#include "moc_profile_watches.cpp"
