/*
 * Lays cards out in a fixed number of columns that follow the viewport's width: a resize leads to
 * layoutCards, which gives the delegate the card size and the view the larger cell size.
 */
#include "features/settings/views/my_posts_grid.h"

#include "features/settings/views/my_posts_cards_model.h"

namespace hl {

namespace {

constexpr int columns = 3;
constexpr int gap = 10;

} // namespace

MyPostsGrid::MyPostsGrid(MyPostsCardDelegate::Kind kind, QWidget *parent)
    : RowView(parent), m_cards(new MyPostsCardsModel(this)), m_delegate(new MyPostsCardDelegate(kind, this))
{
    setItemDelegate(m_delegate);
    setModel(m_cards);
    showAsCardGrid();
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Half a gap around each cell makes a full gap between cards and around the grid.
    setViewportMargins(gap / 2, gap / 2, gap / 2, gap / 2);
    layoutCards();
}

void MyPostsGrid::resizeEvent(QResizeEvent *event)
{
    RowView::resizeEvent(event);
    layoutCards();
}

void MyPostsGrid::layoutCards()
{
    // With a viewport 930 wide, (930 - 30) / 3 gives cards of 300 in cells of 310, and three cells
    // take up the 930.
    const int width = qMax(columns, (viewport()->width() - columns * gap) / columns);
    const QSize tile(width, qMax(1, width / m_delegate->widthPerHeight()));
    // Sizes that did not change are not set again, which spares the view a new layout.
    if (tile == m_delegate->tileSize() && gridSize() == tile + QSize(gap, gap))
        return;
    m_delegate->setTileSize(tile);
    setGridSize(tile + QSize(gap, gap));
}

} // namespace hl

#include "moc_my_posts_grid.cpp"
