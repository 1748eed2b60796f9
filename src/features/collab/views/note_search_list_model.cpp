/*
 * Turns notes into flat rows for a search tab and answers a view's role queries about them. Author
 * data is fetched lazily: the first query for an author role starts a watch on that profile, and a
 * picture is requested once the profile is known. Both the profile watch and the picture loader
 * report back through one slot, which marks the author's rows as changed so that the view asks
 * again.
 */
#include "features/collab/views/note_search_list_model.h"

#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/collab/view_models/note_preview_text.h"
#include "features/collab/views/avatar_loads.h"
#include "features/notes/models/note_model.h"
#include "ui/row_watches.h"

namespace hl {

NoteSearchRow NoteSearchRow::of(const NoteModel &note)
{
    // A note without an id gets an empty one. The day is taken after converting to local time, so
    // a note created at 23:30 UTC shows the next day for a user at UTC+2.
    return {.id = note.id.value_or(QString()),
            .title = note.title,
            .shared = note.isShared,
            .preview = notePreviewText(note.content),
            .creatorId = note.creatorId,
            .created = note.createdAt.toLocalTime().date()};
}

NoteSearchListModel::NoteSearchListModel(ProviderContainer &providers, bool withAuthors, QObject *parent)
    : RowListModel(parent)
    , m_providers(providers)
    , m_withAuthors(withAuthors)
    , m_authors(new RowWatches(
          [&providers](const QString &userId, std::function<void()> changed) {
              return providers.watch(userProfileProvider(userId), std::move(changed));
          },
          this))
    , m_pictures(new AvatarLoads(providers, this))
{
    connect(m_authors, &RowWatches::changed, this, &NoteSearchListModel::authorChanged);
    connect(m_pictures, &AvatarLoads::loaded, this, &NoteSearchListModel::authorChanged);
}

QVariant NoteSearchListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const NoteSearchRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::ToolTipRole:
        // The tool tip is for the tab without authors only.
        return !m_withAuthors && row.shared ? QStringLiteral("Shared Note") : QVariant();
    case IdRole:
        return row.id;
    case SharedRole:
        return row.shared;
    case PreviewRole:
        return row.preview;
    case DateRole:
        return row.created.toString(Qt::ISODate);
    case AuthorRole:
    case AuthorNameRole:
    case AuthorEmailRole:
    case AuthorPictureRole: {
        if (!m_withAuthors)
            return {};
        // Each author role passes through here, so merely drawing a row is what starts the watch
        // on its author.
        const AsyncValue<UserProfileModel> author = authorOf(row);
        if (role == AuthorRole) {
            if (author.hasError())
                return int(Author::Failed);
            return int(author.hasValue() ? Author::Known : Author::Loading);
        }
        // Name, email and picture stay empty while loading or after a failure; AuthorRole tells
        // the two apart.
        if (author.hasError() || !author.hasValue())
            return {};
        if (role == AuthorNameRole)
            return author.value().userName;
        if (role == AuthorEmailRole)
            return author.value().email;
        const QString url =
            author.value().hasAvatar ? author.value().avatarUrl.value_or(QString()) : QString();
        // A null image means nothing to draw yet. When the load ends, authorChanged makes the view
        // query this role again.
        const QImage picture = url.isEmpty() ? QImage() : m_pictures->picture(author.value().id, url);
        return picture.isNull() ? QVariant() : QVariant(picture);
    }
    default:
        return {};
    }
}

QString NoteSearchListModel::keyOf(const NoteSearchRow &row) const
{
    return row.id;
}

AsyncValue<UserProfileModel> NoteSearchListModel::authorOf(const NoteSearchRow &row) const
{
    // Watching before reading means that a change after the read is still reported.
    m_authors->watch(row.creatorId);
    return m_providers.read(userProfileProvider(row.creatorId));
}

void NoteSearchListModel::authorChanged(const QString &userId)
{
    // One author may have several notes here, so the loop goes on after a match.
    for (int row = 0; row < rowCount(); ++row) {
        if (rowAt(row).creatorId == userId)
            Q_EMIT dataChanged(index(row), index(row),
                               {AuthorRole, AuthorNameRole, AuthorEmailRole, AuthorPictureRole});
    }
}

} // namespace hl

#include "moc_note_search_list_model.cpp"
