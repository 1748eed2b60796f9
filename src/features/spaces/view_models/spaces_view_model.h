#pragma once

#include "base/state/async_notifier.h"
#include "base/state/provider.h"
#include "features/spaces/models/space_file_info.h"
#include "features/spaces/models/space_member.h"
#include "features/spaces/models/space_model.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace hl {

class SpacesRepository;

// The columns of a space its owner edits.
struct SpaceUpdate
{
    QString title;
    QString description;
    QString visibility;
    QString category;
};

// The spaces the signed-in user may see, and every operation on spaces. The list follows the
// signed-in user: signed out it is empty, and another user's sign-in loads theirs. Writes print their
// failure and pass it on; member changes and updates reload the list afterwards.
class SpacesViewModel : public AsyncNotifier<QList<SpaceModel>>
{
public:
    // Loads the list again; a failure becomes the state's error. Does nothing when nobody is signed in.
    QCoro::Task<void> refreshUserSpaces();
    QCoro::Task<void> addMember(QString spaceId, QString userId);
    QCoro::Task<void> removeMember(QString spaceId, QString userId);
    QCoro::Task<QList<SpaceMember>> getSpaceMembers(QString spaceId);
    // Sends all four columns, changed or not.
    QCoro::Task<void> updateSpace(QString spaceId, SpaceUpdate update);
    // Newest first.
    QCoro::Task<QList<SpaceFileInfo>> getSpaceFileInfos(QString spaceId);
    // Reloads nothing: the caller invalidates the space's file list.
    QCoro::Task<void> deleteFile(QString spaceId, QString storageId, QString fileNameOrId);
    // Takes the space out of the list at once; when the deletion fails the list is loaded again and
    // the failure passed on.
    QCoro::Task<void> deleteSpace(QString spaceId);
    QCoro::Task<QByteArray> downloadFile(QString storageId, QString fileId);

protected:
    QCoro::Task<QList<SpaceModel>> build() override;

private:
    std::shared_ptr<SpacesRepository> repository();
    std::optional<QString> signedInUserId();
    QCoro::Task<QList<SpaceModel>> _loadUserSpaces(QString userId);

    std::shared_ptr<SpacesRepository> m_repository;
};

// The view model of spaces; kept for the life of the container.
extern const NotifierProvider<SpacesViewModel> spacesProvider;

// The spaces the signed-in user may see, queried afresh after every change of `spaces`, one query at a
// time so that lists never arrive out of order. One empty list while nobody is signed in; it starts
// over when another user signs in.
extern const StreamProvider<QList<SpaceModel>> spacesStreamProvider;

// One space, read again after every change of its row; an error once the row is gone.
extern const StreamProviderFamily<SpaceModel, QString> spaceDetailStreamProvider;

// The file entries of one space, newest first, read again after every change of them (another
// user's deletions included).
extern const StreamProviderFamily<QList<SpaceFileInfo>, QString> spaceFileInfosProvider;

} // namespace hl
