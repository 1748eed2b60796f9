#pragma once

#include "ui/richtext/embed_builder.h"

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

    static constexpr qreal kHandleSize = 20;

private:
    void paintFailure(QPainter &painter, const QRectF &box) const;

    ImageLook m_look;
};

} // namespace hl::richtext
