#pragma once

#include "base/state/provider.h"
#include "features/spaces/models/space_member.h"
#include "features/spaces/models/space_model.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <memory>
#include <optional>

class QObject;

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// The one way to the rows of knowledge spaces (`spaces`, `space_members`, `space_files`), their
// chunks, their storage folder and their deletion. It keeps no cache. Every failure reaches the
// caller, after a console line; what the backend may refuse is decided by its row access rules.
class SpacesRepository
{
public:
    static const QString bucket;

    explicit SpacesRepository(backend::SupabaseClient &client);

    // The spaces `userId` may see, without repeats: own spaces, then others' members-only spaces
    // the user is a member of, then others' public spaces, each in the backend's order.
    QCoro::Task<QList<SpaceModel>> getUserSpaces(QString userId) const;
    // Fails when the row does not exist (or cannot be read).
    QCoro::Task<SpaceModel> getSpaceById(QString spaceId) const;
    // A list after every change of the spaces `userId` may see: the rows of `spaces` the caller may
    // read, or the user's own memberships (a members-only space deleted or left is heard of only
    // there, since its row is no longer the member's to read). Ends quietly when `until` is
    // destroyed; a refused stream ends with that error.
    QCoro::AsyncGenerator<QJsonArray> subscribeToSpaces(QString userId, QObject *until) const;
    // The row of one space after every change of it; an empty object once it is gone.
    QCoro::AsyncGenerator<QJsonObject> subscribeToSpaceById(QString spaceId, QObject *until) const;

    // The members with their public profiles, in the backend's order. A member whose profile cannot
    // be read is an "Unknown User".
    QCoro::Task<QList<SpaceMember>> getMembers(QString spaceId) const;
    // Makes the user a member; the space's owner is never made a member, nor demoted.
    QCoro::Task<void> addMember(QString spaceId, QString userId) const;
    QCoro::Task<void> removeMember(QString spaceId, QString userId) const;
    // Writes these columns of the space; nothing is sent for an empty map.
    QCoro::Task<void> updateSpace(QString spaceId, QJsonObject updates) const;

    // file_id, file_name, file_ext, status, title, author and url of the space's files, newest first.
    QCoro::Task<QJsonArray> getSpaceFileInfos(QString spaceId) const;
    // The file rows of the space after every change of them, deletions included.
    QCoro::AsyncGenerator<QJsonArray> subscribeToSpaceFiles(QString spaceId, QObject *until) const;
    // Removes a file entry: its object, its chunks and its row, in that order. An argument that is no
    // file id of the space is taken as an object name and only that object is removed. A failed
    // look-up, chunk deletion or row deletion (a row the caller may not delete included) throws, and
    // the row stays.
    QCoro::Task<void> deleteSpaceFile(QString spaceId, QString storageId, QString fileNameOrId) const;
    // Deletes the space's rows through the backend, then every object of its storage folder. A failing
    // deletion leaves the rows and the objects as they were.
    QCoro::Task<void> deleteSpace(QString spaceId) const;
    // Removes every object under the folder, a page of listing at a time.
    QCoro::Task<void> deleteStorageFolder(QString storageId) const;
    QCoro::Task<QByteArray> downloadFile(QString storageId, QString fileId) const;

private:
    backend::SupabaseClient &client() const;
    // Adds the member ids and the statuses of the files to each row and builds the models.
    QCoro::Task<QList<SpaceModel>> withMembersAndFiles(QJsonArray rows) const;
    // Tries the likely object paths of a file in turn until one removal goes through.
    QCoro::Task<void> _attemptStorageDelete(QString storageId, QString fileNameOrId,
                                            std::optional<QString> fileId = std::nullopt,
                                            std::optional<QString> fileName = std::nullopt) const;

    QPointer<backend::SupabaseClient> m_client;
};

// The one SpacesRepository, over the container's backend client.
extern const Provider<std::shared_ptr<SpacesRepository>> spacesRepositoryProvider;

} // namespace hl
