/*
 * Shows one user's picture in a circle and loads it in the background. setProfile decides whether
 * the address changed, loadPicture fetches the bytes through that user's view model, and
 * paintEvent draws whatever m_picture holds at the time. m_url ties the steps together: it names
 * the address wanted now, and a finished load is kept only if it still matches.
 */
#include "features/accounts/views/author_avatar.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "ui/circle_picture.h"
#include "ui/panel_icon.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"

#include <QPainter>
#include <QPointer>

#include <QCoroTask>

namespace hl {

AuthorAvatar::AuthorAvatar(ProviderContainer &providers, int diameter, QWidget *parent)
    : QWidget(parent), m_providers(providers)
{
    setFixedSize(diameter, diameter);
}

void AuthorAvatar::setProfile(const UserProfileModel &profile)
{
    // The flag decides: an address stored while hasAvatar is false counts as no picture.
    const QString url = profile.hasAvatar ? profile.avatarUrl.value_or(QString()) : QString();
    // Callers may pass the profile again on every refresh; the same address starts no second load.
    if (url == m_url)
        return;
    m_url = url;
    // Dropped at once, so the former user's picture is not shown while the new one loads.
    m_picture = QImage();
    update();
    if (!url.isEmpty())
        loadPicture(profile.id, url);
}

void AuthorAvatar::loadPicture(QString userId, QString url)
{
    const QPointer<AuthorAvatar> self(this);
    // The lambda captures nothing and takes all it needs as parameters: a coroutine keeps its
    // parameters in its own frame, while captures would vanish with the lambda when loadPicture
    // returns.
    auto load = [](QPointer<AuthorAvatar> self, UserViewModel *profile, QString url) -> QCoro::Task<void> {
        const QByteArray bytes = co_await profile->loadAvatar(QUrl(url));
        // During the wait the widget may have been destroyed or given another address; late bytes
        // are then dropped.
        if (!self || self->m_url != url)
            co_return;
        QImage picture;
        // Bytes that do not decode leave m_picture null, so the person mark stays.
        if (picture.loadFromData(bytes))
            self->m_picture = picture;
        self->update();
    };
    spawn(this, load(self, m_providers.notifier(usersProvider(userId)), url),
          QStringLiteral("Error loading avatar: "),
          QStringLiteral("프로필 사진을 불러오지 못했습니다. 연결을 확인해 주세요."));
}

void AuthorAvatar::paint(QPainter &painter, const QRectF &box, const QImage &picture)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!picture.isNull()) {
        paintCirclePicture(painter, box, picture);
        painter.restore();
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::neutralFill);
    painter.drawEllipse(box);
    // Insets leave a square mark sitting a little above the centre: in a 96 pixel box it is 57.6
    // each way, with 14.4 above and 24 below.
    paintPanelIcon(
        painter, PanelIcon::Person,
        box.adjusted(box.width() * 0.2, box.height() * 0.15, -box.width() * 0.2, -box.height() * 0.25),
        theme::faintText);
    painter.restore();
}

void AuthorAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_picture);
}

} // namespace hl

#include "moc_author_avatar.cpp"
