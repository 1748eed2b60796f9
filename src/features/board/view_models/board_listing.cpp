/*
 * Picks the posts of a tab by walking the given lists and collecting pointers to the posts that
 * fit. The order within a gallery is that of the input, and the pointers hold just as long as the
 * caller's lists stay alive and unchanged.
 */
#include "features/board/view_models/board_listing.h"

#include <QJsonObject>
#include <QJsonValue>

namespace hl {

namespace {

// The galleries in the order the home tab joins them, as indexes of `tabs`.
constexpr int homeGalleryOrder[] = {3, 4, 5, 2};

void addGallery(QList<const BoardModel *> &shown, const QList<BoardModel> &posts, const QString &gallery,
                const QString &query)
{
    for (const BoardModel &post : posts) {
        if (post.boardName == gallery && BoardListing::matches(post, query))
            shown.append(&post);
    }
}

} // namespace

QList<const BoardModel *> BoardListing::forTab(int tab, const QList<BoardModel> &posts,
                                               const QList<BoardModel> &popular, const QString &query)
{
    QList<const BoardModel *> shown;
    if (tab == popularTab) {
        shown.reserve(popular.size());
        for (const BoardModel &post : popular)
            shown.append(&post);
    } else if (tab == homeTab) {
        // Room for all posts is enough, because the four galleries are different tabs and a post
        // has one `boardName`.
        shown.reserve(posts.size());
        for (int gallery : homeGalleryOrder)
            addGallery(shown, posts, tabs.at(gallery), query);
    } else if (tab > popularTab && tab < tabs.size()) {
        // A tab number outside the range falls through and gives an empty list.
        addGallery(shown, posts, tabs.at(tab), query);
    }
    return shown;
}

bool BoardListing::matches(const BoardModel &post, const QString &query)
{
    if (query.isEmpty() || post.title.contains(query, Qt::CaseInsensitive))
        return true;
    // Each op is searched by itself; an embed has an object as its `insert` and is passed over.
    for (const QJsonValue &op : post.content) {
        const QJsonValue insert = op.toObject().value(QStringLiteral("insert"));
        if (insert.isString() && insert.toString().contains(query, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace hl
