#pragma once

#include "ui/row_delegate.h"

#include <QSize>
#include <QString>

namespace hl {

// Paints one card of the my-posts page on a light grey card, everything sized from the card's width:
// a post (title, two lines of its text, "자세히 보기"), a comment (one line, "게시글 보기") or a merge
// request (title with its status badge, two lines of description, "자세히 보기"). Cards are as large
// as the page gives them (setTileSize).
class MyPostsCardDelegate : public RowDelegate
{
    Q_OBJECT
public:
    enum class Kind { Post, Comment, Request };
    enum Part { OpenButton = 1 };

    explicit MyPostsCardDelegate(Kind kind, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    // How many times wider than tall a card is.
    int widthPerHeight() const { return m_kind == Kind::Comment ? 5 : 3; }
    QString buttonText() const;
    void setTileSize(const QSize &size) { m_tile = size; }
    QSize tileSize() const { return m_tile; }

    // The colour of a merge request's status badge: blue open, green merged, red anything else.
    static QColor statusColour(const QString &status);
    // Where the button of the card `card` sits.
    QRect buttonRect(const QRect &card) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    int partAt(const QStyleOptionViewItem &option, const QModelIndex &index,
               const QPoint &point) const override;

private:
    Kind m_kind;
    QSize m_tile{300, 100};
};

} // namespace hl
