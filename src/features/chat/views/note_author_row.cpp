/*
 * Shows one user as a row that follows the profile: a spinner while it loads, an error text when
 * it failed, else avatar and name with an optional second line. The profile subscription calls
 * render(), which picks the state and keeps the picture's address in m_avatarUrl. renderAvatar()
 * then draws what the image store holds for that address, and the store's change signal calls it
 * again later.
 */
#include "features/chat/views/note_author_row.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "ui/activity_spinner.h"
#include "ui/richtext/image_store.h"
#include "ui/theme_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace hl {

namespace {

// The picture cut to a circle, or a grey circle with a person mark when there is none.
QPixmap roundAvatar(const QImage &picture, int radius)
{
    const int side = radius * 2;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, side, side));
    if (!picture.isNull()) {
        painter.setClipPath(circle);
        // Scaled to cover the square, then centred, so the longer side is cut evenly: for radius
        // 12 a 200x100 picture becomes 48x24 and is drawn from x = (24 - 48) / 2 = -12.
        const QImage filled =
            picture.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawImage(QPointF((side - filled.width()) / 2.0, (side - filled.height()) / 2.0), filled);
        return pixmap;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::neutralFill);
    painter.drawPath(circle);
    painter.setBrush(theme::secondaryText);
    const qreal r = radius;
    painter.drawEllipse(QPointF(r, r * 0.75), r * 0.32, r * 0.32);
    painter.setClipPath(circle);
    // The ellipse reaches down to 2.5 r, past the pixmap's 2 r, so the clip set above must cut it:
    // for r = 12 it spans y 14.4 to 30 in a square of 24.
    painter.drawEllipse(QRectF(r * 0.35, r * 1.2, r * 1.3, r * 1.3));
    return pixmap;
}

} // namespace

NoteAuthorRow::NoteAuthorRow(ProviderContainer &providers, const QString &userId, Look look, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_userId(userId)
    , m_look(std::move(look))
    , m_spinner(new ActivitySpinner(this))
    , m_error(new QLabel(m_look.errorText, this))
    , m_avatar(new QLabel(this))
    , m_name(new QLabel(this))
    , m_subline(new QLabel(m_look.subline, this))
{
    m_avatar->setFixedSize(m_look.avatarRadius * 2, m_look.avatarRadius * 2);
    QFont nameFont = m_name->font();
    nameFont.setPixelSize(m_look.namePixelSize);
    nameFont.setWeight(m_look.boldName ? QFont::DemiBold : QFont::Normal);
    m_name->setFont(nameFont);
    QFont small = m_subline->font();
    small.setPixelSize(12);
    m_subline->setFont(small);
    m_subline->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::secondaryText}));
    m_error->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::secondaryText}));

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_name);
    texts->addWidget(m_subline);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_spinner);
    row->addWidget(m_error);
    row->addWidget(m_avatar);
    row->addLayout(texts, 1);

    const auto images = m_providers.read(richtext::imageStoreProvider);
    connect(images.get(), &richtext::ImageStore::pictureChanged, this, [this](const QString &source) {
        // The signal names the picture that changed; those of other rows are passed over.
        if (source == m_avatarUrl)
            renderAvatar();
    });
    m_profile = m_providers.watch(userProfileProvider(m_userId), [this] { render(); });
    render();
}

QString NoteAuthorRow::shownName() const
{
    // isHidden() tells what render() chose even before the window is on screen, when isVisible()
    // would still be false.
    return m_name->isHidden() ? QString() : m_name->text();
}

QString NoteAuthorRow::shownError() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void NoteAuthorRow::render()
{
    const AsyncValue<UserProfileModel> profile = m_providers.read(userProfileProvider(m_userId));
    // A reload counts as loading even if an old value or error is still held, so exactly one of
    // spinner, error and avatar shows.
    const bool failed = profile.hasError() && !profile.isLoading();
    const bool known = profile.hasValue() && !profile.hasError() && !profile.isLoading();
    m_spinner->setVisible(!known && !failed);
    m_error->setVisible(failed);
    m_avatar->setVisible(known);
    m_name->setVisible(known);
    m_subline->setVisible(known && !m_look.subline.isEmpty());
    // The name and address of an earlier profile stay set here, but hidden.
    if (!known)
        return;
    const UserProfileModel &user = profile.value();
    m_name->setText(user.userName);
    // Must be set before renderAvatar(), which reads it; empty (no avatar, or no address) leads to
    // the person mark.
    m_avatarUrl = user.hasAvatar ? user.avatarUrl.value_or(QString()) : QString();
    renderAvatar();
}

void NoteAuthorRow::renderAvatar()
{
    QImage picture;
    if (!m_avatarUrl.isEmpty()) {
        const richtext::ImageStore::Picture stored =
            m_providers.read(richtext::imageStoreProvider)->picture(m_avatarUrl);
        // Until the picture is ready the image stays null and the person mark stands in.
        if (stored.status == richtext::ImageStore::Status::Ready)
            picture = stored.image;
    }
    m_avatar->setPixmap(roundAvatar(picture, m_look.avatarRadius));
}

} // namespace hl

#include "moc_note_author_row.cpp"
