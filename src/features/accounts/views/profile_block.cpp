/*
 * Shows one user's picture, name and e-mail, and builds that row anew each time the profile
 * changes. The constructor lays out the fixed caption, starts watching the profile and renders
 * once; after that the watch callback calls render() again. The callback carries no data, so
 * render() reads the current profile from the container and picks one of three contents: error
 * text, spinner or person.
 */
#include "features/accounts/views/profile_block.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/accounts/views/person_avatar.h"
#include "ui/activity_spinner.h"
#include "ui/remove_later.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace hl {

namespace {

// Plain text keeps a user name that looks like markup from being formatted. The ignored width lets
// a long text give way to the layout instead of widening the block, and the tooltip still shows
// all of it.
QLabel *elidedLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setToolTip(text);
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

ProfileBlock::ProfileBlock(ProviderContainer &providers, const QString &userId, Options options,
                           std::shared_ptr<richtext::ImageStore> images, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_userId(userId)
    , m_options(std::move(options))
    , m_images(std::move(images))
{
    setObjectName(QStringLiteral("profileBlock"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
    // The caption sits outside m_body, so render() never replaces it.
    if (!m_options.caption.isEmpty()) {
        auto *caption = new QLabel(m_options.caption, this);
        caption->setObjectName(QStringLiteral("profileCaption"));
        caption->setStyleSheet(
            theme::styleSheet(QStringLiteral("color:%1; font-size:11px;"), {theme::secondaryText}));
        m_layout->addWidget(caption);
    }
    // The callback captures this, so the subscription is kept in a member and not in a local.
    m_profile = m_providers.watch(userProfileProvider(m_userId), [this] { render(); });
    render();
}

ProfileBlock::~ProfileBlock() = default;

void ProfileBlock::render()
{
    removeLater(m_body);
    m_body = new QWidget(this);
    m_layout->addWidget(m_body);
    // Made after the block was shown: a new child stays hidden until told otherwise.
    m_body->show();
    auto *row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    const AsyncValue<UserProfileModel> profile = m_providers.read(userProfileProvider(m_userId));
    // An error is tested before the value, so a profile that has both shows the error.
    if (profile.hasError()) {
        printWarning(QStringLiteral("Error loading user: ") + errorText(profile.error()));
        if (m_options.errorText) {
            QString text = *m_options.errorText;
            // With the option "Failed: " the reason is appended; with "Failed" the text stays as
            // it is.
            if (text.endsWith(QLatin1String(": ")))
                text += errorText(profile.error());
            row->addWidget(elidedLabel(text, QStringLiteral("profileError"), m_body));
            return;
        }
    }
    // An error gets here only when no error text was set. A value that is being reloaded does not:
    // it stays on show, since isLoading() is not asked.
    if (profile.hasError() || !profile.hasValue()) {
        row->addWidget(new ActivitySpinner(m_body), 0, Qt::AlignLeft);
        return;
    }
    const UserProfileModel &user = profile.value();
    row->addWidget(new PersonAvatar(user, m_images, m_options.avatarDiameter, m_body));
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    QLabel *name = elidedLabel(user.userName, QStringLiteral("profileName"), m_body);
    name->setStyleSheet(QStringLiteral("font-weight:600;"));
    names->addWidget(name);
    QLabel *email = elidedLabel(user.email, QStringLiteral("profileEmail"), m_body);
    email->setStyleSheet(
        theme::styleSheet(QStringLiteral("color:%1; font-size:11px;"), {theme::secondaryText}));
    names->addWidget(email);
    // The names take all the width the avatar leaves; their labels claim none themselves.
    row->addLayout(names, 1);
}

} // namespace hl

#include "moc_profile_block.cpp"
