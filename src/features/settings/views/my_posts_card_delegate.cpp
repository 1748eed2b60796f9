/*
 * Draws each card directly with the painter and works out which part of it a point falls on,
 * without any child widgets. paint() takes the texts from the model's roles, and the kind of card
 * decides whether there is a title, how many text lines follow and what the button says.
 * buttonRect() serves both paint() and partAt(), so the drawn button and its clickable area are
 * the same rectangle. The page sets the card size through setTileSize(), and sizeHint() hands it
 * to the view.
 */
#include "features/settings/views/my_posts_card_delegate.h"

#include "features/settings/views/my_posts_cards_model.h"
#include "ui/theme_colors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace hl {

namespace {

const QString anonymousMark = QStringLiteral("익명");

// The floor of 8 pixels keeps text on narrow cards from shrinking away, and setPixelSize() needs a
// positive value: a card 100 wide has a base of 4, which becomes 8.
QFont sizedFont(const QFont &base, qreal pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(qMax(8, qRound(pixels)));
    font.setWeight(weight);
    return font;
}

qreal baseSize(const QRect &card)
{
    return card.width() * 0.04;
}

// Draws `text` in at most `lines` lines within `box`, the last one cut with an ellipsis.
void drawLines(QPainter &painter, const QRectF &box, const QString &text, int lines, qreal lineHeight)
{
    const QFontMetricsF metrics(painter.font());
    // Newlines and runs of spaces become single spaces, so breaks in the source text do not use up
    // the few lines available.
    const QString flat = text.simplified();
    QTextLayout layout(flat, painter.font());
    layout.beginLayout();
    int start = 0;
    qreal y = box.top();
    for (int n = 0; n < lines && start < flat.size(); ++n) {
        QString shown;
        // The last permitted line takes all the remaining text and is elided to the width, so with
        // `lines` at 1 the layout is never asked for a line. With 2, if the first line holds 40
        // characters, the second starts at character 40; if the first holds them all, the loop
        // ends there.
        if (n == lines - 1) {
            shown = metrics.elidedText(flat.mid(start), Qt::ElideRight, box.width());
        } else {
            QTextLine line = layout.createLine();
            line.setLineWidth(box.width());
            shown = flat.mid(start, line.textLength());
            start += line.textLength();
        }
        painter.drawText(QRectF(box.left(), y, box.width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, shown);
        y += metrics.height() * lineHeight;
    }
    layout.endLayout();
}

} // namespace

MyPostsCardDelegate::MyPostsCardDelegate(Kind kind, QObject *parent) : RowDelegate(parent), m_kind(kind)
{
}

QString MyPostsCardDelegate::buttonText() const
{
    return m_kind == Kind::Comment ? QStringLiteral("게시글 보기") : QStringLiteral("자세히 보기");
}

QColor MyPostsCardDelegate::statusColour(const QString &status)
{
    // Any other status falls through to the danger colour, even an empty one, but paint() draws no
    // badge for an empty text.
    QColor colour = status == QStringLiteral("open")     ? theme::blue
                    : status == QStringLiteral("merged") ? theme::success
                                                         : theme::danger;
    colour.setAlphaF(0.9f);
    return colour;
}

QRect MyPostsCardDelegate::buttonRect(const QRect &card) const
{
    const QFont font = sizedFont(QFont(), baseSize(card) * 0.9, QFont::Medium);
    const QFontMetrics metrics(font);
    const int across = qRound(card.width() * 0.02);
    const int down = qRound(card.height() * 0.02);
    const int margin = qRound(card.width() * 0.03);
    const QSize size(metrics.horizontalAdvance(buttonText()) + 2 * across, metrics.height() + 2 * down);
    // QRect::right() and bottom() are the last pixel inside the rectangle, hence the + 1. On a
    // card 300 wide at x = 0, right() is 299 and the margin 9; a button 80 wide starts at 211 and
    // ends at 290, leaving 9 pixels free. The bottom uses the same margin, taken from the width.
    return QRect(card.right() - margin - size.width() + 1, card.bottom() - margin - size.height() + 1,
                 size.width(), size.height());
}

void MyPostsCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const QRect card = option.rect;
    // Paired with restore() at the end, so the pen, brush, font and render hint set here do not
    // carry over to whatever the view paints next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A slight shadow under the card.
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme::divider);
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 1.5, 0.5, 1.5), 4, 4);
    painter->setBrush((option.state & QStyle::State_MouseOver) ? theme::neutralFill : theme::lightGrey);
    // Ends a pixel above the card's rectangle while the shadow reaches below it, which leaves a
    // thin strip of shadow showing.
    painter->drawRoundedRect(QRectF(card).adjusted(0, 0, 0, -1), 4, 4);

    const qreal base = baseSize(card);
    const qreal margin = card.width() * 0.03;
    const QRectF content = QRectF(card).adjusted(margin, margin, -margin, -margin);
    const QRect button = buttonRect(card);
    const QString title = index.data(MyPostsCardsModel::TitleRole).toString();
    const QString text = index.data(MyPostsCardsModel::TextRole).toString();
    qreal top = content.top();

    if (m_kind != Kind::Comment) {
        painter->setFont(sizedFont(option.font, base * 1.2, QFont::Bold));
        const QFontMetricsF titleMetrics(painter->font());
        qreal badgeWidth = 0;
        QString badge = index.data(MyPostsCardsModel::StatusRole).toString();
        QColor badgeColour = statusColour(badge);
        // The anonymous mark replaces the status and its colour, so a card carries at most one
        // badge.
        if (index.data(MyPostsCardsModel::AnonymousRole).toBool()) {
            badge = anonymousMark;
            badgeColour = theme::grey;
        }
        const QFont badgeFont = sizedFont(option.font, base * 0.8, QFont::Medium);
        // 16 is the padding inside the badge, 8 on each side, and the other 8 is the gap after the
        // title. A badge text 30 wide reserves 54: the gap of 8 and a pill of 46.
        if (!badge.isEmpty())
            badgeWidth = QFontMetricsF(badgeFont).horizontalAdvance(badge) + 16 + 8;
        // The badge's room is taken off first, so a long title is cut and the badge stays inside
        // the card. qMax keeps the width from going negative when the badge alone is wider than
        // the content.
        const QString shownTitle =
            titleMetrics.elidedText(title, Qt::ElideRight, qMax<qreal>(0, content.width() - badgeWidth));
        painter->setPen(theme::text);
        // As wide as the shortened title rather than the whole row, because the badge is placed
        // from this box's right edge.
        const QRectF titleBox(content.left(), top, titleMetrics.horizontalAdvance(shownTitle),
                              titleMetrics.height());
        painter->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, shownTitle);
        if (!badge.isEmpty()) {
            const QFontMetricsF badgeMetrics(badgeFont);
            const QRectF pill(titleBox.right() + 8, titleBox.center().y() - badgeMetrics.height() / 2 - 4,
                              badgeWidth - 8, badgeMetrics.height() + 8);
            painter->setPen(Qt::NoPen);
            painter->setBrush(badgeColour);
            painter->drawRoundedRect(pill, 12, 12);
            painter->setFont(badgeFont);
            painter->setPen(theme::onTile);
            painter->drawText(pill, Qt::AlignCenter, badge);
        }
        // Moves the text below the title, by a fixed 8 pixels for a request and by 5% of the
        // card's height for a post. A comment card skips this block, so its line starts at the top
        // margin.
        top += titleMetrics.height() + (m_kind == Kind::Request ? 8 : card.height() * 0.05);
    }

    painter->setFont(sizedFont(option.font, base));
    painter->setPen(m_kind == Kind::Request ? theme::excerptText : theme::text);
    const QRectF textBox(content.left(), top, content.width(), button.top() - top);
    drawLines(*painter, textBox, text, m_kind == Kind::Comment ? 1 : 2, m_kind == Kind::Request ? 1.3 : 1.0);

    painter->setPen(Qt::NoPen);
    painter->setBrush(theme::accentTint);
    painter->drawRoundedRect(QRectF(button), 8, 8);
    painter->setFont(sizedFont(option.font, base * 0.9, QFont::Medium));
    painter->setPen(theme::accentStrong);
    painter->drawText(button, Qt::AlignCenter, buttonText());
    painter->restore();
}

QSize MyPostsCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_tile;
}

// Works from the rectangle in `option` as paint() does, so nothing has to be remembered between
// painting and a click; a point outside the button counts as the whole row.
int MyPostsCardDelegate::partAt(const QStyleOptionViewItem &option, const QModelIndex &,
                                const QPoint &point) const
{
    return buttonRect(option.rect).contains(point) ? OpenButton : wholeRow;
}

} // namespace hl

#include "moc_my_posts_card_delegate.cpp"
