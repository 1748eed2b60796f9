#pragma once

#include "features/board/models/board_model.h"

#include <QList>
#include <QString>

namespace hl {

// Which posts each tab of the board shows. The home tab joins the galleries in the order stock, real
// estate, 허언증, free (each newest first); a gallery tab shows its own posts; the popular tab shows
// every post, most liked first, and is never searched. A query keeps the posts whose title or body
// text holds it (letter case aside); a query that matches nothing shows nothing.
class BoardListing
{
public:
    static constexpr int homeTab = 0;
    static constexpr int popularTab = 1;

    // `posts` newest first, `popular` most liked first. The answer points into those lists, so a
    // board of thousands is sorted into tabs without copying a post.
    static QList<const BoardModel *> forTab(int tab, const QList<BoardModel> &posts,
                                            const QList<BoardModel> &popular, const QString &query);
    // Whether the title, or a text of the body (not an image or other embed), holds the query.
    static bool matches(const BoardModel &post, const QString &query);
};

} // namespace hl
