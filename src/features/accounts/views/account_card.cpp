#include "features/accounts/views/account_card.h"

#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPixmapCache>
#include <QVBoxLayout>
#include <qdrawutil.h>

namespace hl {

namespace {

constexpr qreal cornerRadius = 16;
// The shadow: offset down, darkest at the card's edge and fading out over its spread.
constexpr qreal shadowOffset = 4;
constexpr int shadowSpread = 12;
constexpr int shadowAlpha = 40;

} // namespace

AccountCard::AccountCard(QWidget *parent) : QWidget(parent), m_card(new QFrame(this))
{
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, theme::lightGrey);
    setPalette(page);

    m_card->setObjectName(QStringLiteral("accountCard"));
    m_card->setStyleSheet(
        theme::styleSheet(QStringLiteral("QFrame#accountCard { background: %1; border-radius: 16px; }"),
                          {theme::pageBackground}));
    m_card->setMinimumSize(minimumCardWidth, minimumCardHeight);
    m_card->setMaximumSize(maximumCardWidth, maximumCardHeight);
    m_card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_content = new QVBoxLayout(m_card);
    m_content->setContentsMargins(40, 32, 40, 32);
    m_content->setSpacing(12);
    m_content->setAlignment(Qt::AlignHCenter);

    auto *centre = new QGridLayout(this);
    centre->addWidget(m_card, 0, 0, Qt::AlignCenter);
}

// The card's soft shadow, painted on the page rather than as a graphics effect on the card: an effect
// draws the card with everything on it into a picture and blurs it at every repaint (each keystroke
// in a field), which held back the first frame of the sign-in page. The shadow of a small card is
// drawn once and stretched to this one's size along its straight sides.
void AccountCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect shadow = m_card->geometry().translated(0, shadowOffset);
    const int border = int(cornerRadius) + shadowSpread;
    const QMargins margins(border, border, border, border);
    qDrawBorderPixmap(&painter,
                      shadow.marginsAdded(QMargins(shadowSpread, shadowSpread, shadowSpread, shadowSpread)),
                      margins, shadowPixmap(devicePixelRatioF()));
}

QPixmap AccountCard::shadowPixmap(qreal pixelRatio)
{
    const QString key = QStringLiteral("hl-account-card-shadow-%1").arg(pixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    const int border = int(cornerRadius) + shadowSpread;
    // Two rounded corners and a pixel of straight side between them, each way.
    const QSize size(2 * border + 1, 2 * border + 1);
    QPixmap pixmap(size * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(QPointF(0, 0), QSizeF(size))
                            .adjusted(shadowSpread, shadowSpread, -shadowSpread, -shadowSpread);
    // Darkest under the card's edge, fading out over the spread.
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::shadowShade(shadowAlpha));
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
    painter.setBrush(Qt::NoBrush);
    for (int step = 1; step <= shadowSpread; ++step) {
        const qreal fade = 1.0 - qreal(step) / (shadowSpread + 1);
        painter.setPen(QPen(theme::shadowShade(qRound(shadowAlpha * fade * fade)), 1));
        const qreal grow = step - 0.5;
        painter.drawRoundedRect(card.adjusted(-grow, -grow, grow, grow), cornerRadius + grow,
                                cornerRadius + grow);
    }
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace hl

#include "moc_account_card.cpp"
