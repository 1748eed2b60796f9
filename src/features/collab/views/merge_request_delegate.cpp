#include "features/collab/views/merge_request_delegate.h"

#include "features/accounts/views/person_avatar.h"
#include "features/collab/views/merge_request_list_model.h"
#include "ui/richtext/image_store.h"
#include "ui/theme_colors.h"

#include <QPainter>

namespace hl {

namespace {

constexpr int requestHorizontalMargin = 12;
constexpr int requestVerticalMargin = 10;
constexpr int requestGap = 12;
constexpr int requesterWidth = 200;
constexpr int requesterAvatarSize = 32;
constexpr int requesterSpinnerSize = 16;
constexpr int requestTextWidth = 420;

QColor statusChipColour(const QString &status)
{
    if (status == QLatin1String("open"))
        return theme::accent;
    if (status == QLatin1String("merged"))
        return theme::messageGreen;
    return theme::danger;
}

// Sizes are in pixels, since the layout around the text is in fixed pixels too. The family and
// other traits come from the view's font.
QFont requestFont(const QFont &base, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The font given here has to be the one the painter then uses, or the text is cut for the wrong
// width.
QString firstLineOf(const QString &text, const QFont &font, int width)
{
    return QFontMetrics(font).elidedText(text.section(u'\n', 0, 0), Qt::ElideRight, width);
}

} // namespace

MergeRequestDelegate::MergeRequestDelegate(std::shared_ptr<richtext::ImageStore> images, QObject *parent)
    : RowDelegate(parent), m_images(std::move(images))
{
}

// The result is null when the row has no picture address, when there is no store, and for a store
// status other than Ready, so a failed download looks the same as one still running.
QImage MergeRequestDelegate::requesterPicture(const QModelIndex &index) const
{
    const QString source = index.data(MergeRequestListModel::RequesterPictureRole).toString();
    if (source.isEmpty() || !m_images)
        return {};
    // Asking starts the download; the view draws again when it ends.
    const richtext::ImageStore::Picture picture = m_images->picture(source);
    return picture.status == richtext::ImageStore::Status::Ready ? picture.image : QImage();
}

void MergeRequestDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const QRect card = option.rect;
    // The view uses the same painter for other rows, so the pens, brushes and fonts set below are
    // undone by restore() at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(theme::divider, 1));
    painter->setBrush(theme::cardBackground);
    // A one-pixel pen is centred on its path. Moving the path in by half a pixel makes the stroke
    // cover whole pixels: on a card 100 wide it runs at 0.5 and 99.5 and fills the first and last
    // columns.
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // Drawn after the card's fill, which would otherwise cover the hover colour.
    paintRowBackground(painter, option, false, {}, theme::rowHover, 8);

    const QRect inside = card.adjusted(requestHorizontalMargin, requestVerticalMargin,
                                       -requestHorizontalMargin, -requestVerticalMargin);
    paintRequester(*painter, QRect(inside.left(), inside.top(), requesterWidth, inside.height()), option,
                   index);
    // For a card starting at 0, the inside starts at 12, the divider stands at 12 + 200 + 12 =
    // 224, and the texts begin at 224 + 1 + 12 = 237.
    const int divider = inside.left() + requesterWidth + requestGap;
    painter->setPen(theme::divider);
    painter->drawLine(QPointF(divider + 0.5, inside.top()), QPointF(divider + 0.5, inside.bottom()));

    const QString status = index.data(MergeRequestListModel::StatusRole).toString();
    const QFont chipFont = requestFont(option.font, 11);
    const QString chipText = status.toUpper();
    const QFontMetrics chipMetrics(chipFont);
    // The padding is 10 pixels on each side and 2 above and below, so a text of 40 by 14 gives a
    // chip of 60 by 18.
    const QSize chipSize(chipMetrics.horizontalAdvance(chipText) + 20, chipMetrics.height() + 4);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1: with a right edge of
    // 787 and a width of 60 the chip covers 728 to 787.
    const QRect chip(
        QPoint(inside.right() - chipSize.width() + 1, inside.center().y() - chipSize.height() / 2), chipSize);
    painter->setPen(Qt::NoPen);
    painter->setBrush(statusChipColour(status));
    painter->drawRoundedRect(chip, 10, 10);
    painter->setFont(chipFont);
    painter->setPen(theme::onColour);
    painter->drawText(chip, Qt::AlignCenter, chipText);

