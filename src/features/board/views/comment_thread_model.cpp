/*
 * Turns comments into finished rows and serves them to the view by role. CommentRow::of works out
 * nearly everything once; only the author's name is looked up on demand through ProfileWatches,
 * and authorChanged() reports the rows to redraw when a profile changes.
 */
#include "features/board/views/comment_thread_model.h"

#include "features/accounts/views/profile_watches.h"
#include "features/board/models/comment_model.h"
#include "features/board/models/comment_thread.h"

namespace hl {

// An anonymous comment loses its creator id here, which makes the later name lookups use the alias
// and request no profile. The post author's mark still compares the real creator, and needs a
// known postAuthorId: two empty optionals would otherwise count as equal. Depth 0 is a comment; 1
// and 3 are both replies.
CommentRow CommentRow::of(const CommentModel &comment, int depth, const std::optional<QString> &postAuthorId,
                          const QSet<QString> &likedIds)
{
    const QString id = comment.id.value_or(QString());
    const ReplyText text = splitReplyText(comment.content);
    return CommentRow{
        .id = id,
        .authorId = comment.isAnonymous ? std::nullopt : comment.creatorId,
        .alias = comment.authorLabel(QString()),
        .isAnonymous = comment.isAnonymous,
        .anonymousName = comment.anonymousName,
        .timeText = comment.createdAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
        .chip = text.chip,
        .text = text.rest,
        .byPostAuthor = postAuthorId && comment.creatorId == postAuthorId,
        .mine = comment.isMine,
        .liked = likedIds.contains(id),
        .isReply = depth > 0,
    };
}

CommentThreadModel::CommentThreadModel(ProviderContainer &providers, QObject *parent)
    : RowListModel(parent), m_authors(new ProfileWatches(providers, this))
{
    connect(m_authors, &ProfileWatches::changed, this, &CommentThreadModel::authorChanged);
}

QVariant CommentThreadModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const CommentRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return row.text;
    case IdRole:
        return row.id;
    case TimeRole:
        return row.timeText;
    case ChipRole:
        return row.chip;
    case ByPostAuthorRole:
        return row.byPostAuthor;
    case MineRole:
        return row.mine;
    case LikedRole:
        return row.liked;
    case ReplyRole:
        return row.isReply;
    case AuthorRole: {
        // The name is given only once the profile is settled; loading or failed, the role stays
        // empty.
        if (!row.authorId)
            return row.alias;
        const AsyncValue<UserProfileModel> author = m_authors->profileOf(*row.authorId);
        if (!author.hasValue() || author.hasError() || author.isLoading())
            return {};
        return author.value().userName;
    }
    default:
        return {};
    }
}

// More lenient than AuthorRole: a name already held is used even while its profile reloads, and
// there is a fallback text, so a reply always gets a name to show.
QString CommentThreadModel::displayName(int row) const
{
    const CommentRow &line = rowAt(row);
    if (!line.authorId)
        return line.alias;
    const AsyncValue<UserProfileModel> author = m_authors->profileOf(*line.authorId);
    return author.hasValue() ? author.value().userName : QStringLiteral("알 수 없음");
}

QString CommentThreadModel::keyOf(const CommentRow &row) const
{
    return row.id;
}

// The scan does not stop at the first match, since one author can have several lines. Anonymous
// rows hold no author id and so never match.
void CommentThreadModel::authorChanged(const QString &authorId)
{
    for (int row = 0; row < rowCount(); ++row) {
        if (rowAt(row).authorId == authorId)
            Q_EMIT dataChanged(index(row), index(row), {AuthorRole});
    }
}

} // namespace hl

#include "moc_comment_thread_model.cpp"
