#pragma once

#include "base/state/provider.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <QPointer>

#include <memory>

namespace hl::backend {
class SupabaseClient;
} // namespace hl::backend

namespace hl {

// The pictures of notes in the public bucket `note-images`: one new object per upload, named
// "<milliseconds since the epoch><extension>", never overwritten.
class NoteImageStorage
{
public:
    explicit NoteImageStorage(backend::SupabaseClient &client);

    // Whether a dropped file is a picture a note takes, by the end of its lower-cased name.
    static bool isAcceptedImageFile(const QString &path);
    // ".<lower-cased text after the last dot of the file name>", or ".png" for a name without a dot or
    // whose text there is not plain ASCII letters and digits (storage names are ASCII).
    static QString objectExtension(const QString &path);

    // Whether `source` is an object of this backend's `note-images` bucket (nothing to upload).
    bool isStoredUrl(const QString &source) const;
    // Uploads the file's bytes unchanged and gives the object's public URL. Throws when the file
    // cannot be read or the upload fails.
    QCoro::Task<QString> upload(QString path) const;

    // The bucket's URLs among the document's image embeds, in document order, duplicates kept.
    QStringList storedImageUrls(const QJsonArray &content) const;
    // After the note `deletedNoteId` was deleted: removes those of its pictures that no other note the
    // user can read still shows. Gives the object names removed; a failed look-up or removal leaves
    // that picture and is printed.
    QCoro::Task<QStringList> removeImagesOfDeletedNote(QJsonArray content, QString deletedNoteId) const;

private:
    backend::SupabaseClient &client() const;
    // The object name of a bucket URL: the one path segment after "note-images".
    static QString objectNameOf(const QString &url);
    QCoro::Task<bool> isStillShown(QString url, QString deletedNoteId) const;

    QPointer<backend::SupabaseClient> m_client;
};

// The one image storage over the container's backend client.
extern const Provider<std::shared_ptr<NoteImageStorage>> noteImageStorage;

} // namespace hl
