#pragma once

#include "ui/richtext/embed_builder.h"

#include <QHash>
#include <QSizeF>

namespace hl::richtext {

// What an image embed looks like in one kind of view.
struct ImageLook
{
    enum class Loading {
        // Nothing inside the image's box until it arrives.
        Empty,
        // A dark grey rounded box with a progress ring.
        DarkBoxWithSpinner,
    };
    enum class Failure {
        // A light grey box with a broken-image mark.
        LightBox,
        // A dark grey rounded box with a 48 px broken-image mark.
        DarkBox,
        // A light grey box with the mark over "이미지를 로드할 수 없습니다".
        LightBoxWithText,
    };

    // Hover border and a drag handle that resizes the image (the notes editor only).
    bool resizable = false;
    Loading loading = Loading::Empty;
    Failure failure = Failure::LightBox;
    // The largest size a resize drag reaches.
    QSizeF largestDrag{100000, 100000};
    // Whether the image opens at the "width" and "height" stored with it; otherwise it opens at 300
    // by 200 and keeps only what it is resized to in this view.
    bool opensAtStoredSize = true;
};

// Draws an image embed at its "width" and "height" (300 by 200 by default), the picture fitted
// inside with its proportions kept.
class ImageEmbedBuilder : public EmbedBuilder
{
public:
    explicit ImageEmbedBuilder(ImageLook look);

    QString key() const override;
    QSizeF size(const EmbedView &view) const override;
    void paint(QPainter &painter, const QRectF &box, const EmbedView &view) const override;
    QString toPlainText(const document::Embed &embed) const override;
    QRectF resizeHandle(const QRectF &box, const EmbedView &view) const override;
    QSizeF dragSize(const QSizeF &wanted) const override;
    void resized(const EmbedView &view, const QSizeF &size) const override;

    static constexpr qreal kHandleSize = 20;

private:
    void paintFailure(QPainter &painter, const QRectF &box) const;

    ImageLook m_look;
    // The images resized in this view, by source, when stored sizes are not read.
    mutable QHash<QString, QSizeF> m_resizedHere;
};

} // namespace hl::richtext
