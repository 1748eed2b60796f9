#include "features/spaces/views/space_owner_badge.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "ui/activity_spinner.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace hl {

namespace {

constexpr int avatarSize = 22;

// The upper-cased first character of the name, "U" for none.
QString initialOf(const QString &userName)
{
    return userName.isEmpty() ? QStringLiteral("U") : userName.left(1).toUpper();
}

// A light-blue circle with the letter, drawn once per letter.
QPixmap letterAvatar(const QString &letter)
{
    static QHash<QString, QPixmap> drawn;
    if (const auto found = drawn.constFind(letter); found != drawn.constEnd())
        return *found;
    QPixmap picture(avatarSize, avatarSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xBB, 0xDE, 0xFB));
    painter.drawEllipse(picture.rect());
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x0D, 0x47, 0xA1));
    painter.drawText(picture.rect(), Qt::AlignCenter, letter);
    drawn.insert(letter, picture);
    return picture;
}

} // namespace

SpaceOwnerBadge::SpaceOwnerBadge(ProviderContainer &providers, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_spinner(new ActivitySpinner(this))
    , m_avatar(new QLabel(this))
    , m_name(new QLabel(this))
{
    m_avatar->setFixedSize(avatarSize, avatarSize);
    m_avatar->setAlignment(Qt::AlignCenter);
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
    if (ownerId == m_ownerId && m_profile.isActive())
        return;
    m_ownerId = ownerId;
    m_profile = m_providers.watch(userProfileProvider(ownerId), [this] { render(); });
    render();
}

QString SpaceOwnerBadge::shownName() const
{
    return m_name->isVisible() ? m_name->text() : QString();
}

QString SpaceOwnerBadge::avatarText() const
{
    return m_initial;
}

void SpaceOwnerBadge::render()
{
    const AsyncValue<UserProfileModel> profile = m_providers.read(userProfileProvider(m_ownerId));
    const bool known = profile.hasValue() && !profile.hasError() && !profile.isLoading();
    m_spinner->setVisible(!known);
    m_avatar->setVisible(known);
    m_name->setVisible(known);
    if (!known)
        return;
    const QString initial = initialOf(profile.value().userName);
    if (initial != m_initial) {
        m_initial = initial;
        m_avatar->setPixmap(letterAvatar(initial));
    }
    m_name->setText(profile.value().userName);
}

} // namespace hl
