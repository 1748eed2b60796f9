#pragma once

#include "ui/row_delegate.h"

#include <QImage>

#include <memory>

namespace hl::richtext {
class ImageStore;
}

namespace hl {

// Paints one merge request of the list as a card: who asked ("Requester", the picture, name and
// e-mail; a spinner while the profile loads, "Error loading user" when it cannot), the title with one
// line of description, and the status in capitals on its colour.
class MergeRequestDelegate : public RowDelegate
{
    Q_OBJECT
public:
    static constexpr int cardHeight = 70;

    explicit MergeRequestDelegate(std::shared_ptr<richtext::ImageStore> images, QObject *parent = nullptr);

    // The requester's picture as the card draws it: null while the grey person stands in.
    QImage requesterPicture(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintRequester(QPainter &painter, const QRect &block, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const;

    std::shared_ptr<richtext::ImageStore> m_images;
};

} // namespace hl
