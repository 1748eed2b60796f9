#pragma once

#include "base/state/async_value.h"
#include "features/accounts/models/user_profile_model.h"

#include <QObject>
#include <QString>

namespace hl {

class ProviderContainer;
class RowWatches;

// The profiles of the authors a list's rows name, each watched from the first time a row asks for
// it: only rows that are drawn load one, and `changed` names the author whose profile changed, for
// the list to redraw that author's rows.
class AuthorProfiles : public QObject
{
    Q_OBJECT
public:
    explicit AuthorProfiles(ProviderContainer &providers, QObject *parent = nullptr);

    // The author's profile as it is now (loading at first), watched from now on.
    AsyncValue<UserProfileModel> of(const QString &authorId) const;

Q_SIGNALS:
    void changed(const QString &authorId);

private:
    ProviderContainer &m_providers;
    RowWatches *m_watches;
};

} // namespace hl
