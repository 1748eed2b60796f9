/*
 * Connects a list's rows to user profiles: of() sets up a watch on the author and then reads the
 * current value from the same provider, and each change the watches report is passed on as this
 * object's own signal.
 */
#include "features/board/views/author_profiles.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "ui/row_watches.h"

#include <functional>

namespace hl {

AuthorProfiles::AuthorProfiles(ProviderContainer &providers, QObject *parent)
    : QObject(parent)
    , m_providers(providers)
    , m_watches(new RowWatches(
          [&providers](const QString &authorId, std::function<void()> changed) {
              // The container is captured by reference, so it must outlive this object.
              return providers.watch(userProfileProvider(authorId), std::move(changed));
          },
          this))
{
    connect(m_watches, &RowWatches::changed, this, &AuthorProfiles::changed);
}

AsyncValue<UserProfileModel> AuthorProfiles::of(const QString &authorId) const
{
    m_watches->watch(authorId);
    return m_providers.read(userProfileProvider(authorId));
}

} // namespace hl
