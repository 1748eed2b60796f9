/*
 * Paints the profile picture cropped to a circle and lays a flat pick button over it. The button's
 * click is passed on as pickRequested(); choosing a file is left to whoever listens, who hands the
 * result back through setImage(). Painting depends only on the stored image, and a null one
 * selects the placeholder words.
 */
#include "features/accounts/views/profile_avatar.h"

#include "ui/enter_activates.h"
#include "ui/glyph.h"
#include "ui/theme_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace hl {

namespace {

constexpr int pickButtonSide = 30;
constexpr int pickButtonRight = 10;
constexpr int pickButtonBottom = 15;
// Room round the pick icon for its focus ring.
constexpr int focusMargin = 2;

} // namespace

ProfileAvatar::ProfileAvatar(QWidget *parent) : QWidget(parent), m_pick(new QToolButton(this))
{
    setObjectName(QStringLiteral("profileAvatar"));
    setFixedSize(2 * radius, 2 * radius);
    m_pick->setObjectName(QStringLiteral("pickImageButton"));
    m_pick->setIcon(glyphIcon(Glyph::AddCircle, theme::lightBlue));
    m_pick->setIconSize(QSize(pickButtonSide, pickButtonSide));
    m_pick->setAutoRaise(true);
    m_pick->setCursor(Qt::PointingHandCursor);
    // A ring round the icon while it has the keyboard focus; Enter or Space opens the picker.
    m_pick->setFocusPolicy(Qt::TabFocus);
    // The border is there without focus too, only transparent, so the icon does not move when the
    // ring appears. The corner radius is 30 / 2 + 2 = 17, half the button's side of 34, which
    // makes the ring a circle.
    m_pick->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: 2px solid transparent;"
                       " border-radius: %1px; padding: 0px; }"
                       "QToolButton:focus { border-color: %2; }")
            .arg(pickButtonSide / 2 + focusMargin)
            .arg(theme::focus.name()));
    enterActivates(m_pick);
    const int side = pickButtonSide + 2 * focusMargin;
    // The margins are measured to the icon, not to its ring. In the 160 pixel square the button
    // starts at 160 - 10 - 30 - 2 = 118 across and 113 down, so the icon itself ends 10 from the
    // right edge and 15 from the bottom.
    m_pick->setGeometry(width() - pickButtonRight - pickButtonSide - focusMargin,
                        height() - pickButtonBottom - pickButtonSide - focusMargin, side, side);
    connect(m_pick, &QToolButton::clicked, this, &ProfileAvatar::pickRequested);
}

void ProfileAvatar::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void ProfileAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    painter.fillPath(circle, theme::lightGrey);
    if (m_image.isNull()) {
        painter.setPen(theme::text);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("User Name"));
        return;
    }
    // Fills the circle, cropping what sticks out.
    const QImage cover = m_image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.setClipPath(circle);
    // The offsets are zero or negative and centre the crop: a 320 x 200 picture is scaled to 256 x
    // 160 and drawn from x = -48.
    painter.drawImage(QPoint((width() - cover.width()) / 2, (height() - cover.height()) / 2), cover);
}

} // namespace hl

#include "moc_profile_avatar.cpp"
