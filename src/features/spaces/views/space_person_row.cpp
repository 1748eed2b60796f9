/*
 * Draws one user from a profile that may still be loading, may have failed or may be there. The
 * constructor lays out the widgets, subscribes to the profile and calls render(), which the
 * subscription calls again on changes. render() reads the current state and picks one of three
 * looks, with the role deciding how a failure is worded. The text getters report what the labels
 * hold at the moment, so the name and e-mail they return may be shortened.
 */
#include "features/spaces/views/space_person_row.h"

#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/spaces/view_models/space_file_presentation.h"
#include "features/spaces/views/space_avatar.h"
#include "ui/activity_spinner.h"
#include "ui/richtext/image_store.h"
#include "ui/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int personAvatarSize = 36;

} // namespace

SpacePersonRow::SpacePersonRow(ProviderContainer &providers, QString userId, Role role, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_userId(std::move(userId))
    , m_role(role)
    , m_spinner(new ActivitySpinner(this))
    , m_avatar(new SpaceAvatar(providers.read(richtext::imageStoreProvider), personAvatarSize, this))
    , m_name(new QLabel(this))
    , m_detail(new QLabel(this))
{
    setObjectName(QStringLiteral("spacePersonRow"));
    m_avatar->setObjectName(QStringLiteral("personAvatar"));
    m_name->setObjectName(QStringLiteral("personName"));
    m_detail->setObjectName(QStringLiteral("personDetail"));
    m_detail->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme::hint.name()));
    if (m_role == Role::Member)
        m_name->setStyleSheet(QStringLiteral("font-weight: bold;"));

    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(m_name);
    text->addWidget(m_detail);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_spinner);
    row->addWidget(m_avatar);
    row->addLayout(text, 1);

    // The user id is fixed for the life of the row, so this one subscription is enough. The direct
    // render() after it draws the present state without waiting for a change.
    m_profile = m_providers.watch(userProfileProvider(m_userId), [this] { render(); });
    render();
}

QString SpacePersonRow::avatarText() const
{
    return m_avatar->isVisible() ? m_avatar->letter() : QString();
}

QString SpacePersonRow::nameText() const
{
    return m_name->text();
}

QString SpacePersonRow::detailText() const
{
    return m_detail->text();
}

void SpacePersonRow::render()
{
    const AsyncValue<UserProfileModel> profile = m_providers.read(userProfileProvider(m_userId));
    // Loading counts only while there is no value at all. During a reload the last known name and
    // picture stay on show instead of flickering back to the spinner.
    const bool loading = profile.isLoading() && !profile.hasValue();
    m_spinner->setVisible(loading);
    m_avatar->setVisible(!loading);
    if (loading) {
        m_name->setText(QStringLiteral("로딩 중..."));
        m_detail->clear();
        return;
    }
    // An error beside an older value is passed over here, and the old profile is drawn below.
    if (profile.hasError() && !profile.hasValue()) {
        // The avatar is reused between states, so both this branch and the normal one set its
        // colours; leaving them out below would keep the red after a recovery.
        m_avatar->setColours(theme::messageRed, theme::onColour);
        // An owner is still identified by the id, whose first letter goes into the avatar: "kim"
        // gives "K". A member gets "!" and the empty picture argument.
        m_avatar->setPerson(m_role == Role::Owner ? m_userId.left(1).toUpper() : QStringLiteral("!"), {});
        if (m_role == Role::Owner) {
            m_name->setText(m_userId);
            m_detail->clear();
        } else {
            printWarning(QStringLiteral("❌ 멤버 프로필 로드 오류 (") + m_userId + QStringLiteral("): ") +
                         profile.errorText());
            m_name->setText(QStringLiteral("알 수 없는 사용자"));
            m_name->setStyleSheet(
                QStringLiteral("color: %1; font-weight: bold;").arg(theme::messageRed.name()));
            m_detail->setText(space_file_presentation::shortUserId(m_userId));
        }
        return;
    }
    const UserProfileModel &user = profile.value();
    m_avatar->setColours(theme::avatarFill, theme::avatarInk);
    // The "U" stands in for an empty user name in the avatar only; the name label then stays
    // empty.
    m_avatar->setPerson(user.userName.isEmpty() ? QStringLiteral("U") : user.userName.left(1).toUpper(),
                        SpaceAvatar::pictureUrlOf(user));
    // Measured with the label's own font, so that text wider than 220 pixels ends in an ellipsis
    // instead of widening the row.
    const QFontMetrics metrics(m_name->font());
    m_name->setText(metrics.elidedText(user.userName, Qt::ElideRight, 220));
    m_detail->setText(QFontMetrics(m_detail->font()).elidedText(user.email, Qt::ElideRight, 220));
}

} // namespace hl

#include "moc_space_person_row.cpp"
