/*
 * Shows one user's profile as a spinner or as an avatar with a name, never both. setOwner() stores
 * the id, watches that user's profile and draws at once; later changes of the profile come back
 * through the watch callback to render(). render() reads the profile anew by m_ownerId each time,
 * so the id has to be stored before the watch begins.
 */
#include "features/spaces/views/space_owner_badge.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/spaces/views/space_avatar.h"
#include "ui/activity_spinner.h"
#include "ui/richtext/image_store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>

namespace hl {

namespace {

constexpr int avatarSize = 22;

// The upper-cased first character of the name, "U" for none.
QString initialOf(const QString &userName)
{
    return userName.isEmpty() ? QStringLiteral("U") : userName.left(1).toUpper();
}

} // namespace

SpaceOwnerBadge::SpaceOwnerBadge(ProviderContainer &providers, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_spinner(new ActivitySpinner(this))
    , m_avatar(new SpaceAvatar(providers.read(richtext::imageStoreProvider), avatarSize, this))
    , m_name(new QLabel(this))
{
    QFont nameFont = m_name->font();
    nameFont.setPixelSize(12);
    m_name->setFont(nameFont);
    QPalette grey = m_name->palette();
    grey.setColor(QPalette::WindowText, QColor(0x61, 0x61, 0x61));
    m_name->setPalette(grey);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_spinner);
    row->addWidget(m_avatar);
    row->addWidget(m_name, 1);
}

void SpaceOwnerBadge::setOwner(const QString &ownerId)
{
    // The isActive() test lets the first call through even for an empty id, which equals the
    // initial m_ownerId. A repeated call for the same owner keeps the running subscription.
    if (ownerId == m_ownerId && m_profile.isActive())
        return;
    m_ownerId = ownerId;
    m_profile = m_providers.watch(userProfileProvider(ownerId), [this] { render(); });
    render();
}

QString SpaceOwnerBadge::shownName() const
{
    // Depends on real visibility: a label inside a window not yet shown counts as invisible and
    // gives an empty string.
    return m_name->isVisible() ? m_name->text() : QString();
}

QString SpaceOwnerBadge::avatarText() const
{
    return m_avatar->letter();
}

void SpaceOwnerBadge::render()
{
    const AsyncValue<UserProfileModel> profile = m_providers.read(userProfileProvider(m_ownerId));
    // Stricter than having a value: a profile being reloaded goes back to the spinner although its
    // old value is still there.
    const bool known = profile.hasValue() && !profile.hasError() && !profile.isLoading();
    m_spinner->setVisible(!known);
    m_avatar->setVisible(known);
    m_name->setVisible(known);
    if (!known)
        return;
    m_avatar->setPerson(initialOf(profile.value().userName), SpaceAvatar::pictureUrlOf(profile.value()));
    m_name->setText(profile.value().userName);
}

} // namespace hl
