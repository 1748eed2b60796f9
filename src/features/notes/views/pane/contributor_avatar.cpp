/*
 * Watches one user's profile and replaces its single child widget when the provider reports a
 * change. The callback carries no value: render reads the current state afresh, and the
 * constructor calls it once for the first display.
 */
#include "features/notes/views/pane/contributor_avatar.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/accounts/views/person_avatar.h"
#include "ui/activity_spinner.h"
#include "ui/remove_later.h"

#include <QHBoxLayout>

namespace hl {

namespace {
constexpr int contributorAvatarDiameter = 28;
}

ContributorAvatar::ContributorAvatar(ProviderContainer &providers, QString userId,
                                     std::shared_ptr<richtext::ImageStore> images, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_userId(std::move(userId))
    , m_images(std::move(images))
    , m_layout(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("contributorAvatar"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_profile = m_providers.watch(userProfileProvider(m_userId), [this] { render(); });
    render();
}

ContributorAvatar::~ContributorAvatar() = default;

void ContributorAvatar::render()
{
    removeLater(m_body);
    // Reset at once, because the error path returns without a new body and the next render must
    // not remove the old one twice.
    m_body = nullptr;
    // The spinner and error states set no tooltip, so an earlier user's text must go first.
    setToolTip(QString());
    const AsyncValue<UserProfileModel> profile = m_providers.read(userProfileProvider(m_userId));
    // Checked before the value, so an error leaves the widget empty.
    if (profile.hasError())
        return;
    if (!profile.hasValue()) {
        m_body = new ActivitySpinner(this);
    } else {
        const UserProfileModel &user = profile.value();
        m_body = new PersonAvatar(user, m_images, contributorAvatarDiameter, this);
        setToolTip(user.userName + u'\n' + user.email);
    }
    m_layout->addWidget(m_body);
    m_body->show();
}

} // namespace hl

#include "moc_contributor_avatar.cpp"
