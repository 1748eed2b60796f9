#pragma once

#include "ui/row_delegate.h"

#include <QImage>

#include <memory>

namespace hl::richtext {
class ImageStore;
}

namespace hl {

// Paints one card of the space picker, 250 x 160: a check box, the visibility icon, the title, the
// description (three lines at most), the owner (a spinner until the profile is loaded) and
// "상세보기"; on the user's own cards a delete button while the pointer is over the card. The
// creation card's place is left to its widget.
class SpaceCardDelegate : public RowDelegate
{
    Q_OBJECT
public:
    static constexpr int cardWidth = 250;
    static constexpr int cardHeight = 160;
    static constexpr int creationWidth = 180;

    enum Part { CheckBox = 1, DeleteButton, DetailsButton };

    explicit SpaceCardDelegate(std::shared_ptr<richtext::ImageStore> images, QObject *parent = nullptr);

    // Whether the card drawn with `option` shows its delete button.
    static bool showsDelete(const QStyleOptionViewItem &option, const QModelIndex &index);
    // Where a part of the card `card` sits.
    static QRect partRect(Part part, const QRect &card);
    // The owner's picture as the card draws it: null while the letter stands in.
    QImage ownerPicture(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    int partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
               const QPoint &point) const override;

private:
    void paintTop(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintOwner(QPainter &painter, const QRect &card, const QModelIndex &index) const;

    std::shared_ptr<richtext::ImageStore> m_images;
};

} // namespace hl
