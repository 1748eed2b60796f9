#include "features/accounts/views/profile_avatar.h"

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
    m_pick->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_pick->setGeometry(width() - pickButtonRight - pickButtonSide,
                        height() - pickButtonBottom - pickButtonSide, pickButtonSide, pickButtonSide);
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
    painter.drawImage(QPoint((width() - cover.width()) / 2, (height() - cover.height()) / 2), cover);
}

} // namespace hl
