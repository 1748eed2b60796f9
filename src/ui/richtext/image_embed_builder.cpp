/*
 * Sizes and draws images, with the look deciding how loading, failure and resizing appear. The
 * size comes from a running drag first, then either from the image's attributes or from the sizes
 * this builder remembers, depending on the look. Painting asks the image store for the picture's
 * current state, draws that state, and puts the resize frame on top. The drag methods limit the
 * size and record it when the drag ends.
 */
#include "ui/richtext/image_embed_builder.h"

#include "document/embed_keys.h"
#include "document/image_size.h"
#include "ui/richtext/embed_icons.h"
#include "ui/richtext/image_store.h"
#include "ui/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace hl::richtext {

namespace {

} // namespace

ImageEmbedBuilder::ImageEmbedBuilder(ImageLook look) : m_look(look)
{
}

QString ImageEmbedBuilder::key() const
{
    return document::kImageKey;
}

QSizeF ImageEmbedBuilder::size(const EmbedView &view) const
{
    // A running drag wins, so the layout follows the pointer before anything is written to the
    // document.
    if (view.dragSize)
        return *view.dragSize;
    // Sizes are remembered by the embed's text, so two images with the same text share one. An
    // image not resized yet gets the size that empty attributes lead to.
    if (!m_look.opensAtStoredSize)
        return m_resizedHere.value(view.embed.text(), document::imageDisplaySize({}));
    return document::imageDisplaySize(view.attributes);
}

QSizeF ImageEmbedBuilder::dragSize(const QSizeF &wanted) const
{
    // The minimum is applied before the cap, so the cap wins if the two conflict.
    const QSizeF atLeast = EmbedBuilder::dragSize(wanted);
    return {std::min(atLeast.width(), m_look.largestDrag.width()),
            std::min(atLeast.height(), m_look.largestDrag.height())};
}

void ImageEmbedBuilder::resized(const EmbedView &view, const QSizeF &size) const
{
    // Needed only where size() ignores the attributes; in the other looks the size is read from
    // them.
    if (!m_look.opensAtStoredSize)
        m_resizedHere.insert(view.embed.text(), size);
}

QString ImageEmbedBuilder::toPlainText(const document::Embed &) const
{
    return QStringLiteral("[이미지]");
}

QRectF ImageEmbedBuilder::resizeHandle(const QRectF &box, const EmbedView &) const
{
    if (!m_look.resizable)
        return {};
    // A square inside the box at its bottom right corner. paint() draws the handle in this same
    // rectangle, so what is seen and what can be dragged stay together.
    return {box.right() - kHandleSize, box.bottom() - kHandleSize, kHandleSize, kHandleSize};
}

void ImageEmbedBuilder::paint(QPainter &painter, const QRectF &box, const EmbedView &view) const
{
    // Without an image store the picture counts as not allowed and is drawn like a failed one.
    const ImageStore::Picture picture = view.images ? view.images->picture(view.embed.text())
                                                    : ImageStore::Picture{ImageStore::Status::NotAllowed, {}};
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (picture.status) {
    case ImageStore::Status::Ready: {
        QSizeF fitted = picture.image.size().toSizeF();
        // The picture is fitted whole and centred: 1000 by 500 in a box of 300 by 200 is drawn at
        // 300 by 150, with 25 free above and below.
        fitted.scale(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.drawImage(target, picture.image);
        break;
    }
    case ImageStore::Status::Loading:
        // With any other loading look the box stays empty until the picture arrives.
        if (m_look.loading == ImageLook::Loading::DarkBoxWithSpinner) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme::darkSurface);
            painter.drawRoundedRect(box, 8, 8);
            paintSpinner(painter, QRectF(box.center() - QPointF(16, 16), QSizeF(32, 32)), theme::textOnDark);
        }
        break;
    case ImageStore::Status::Failed:
    case ImageStore::Status::NotAllowed:
        paintFailure(painter, box);
        break;
    }

    // Drawn over whatever state the picture is in. Checking `resizing` as well keeps the frame
    // visible when the pointer leaves the image during a drag.
    if (m_look.resizable && (view.hovered || view.resizing)) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme::accent, 2));
        // Moved in by half the pen's width, so the stroke stays inside the box.
        painter.drawRect(box.adjusted(1, 1, -1, -1));
        const QRectF handle = resizeHandle(box, view);
        QPainterPath corner;
        corner.moveTo(handle.left(), handle.bottom());
        corner.lineTo(handle.left(), handle.top() + 4);
        // Rounds the inner corner with a radius of 4: the arc starts at the left edge, 4 below the
        // top, where the last line ended, and turns clockwise to the top edge.
        corner.arcTo(QRectF(handle.left(), handle.top(), 8, 8), 180, -90);
        corner.lineTo(handle.right(), handle.top());
        corner.lineTo(handle.bottomRight());
        corner.closeSubpath();
        QColor fill = theme::accent;
        fill.setAlphaF(0.8f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(corner);
        // The square of 16 loses 3 on each side, so the grip gets 10 by 10 in the middle of the
        // handle.
        paintDragGrip(painter, QRectF(handle.center() - QPointF(8, 8), QSizeF(16, 16)).adjusted(3, 3, -3, -3),
                      theme::onAccent);
    }
    painter.restore();
}

// Changes the painter's pen, brush and font without saving them, and relies on paint() to restore
// them afterwards.
void ImageEmbedBuilder::paintFailure(QPainter &painter, const QRectF &box) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    switch (m_look.failure) {
    case ImageLook::Failure::DarkBox:
        painter.setBrush(theme::darkSurface);
        painter.drawRoundedRect(box, 8, 8);
        paintBrokenImage(painter, QRectF(box.center() - QPointF(24, 24), QSizeF(48, 48)),
                         theme::strongBorder);
        break;
    case ImageLook::Failure::LightBox:
        painter.setBrush(theme::divider);
        painter.drawRect(box);
        paintBrokenImage(painter, QRectF(box.center() - QPointF(16, 16), QSizeF(32, 32)), theme::mutedMark);
        break;
    case ImageLook::Failure::LightBoxWithText: {
        painter.setBrush(theme::divider);
        painter.drawRect(box);
        // Sits above the middle to make room for the text: it reaches from 26 above the centre to
        // 6 below, and the text starts at 8 below.
        paintBrokenImage(painter, QRectF(box.center() - QPointF(16, 26), QSizeF(32, 32)), theme::mutedMark);
        QFont font = painter.font();
        font.setPixelSize(12);
        painter.setFont(font);
        // The text needs a pen again, since none was set for filling the box.
        painter.setPen(theme::mutedMarkText);
        painter.drawText(QRectF(box.left(), box.center().y() + 8, box.width(), 18), Qt::AlignCenter,
                         QStringLiteral("이미지를 로드할 수 없습니다"));
        break;
    }
    }
}

} // namespace hl::richtext