    const int left = divider + 1 + requestGap;
    // The chip must be measured first because it limits the text. On a card 800 wide with a chip
    // of 60, 728 - 12 - 237 = 479 pixels are free and the cap of 420 applies; on a card 700 wide
    // only 379 are free, and that is the width used.
    const int width = std::min(requestTextWidth, chip.left() - requestGap - left);
    const QFont titleFont = requestFont(option.font, 15, QFont::DemiBold);
    const QFont descriptionFont = option.font;
    const int titleHeight = QFontMetrics(titleFont).height();
    const int descriptionHeight = QFontMetrics(descriptionFont).height();
    // The two lines are centred as one block: heights of 18 and 16 start 17 pixels above the
    // middle.
    const int top = inside.center().y() - (titleHeight + descriptionHeight) / 2;
    painter->setFont(titleFont);
    painter->setPen(option.palette.color(QPalette::WindowText));
    painter->drawText(QRect(left, top, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      firstLineOf(index.data().toString(), titleFont, width));
    painter->setFont(descriptionFont);
    painter->setPen(theme::secondaryText);
    painter->drawText(
        QRect(left, top + titleHeight, width, descriptionHeight), Qt::AlignLeft | Qt::AlignVCenter,
        firstLineOf(index.data(MergeRequestListModel::DescriptionRole).toString(), descriptionFont, width));
    painter->restore();
}

void MergeRequestDelegate::paintRequester(QPainter &painter, const QRect &block,
                                          const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFont captionFont = requestFont(option.font, 11);
    const int captionHeight = QFontMetrics(captionFont).height();
    painter.setFont(captionFont);
    painter.setPen(theme::secondaryText);
    painter.drawText(QRect(block.left(), block.top(), block.width(), captionHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Requester"));
    // The card's height of 70 less two margins of 10 leaves 50. The avatar row and the gap take 36
    // of it, so the caption has 14 pixels before the row runs into the lower margin.
    const QRect row(block.left(), block.top() + captionHeight + 4, block.width(), requesterAvatarSize);
    // The model hands the enum over as an int. An empty value converts to 0, which is Loading.
    const auto requester =
        MergeRequestListModel::Requester(index.data(MergeRequestListModel::RequesterRole).toInt());
    if (requester == MergeRequestListModel::Requester::Failed) {
        // The pen still has the secondary colour set for the caption, so the message is drawn in
        // it.
        painter.setFont(option.font);
        painter.drawText(
            row, Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(QStringLiteral("Error loading user"), Qt::ElideRight, row.width()));
        return;
    }
    if (requester == MergeRequestListModel::Requester::Loading) {
        // The circle is 12 pixels across, inset by 2 on each side, which leaves room for the
        // 2-pixel stroke within the 16.
        const QRectF spinner(row.left() + 2, row.center().y() - requesterSpinnerSize / 2.0 + 2,
                             requesterSpinnerSize - 4, requesterSpinnerSize - 4);
        painter.setPen(QPen(theme::faintText, 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock. The
        // arc starts at the top and runs three quarters round, leaving the upper right quarter
        // open.
        painter.drawArc(spinner, 90 * 16, 270 * 16);
        return;
    }
    PersonAvatar::paint(painter, QRectF(row.left(), row.top(), requesterAvatarSize, requesterAvatarSize),
                        requesterPicture(index));
    const int left = row.left() + requesterAvatarSize + 6;
    // The + 1 makes up for the inclusive right edge: a block of 200 from 12 ends at 211, the text
    // starts at 50, and 211 - 50 + 1 = 162, which is 200 less the 38 for avatar and gap.
    const int width = row.right() - left + 1;
    QFont nameFont = option.font;
    nameFont.setWeight(QFont::DemiBold);
    const QFont emailFont = requestFont(option.font, 11);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int emailHeight = QFontMetrics(emailFont).height();
    const int top = row.center().y() - (nameHeight + emailHeight) / 2;
    painter.setFont(nameFont);
    painter.setPen(option.palette.color(QPalette::WindowText));
    painter.drawText(
        QRect(left, top, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(nameFont).elidedText(index.data(MergeRequestListModel::RequesterNameRole).toString(),
                                          Qt::ElideRight, width));
    painter.setFont(emailFont);
    painter.setPen(theme::secondaryText);
    painter.drawText(
        QRect(left, top + nameHeight, width, emailHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(emailFont).elidedText(index.data(MergeRequestListModel::RequesterEmailRole).toString(),
                                           Qt::ElideRight, width));
}

// The height doesn't depend on the row, which works because paint() cuts the title and the
// description to one line each.
QSize MergeRequestDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(index)
    return {option.rect.width(), cardHeight};
}

} // namespace hl

#include "moc_merge_request_delegate.cpp"
