#pragma once

#include "ui/row_list_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace hl {

struct BoardModel;
struct CommentModel;
struct MergeRequestModel;

// One card of the user's own posts, comments or merge requests.
struct MyPostsCardRow
{
    QString id;
    QString title;
    QString text;
    // The merge request's status; empty on posts and comments.
    QString status;
    // What the card's button opens: the post (of a comment, too) or the merge request.
    QString target;
    // How the user wrote the post or comment: a comment written from the card goes out the same way.
    bool anonymous = false;
    std::optional<QString> alias;

    static MyPostsCardRow ofPost(const BoardModel &post);
    static MyPostsCardRow ofComment(const CommentModel &comment);
    static MyPostsCardRow ofRequest(const MergeRequestModel &request);

    friend bool operator==(const MyPostsCardRow &, const MyPostsCardRow &) = default;
};

// The cards of one tab of the my-posts page, known by their rows' ids.
class MyPostsCardsModel : public RowListModel<MyPostsCardRow>
{
    Q_OBJECT
public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        TextRole,
        StatusRole,
        TargetRole,
        AnonymousRole,
        // The alias the post or comment was written under; an invalid value when none.
        AliasRole,
    };

    explicit MyPostsCardsModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString keyOf(const MyPostsCardRow &row) const override;
};

} // namespace hl
