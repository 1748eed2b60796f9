#pragma once

#include "ui/row_delegate.h"

#include <QCache>
#include <QImage>
#include <QPixmap>
#include <QSize>

#include <memory>

namespace hl::richtext {
class ImageStore;
}

namespace hl {

// Paints one post card of the board's grid at the tile size the grid gives it: the author's avatar,
// the gallery and time, the author, the title, the first text of the body, and a row with the like
// button and count, the comment count and a share label. The author's own card shows a delete button
// while the pointer is over it.
class BoardCardDelegate : public RowDelegate
{
    Q_OBJECT
public:
    enum Part { LikeButton = 1, DeleteButton };

    explicit BoardCardDelegate(std::shared_ptr<richtext::ImageStore> images, QObject *parent = nullptr);

    // Every card is this big; the grid sets it when its width changes.
    void setTileSize(const QSize &size) { m_tile = size; }
    QSize tileSize() const { return m_tile; }

    // Whether the card drawn with `option` shows its delete button.
    static bool showsDelete(const QStyleOptionViewItem &option, const QModelIndex &index);
    // Where a part of the card sits in the tile `tile`.
    static QRect partRect(Part part, const QRect &tile);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    int partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
               const QPoint &point) const override;

private:
    QImage avatarPicture(const QModelIndex &index) const;
    void paintCard(QPainter &card, const QRect &tile, const QFont &base, const QModelIndex &index) const;
    void paintAvatar(QPainter &painter, const QRectF &circle, const QModelIndex &index) const;
    void paintBottomRow(QPainter &painter, const QRect &row, const QFont &base,
                        const QModelIndex &index) const;

    std::shared_ptr<richtext::ImageStore> m_images;
    QSize m_tile{350, 212};
    // Cards drawn once and shown again while nothing they show changes: scrolling only copies them.
    mutable QCache<QString, QPixmap> m_cards{240};
};

} // namespace hl
