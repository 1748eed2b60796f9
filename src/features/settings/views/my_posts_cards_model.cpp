/*
 * Turns posts, comments and merge requests into one common card row and serves those rows to a
 * view by role. The three factories fill the fields their source has and leave the others empty,
 * so a view needs no knowledge of the source types. The model adds the mapping from role to field
 * and names the id as a row's key.
 */
#include "features/settings/views/my_posts_cards_model.h"

#include "features/board/models/board_model.h"
#include "features/board/models/comment_model.h"
#include "features/notes/models/merge_request_model.h"

#include <QJsonArray>
#include <QJsonObject>

namespace hl {

namespace {

// The first text of the post that is more than blanks, as written: images and empty lines before it
// are passed over.
QString previewText(const QJsonArray &content)
{
    for (const QJsonValue &op : content) {
        const QJsonValue insert = op.toObject().value(QStringLiteral("insert"));
        if (insert.isString() && !insert.toString().trimmed().isEmpty())
            return insert.toString();
    }
    return {};
}

} // namespace

MyPostsCardRow MyPostsCardRow::ofPost(const BoardModel &post)
{
    // An id that is not set becomes an empty string, for the card's key and its target alike.
    const QString id = post.id.value_or(QString());
    return {.id = id,
            .title = post.title,
            .text = previewText(post.content),
            .status = {},
            .target = id,
            .anonymous = post.isAnonymous,
            .alias = post.isAnonymous ? post.anonymousName : std::nullopt};
}

MyPostsCardRow MyPostsCardRow::ofComment(const CommentModel &comment)
{
    // A comment has no title, and its target is the post it belongs to: a comment c1 on post b7
    // gives id c1 and target b7.
    return {.id = comment.id.value_or(QString()),
            .title = {},
            .text = comment.content,
            .status = {},
            .target = comment.boardId,
            .anonymous = comment.isAnonymous,
            .alias = comment.isAnonymous ? comment.anonymousName : std::nullopt};
}

MyPostsCardRow MyPostsCardRow::ofRequest(const MergeRequestModel &request)
{
    return {.id = request.id,
            .title = request.title,
            .text = request.description,
            .status = request.status,
            .target = request.id,
            .anonymous = false,
            .alias = std::nullopt};
}

MyPostsCardsModel::MyPostsCardsModel(QObject *parent) : RowListModel(parent)
{
}

QVariant MyPostsCardsModel::data(const QModelIndex &index, int role) const
{
    // The bounds check comes before rowAt, so an index past the last row yields an invalid value
    // instead of a lookup.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const MyPostsCardRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case TextRole:
        return row.text;
    case StatusRole:
        return row.status;
    case TargetRole:
        return row.target;
    case AnonymousRole:
        return row.anonymous;
    case AliasRole:
        return row.alias ? QVariant(*row.alias) : QVariant();
    default:
        return {};
    }
}

QString MyPostsCardsModel::keyOf(const MyPostsCardRow &row) const
{
    return row.id;
}

} // namespace hl

#include "moc_my_posts_cards_model.cpp"
