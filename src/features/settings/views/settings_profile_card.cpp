/*
 * Shows who is signed in: a picture on the left, with the name, an edit button and the e-mail
 * beside it. The constructor builds these widgets without profile data; setProfile fills them and
 * can be called again, since it overwrites the same widgets. A press on the button only leaves the
 * card as editRequested, so the owner decides what opens.
 */
#include "features/settings/views/settings_profile_card.h"

#include "features/accounts/models/user_profile_model.h"
#include "features/accounts/views/author_avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int avatarDiameter = 80;

} // namespace

SettingsProfileCard::SettingsProfileCard(ProviderContainer &providers, QWidget *parent)
    : QWidget(parent)
    , m_avatar(new AuthorAvatar(providers, avatarDiameter, this))
    , m_name(new QLabel(this))
    , m_email(new QLabel(this))
    , m_edit(new QPushButton(QStringLiteral("프로필 수정"), this))
{
    m_name->setObjectName(QStringLiteral("settingsUserName"));
    m_email->setObjectName(QStringLiteral("settingsEmail"));
    m_edit->setObjectName(QStringLiteral("settingsEditProfile"));
    QFont nameFont = m_name->font();
    nameFont.setPixelSize(20);
    nameFont.setBold(true);
    m_name->setFont(nameFont);
    QFont emailFont = m_email->font();
    emailFont.setPixelSize(16);
    m_email->setFont(emailFont);
    m_email->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(m_name);
    nameRow->addSpacing(12);
    nameRow->addWidget(m_edit);
    // Takes up the spare width, so the button stays 12 pixels after the name instead of drifting
    // to the far edge.
    nameRow->addStretch();
    auto *text = new QVBoxLayout;
    // Matching stretches above and below keep the two lines centred against the picture.
    text->addStretch();
    text->addLayout(nameRow);
    text->addWidget(m_email);
    text->addStretch();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    row->addWidget(m_avatar);
    row->addLayout(text, 1);
    connect(m_edit, &QPushButton::clicked, this, &SettingsProfileCard::editRequested);
}

void SettingsProfileCard::setProfile(const UserProfileModel &profile)
{
    m_avatar->setProfile(profile);
    m_name->setText(profile.userName);
    m_email->setText(profile.email);
}

} // namespace hl

#include "moc_settings_profile_card.cpp"
