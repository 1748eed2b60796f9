#pragma once

#include "base/state/async_value.h"
#include "features/accounts/models/user_profile_model.h"
#include "ui/row_list_model.h"

#include <QDate>

namespace hl {

class AvatarLoads;
class ProviderContainer;
class RowWatches;
struct NoteModel;

// One note found by the search overlay, as its tab shows it.
struct NoteSearchRow
{
    QString id;
    QString title;
    bool shared = false;
    // Its text on one line, cut after 80 characters.
    QString preview;
    QString creatorId;
    QDate created;

    static NoteSearchRow of(const NoteModel &note);

    friend bool operator==(const NoteSearchRow &, const NoteSearchRow &) = default;
};

// The notes of one tab of the search overlay, known by their ids. With authors (the tab of other
// users' notes), each author's profile is watched once a note of theirs is drawn, and their picture
// loaded; without, a shared note says so in its tool tip.
class NoteSearchListModel : public RowListModel<NoteSearchRow>
{
    Q_OBJECT
public:
    enum class Author { Loading, Failed, Known };
    enum Role {
        IdRole = Qt::UserRole + 1,
        SharedRole,
        PreviewRole,
        // The note's day, yyyy-MM-dd.
        DateRole,
        // An Author: how far the author's profile is.
        AuthorRole,
        AuthorNameRole,
        AuthorEmailRole,
        // The author's picture once it is loaded, else nothing.
        AuthorPictureRole,
    };

    NoteSearchListModel(ProviderContainer &providers, bool withAuthors, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString keyOf(const NoteSearchRow &row) const override;
    AsyncValue<UserProfileModel> authorOf(const NoteSearchRow &row) const;
    void authorChanged(const QString &userId);

    ProviderContainer &m_providers;
    bool m_withAuthors;
    RowWatches *m_authors;
    AvatarLoads *m_pictures;
};

} // namespace hl
