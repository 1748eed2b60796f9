#pragma once

#include "ui/row_list_model.h"

#include <QList>
#include <QString>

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
    bool anonymous = false;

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
    };

    explicit MyPostsCardsModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString keyOf(const MyPostsCardRow &row) const override;
};

} // namespace hl
