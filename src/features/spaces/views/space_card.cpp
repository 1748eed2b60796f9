/*
 * Shows one space as a fixed-size widget whose children are built once and then refilled. setSpace
 * keeps a copy of what it last showed, so an identical call shrinks to a selection update through
 * showSelected. The selection lives in m_selected, which feeds both the check box and the border
 * drawn in paintEvent; hover and ownership meet in renderHover to decide on the delete button. A
 * tap changes no state here: it leaves as a signal, and the selection moves when showSelected or
 * setSpace is called.
 */
#include "features/spaces/views/space_card.h"

#include "features/spaces/views/space_owner_badge.h"
#include "ui/theme_colors.h"

#include <QCheckBox>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int visibilityIconSize = 18;

// Compares the whole label; other text gives a null string, which visibilityIcon turns into a null
// pixmap and setSpace into a hidden icon label.
QString visibilityGlyph(const QString &label)
{
    if (label == u"멤버만")
        return QStringLiteral("👥");
    if (label == u"비공개")
        return QStringLiteral("🔒");
    if (label == u"공개")
        return QStringLiteral("🔗");
    return {};
}

// The glyph drawn once per label: colour glyphs are decoded again each time text holding them is
// laid out, which a search step would do for every card.
QPixmap visibilityIcon(const QString &label, qreal pixelRatio)
{
    static QHash<QString, QPixmap> drawn;
    const QString key = label + QLatin1Char('@') + QString::number(pixelRatio);
    if (const auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    const QString glyph = visibilityGlyph(label);
    if (glyph.isEmpty())
        return {};
    // At a ratio of 2 this is 36 x 36 device pixels; setting the ratio before the painter opens
    // lets the drawing below keep to 18 x 18 logical units.
    QPixmap picture(QSize(visibilityIconSize, visibilityIconSize) * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, visibilityIconSize, visibilityIconSize), Qt::AlignCenter, glyph);
    // Painting ends before the pixmap is copied into the hash, so the cached copy and the returned
    // one are both the finished picture.
    painter.end();
    drawn.insert(key, picture);
    return picture;
}

} // namespace

SpaceCard::SpaceCard(ProviderContainer &providers, QWidget *parent)
    : QWidget(parent)
    , m_check(new QCheckBox(this))
    , m_visibility(new QLabel(this))
    , m_title(new QLabel(this))
    , m_delete(new QToolButton(this))
    , m_description(new QLabel(this))
    , m_ownerBadge(new SpaceOwnerBadge(providers, this))
    , m_failure(new QLabel(this))
    , m_details(new QPushButton(QStringLiteral("상세보기"), this))
{
    setObjectName(QStringLiteral("spaceCard"));
    setFixedSize(cardWidth, cardHeight);
    setCursor(Qt::PointingHandCursor);
    m_check->setObjectName(QStringLiteral("spaceCheck"));
    m_title->setObjectName(QStringLiteral("spaceTitle"));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(14);
    m_title->setFont(titleFont);
    m_title->setMinimumWidth(0);
    // An ignored width hint keeps a long title from claiming the buttons' space; the stretch of 1
    // in the top row gives it what is left.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_delete->setObjectName(QStringLiteral("spaceDelete"));
    m_delete->setText(QStringLiteral("✕"));
    m_delete->setToolTip(QStringLiteral("공간 삭제"));
    m_delete->setAutoRaise(true);
    m_delete->hide();
    m_description->setObjectName(QStringLiteral("spaceDescription"));
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont descriptionFont = m_description->font();
    descriptionFont.setPixelSize(12);
    m_description->setFont(descriptionFont);
    QPalette grey = m_description->palette();
    grey.setColor(QPalette::WindowText, QColor(0x61, 0x61, 0x61));
    m_description->setPalette(grey);
    // Neither hint counts: the width comes from the column and the height from setFixedHeight in
    // setSpace.
    m_description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_failure->setObjectName(QStringLiteral("spaceFailure"));
    QFont failureFont = m_failure->font();
    failureFont.setBold(true);
    failureFont.setPixelSize(12);
    m_failure->setFont(failureFont);
    QPalette red = m_failure->palette();
    red.setColor(QPalette::WindowText, theme::messageRed);
    m_failure->setPalette(red);
    m_failure->hide();
    m_details->setObjectName(QStringLiteral("spaceDetails"));
    m_details->setFlat(true);
    QPalette blue = m_details->palette();
    blue.setColor(QPalette::ButtonText, QColor(0x19, 0x76, 0xD2));
    m_details->setPalette(blue);

    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(m_check);
    top->addWidget(m_visibility);
    top->addWidget(m_title, 1);
    top->addWidget(m_delete);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_ownerBadge, 1);
    bottom->addWidget(m_failure);
    bottom->addWidget(m_details);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 8);
    column->addLayout(top);
    column->addWidget(m_description);
    // The description keeps its three lines under the title; what is left goes above the owner row.
    column->addStretch(1);
    column->addLayout(bottom);

    // toggled fires for setChecked too, which is why showSelected blocks signals while it sets the
    // box.
    connect(m_check, &QCheckBox::toggled, this, &SpaceCard::checkChanged);
    connect(m_delete, &QToolButton::clicked, this, &SpaceCard::deleteRequested);
    connect(m_details, &QPushButton::clicked, this, &SpaceCard::detailsRequested);
}

