#pragma once

#include "features/ai/models/picked_file.h"
#include "features/notes/models/note_model.h"
#include "features/spaces/models/space_content_item.h"
#include "features/spaces/models/space_file_info.h"
#include "features/spaces/models/space_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl {

class ProviderContainer;
class SpaceContentProcessor;
class SupabaseDocumentProcessor;

// What the edit dialog writes for one space: the content queued since it opened, the space's columns,
// its members, and the deletion of stored files. Content is uploaded first, each item's row written
// "pending"; after the space and its members are saved each uploaded item is turned into chunks and
// its row ends "processed" or "error". Items are tracked by the file id they were stored under, so two
// items of one title never mix, and a save that fails part-way keeps what was already uploaded for the
// next try instead of uploading it again.
class SpaceEditSession : public QObject
{
    Q_OBJECT

public:
    // The columns and members the form holds when "저장" is pressed.
    struct Form
    {
        QString title;
        QString description;
        QString visibility;
        QString category;
        QStringList memberIds;
    };

    // An item that did not become searchable, or a member who could not be added or removed, and why.
    struct ItemFailure
    {
        QString name;
        QString reason;
    };
    // The names of a failed member change among the failures.
    static const QString memberAdditionName;
    static const QString memberRemovalName;

    // A stored file that was removed, and what could not be cleaned up with it.
    struct Deletion
    {
        std::optional<QString> storageLeft;
    };

    SpaceEditSession(ProviderContainer &providers, SpaceModel space, QObject *parent = nullptr);
    ~SpaceEditSession() override;

    const SpaceModel &space() const { return m_space; }

    // Queues a file; false when a file of that name is already queued.
    bool addPendingFile(const PickedFile &file);
    void removePendingFile(const QString &name);
    // Queues the trimmed address; false when it is empty or already queued.
    bool addPendingUrl(const QString &url);
    void removePendingUrl(const QString &url);
    // Queues the notes not queued yet.
    void addPendingNotes(const QList<NoteModel> &notes);
    void removePendingNote(const QString &noteId);

    const QList<PickedFile> &pendingFiles() const { return m_pendingFiles; }
    const QStringList &pendingUrls() const { return m_pendingUrls; }
    const QList<NoteModel> &pendingNotes() const { return m_pendingNotes; }
    bool hasPendingContent() const;
    // Items uploaded by an earlier save that still wait for their chunks.
    qsizetype uploadedCount() const { return m_uploaded.size(); }
    const QString &status() const { return m_status; }

    // Uploads the queue, writes the space's columns and members, then vectorises every uploaded item.
    // Throws when an upload, the space update or reading the members fails; a link whose captions
    // cannot be read, items that fail to be vectorised (their rows are "error") and members who could
    // not be added or removed come back in the list instead.
    QCoro::Task<QList<ItemFailure>> save(Form form);

    // Removes a stored file: its row, its chunks and, for an uploaded document, its object. Throws when
    // the row or the chunks cannot be removed; an object left behind comes back in the result.
    QCoro::Task<Deletion> deleteFile(SpaceFileInfo file);

    // The text a note gives to the chunk store: its text inserts, in order; embeds carry no text.
    static QString noteText(const NoteModel &note);
    // The six kinds of documents whose text this dialog reads.
    static bool isEditableDocument(const QString &fileName);

Q_SIGNALS:
    void statusChanged(const QString &status);
    void queuesChanged();

private:
    struct Uploaded
    {
        SpaceContentItem item;
        std::optional<PickedFile> file;
    };

    void setStatus(const QString &status);
    QString nextFileId(const QString &prefix, const QString &id);
    QCoro::Task<void> uploadQueued();
    QCoro::Task<void> keepFailedLink(QString url);
    QCoro::Task<void> updateMembership(Form form);
    QCoro::Task<QList<ItemFailure>> vectoriseUploaded();
    QCoro::Task<std::optional<ItemFailure>> vectorise(Uploaded uploaded);
    QCoro::Task<std::optional<QString>> documentText(PickedFile file);

    ProviderContainer &m_providers;
    SpaceModel m_space;
    std::shared_ptr<SpaceContentProcessor> m_processor;
    std::unique_ptr<SupabaseDocumentProcessor> m_documents;
    QList<PickedFile> m_pendingFiles;
    QStringList m_pendingUrls;
    QList<NoteModel> m_pendingNotes;
    QList<Uploaded> m_uploaded;
    // Items and members of the running save that failed before the chunks were due.
    QList<ItemFailure> m_itemFailures;
    QString m_status;
    qint64 m_lastStamp = 0;
};

} // namespace hl
