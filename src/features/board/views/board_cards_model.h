#pragma once

#include "base/state/async_value.h"
#include "features/accounts/models/user_profile_model.h"
#include "ui/row_list_model.h"

#include <QDateTime>
#include <QSet>

#include <optional>

namespace hl {

class ProfileWatches;
class ProviderContainer;
struct BoardModel;

// One post card as drawn.
struct BoardCardRow
{
    QString id;
    QString boardName;
    QString title;
    QString firstText;
    QString timeText;
    // The author whose profile names the card; none for an anonymous post, whose `alias` names it.
    std::optional<QString> authorId;
    QString alias;
    bool liked = false;
    qint64 likeCount = 0;
    qint64 commentCount = 0;
    bool mine = false;

    static BoardCardRow of(const BoardModel &post, const QSet<QString> &likedIds, const QDateTime &now);

    friend bool operator==(const BoardCardRow &, const BoardCardRow &) = default;
};

// The cards of the board's grid, known by their posts' ids. An author's profile is watched once one of
// their cards is drawn; anonymous posts load none.
class BoardCardsModel : public RowListModel<BoardCardRow>
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        BoardNameRole,
        FirstTextRole,
        TimeRole,
        // The author's name or the alias; nothing while the author's profile loads.
        AuthorRole,
        // The address of the author's picture that may be drawn, or nothing.
        AvatarRole,
        LikedRole,
        LikeCountRole,
        CommentCountRole,
        MineRole,
    };

    explicit BoardCardsModel(ProviderContainer &providers, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString keyOf(const BoardCardRow &row) const override;
    void authorChanged(const QString &authorId);

    ProviderContainer &m_providers;
    ProfileWatches *m_authors;
};

} // namespace hl
