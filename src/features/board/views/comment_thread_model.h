#pragma once

#include "base/state/async_value.h"
#include "features/accounts/models/user_profile_model.h"
#include "ui/row_list_model.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace hl {

class ProfileWatches;
class ProviderContainer;
struct CommentModel;

// One line of a post's comment thread as drawn.
struct CommentRow
{
    QString id;
    // The author whose profile names the line; none on an anonymous comment, which `alias` names.
    std::optional<QString> authorId;
    QString alias;
    bool isAnonymous = false;
    std::optional<QString> anonymousName;
    QString timeText;
    QString chip;
    QString text;
    bool byPostAuthor = false;
    bool mine = false;
    bool liked = false;
    bool isReply = false;

    // `postAuthorId` is none when the post's author is not known to the viewer.
    static CommentRow of(const CommentModel &comment, int depth, const std::optional<QString> &postAuthorId,
                         const QSet<QString> &likedIds);

    friend bool operator==(const CommentRow &, const CommentRow &) = default;
};

// The lines of a comment thread, known by their comments' ids. An author's profile is watched once
// one of their lines is drawn; anonymous comments load none.
class CommentThreadModel : public RowListModel<CommentRow>
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        // The author's name or the alias; nothing while the author's profile loads.
        AuthorRole,
        TimeRole,
        ChipRole,
        TextRole,
        ByPostAuthorRole,
        MineRole,
        LikedRole,
        ReplyRole,
    };

    explicit CommentThreadModel(ProviderContainer &providers, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    // The name shown for the line's author: the alias of an anonymous comment, else the user name,
    // or "알 수 없음" while no profile is held.
    QString displayName(int row) const;

private:
    QString keyOf(const CommentRow &row) const override;
    void authorChanged(const QString &authorId);

    ProfileWatches *m_authors;
};

} // namespace hl
