#pragma once

#include "ui/row_delegate.h"

namespace hl {

namespace richtext {
class ImageStore;
}

// Paints one user of the follow search in a square cell: a round face, the user's picture or else the
// user name (a green dot at its lower right while the user is online), the user name, the address,
// and the button "Follow" or "UnFollow" (a small ring while the follow list loads).
class FollowCardDelegate : public RowDelegate
{
    Q_OBJECT
public:
    static constexpr int cellSize = 190;
    static constexpr int cellGap = 10;

    enum Part { FollowButton = 1 };

    // `images` gives the pictures (none: names only); the view repaints when one arrives.
    explicit FollowCardDelegate(richtext::ImageStore *images, QObject *parent = nullptr);

    static QRect buttonRect(const QRect &cell);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    int partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
               const QPoint &point) const override;

private:
    richtext::ImageStore *m_images;
};

} // namespace hl