void SpaceCard::setSpace(const SpaceDisplayMap &space, bool selected, bool owner)
{
    // A search lays the same cards out again: only the selection may have changed.
    if (m_shownSpace && *m_shownSpace == space && owner == m_owner) {
        showSelected(selected);
        return;
    }
    // Kept for the comparison on the next call. Ownership is compared beside it because it arrives
    // separately and can change while the space stays the same.
    m_shownSpace = space;
    m_spaceId = space.id;
    m_owner = owner;
    showSelected(selected);
    const QPixmap icon = visibilityIcon(space.visibility, devicePixelRatioF());
    m_visibility->setPixmap(icon);
    m_visibility->setToolTip(space.visibility);
    // A hidden label takes no room in the row, so the title moves left when there is no icon.
    m_visibility->setVisible(!icon.isNull());
    // The cut is at a fixed 250 - 110 = 140 pixels, so it does not depend on whether the layout
    // has run yet; the tooltip carries the full title.
    m_title->setText(m_title->fontMetrics().elidedText(space.title, Qt::ElideRight, cardWidth - 110));
    m_title->setToolTip(space.title);
    // Three lines at most: a fixed height, with the last line cut.
    const QFontMetrics metrics = m_description->fontMetrics();
    m_description->setFixedHeight(metrics.lineSpacing() * 3);
    m_description->setText(space.description);
    m_ownerBadge->setOwner(space.ownerId);
    m_failure->setText(space.failure);
    m_failure->setVisible(!space.failure.isEmpty());
    // Ownership may have changed while the pointer rests on the card, with no enter or leave event
    // to follow.
    renderHover();
}

void SpaceCard::showSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    {
        // Without the blocker a selection set from code would come back as checkChanged, as if the
        // user had clicked the box.
        const QSignalBlocker quiet(m_check);
        m_check->setChecked(selected);
    }
    update();
}

void SpaceCard::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    // Painted here rather than by a style sheet: a picker holds a thousand cards.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal border = m_selected ? 2 : 1;
    painter.setPen(QPen(m_selected ? QColor(0x64, 0xB5, 0xF6) : QColor(0xE0, 0xE0, 0xE0), border));
    painter.setBrush(Qt::white);
    // A pen is centred on its outline, so the rectangle shrinks by half the border on each side:
    // 0.5 for the thin one, 1 for the selected one, giving 248 x 158. Otherwise the outer half of
    // the stroke would be clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), 10,
                            10);
}

void SpaceCard::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    renderHover();
}

void SpaceCard::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    renderHover();
}

void SpaceCard::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Releasing outside the card cancels the tap. Clicks that the check box or a button accepts do
    // not reach this handler, so they do not count as taps.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void SpaceCard::renderHover()
{
    m_delete->setVisible(m_hovered && m_owner);
}

} // namespace hl
