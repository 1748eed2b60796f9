#pragma once

#include "features/settings/views/my_posts_card_delegate.h"
#include "ui/row_view.h"

namespace hl {

class MyPostsCardsModel;

// Three cards a row, 10 apart, each as large as a third of the width allows at its kind's proportions.
class MyPostsGrid : public RowView
{
    Q_OBJECT
public:
    explicit MyPostsGrid(MyPostsCardDelegate::Kind kind, QWidget *parent = nullptr);

    MyPostsCardsModel *cards() const { return m_cards; }
    MyPostsCardDelegate *cardDelegate() const { return m_delegate; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCards();

    MyPostsCardsModel *m_cards;
    MyPostsCardDelegate *m_delegate;
};

} // namespace hl
