#pragma once

#include "backend/storage/file_object.h"
#include "backend/storage/file_options.h"
#include "backend/storage/search_options.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>

namespace hl::backend {

class BackendConnection;

// The objects of one bucket. Object paths are "folder/name"; each segment is percent-encoded on
// the way out, so any name travels intact.
class StorageBucket
{
public:
    StorageBucket(std::shared_ptr<const BackendConnection> connection, const QString &bucket);

    // Stores a new object (or replaces it with options.upsert) and gives its key "bucket/path".
    QCoro::Task<QString> upload(const QString &path, const QByteArray &data,
                                const FileOptions &options = {}) const;
    // Replaces an existing object.
    QCoro::Task<QString> update(const QString &path, const QByteArray &data,
                                const FileOptions &options = {}) const;
    QCoro::Task<QByteArray> download(const QString &path) const;
    // One level below the prefix: objects, and folders as entries without an id.
    QCoro::Task<QList<FileObject>> list(const QString &prefix = {}, const SearchOptions &options = {}) const;
    // Removes these exact paths and gives the objects that were removed; missing ones are skipped.
    QCoro::Task<QList<FileObject>> remove(const QStringList &paths) const;

    // The address of an object in a public bucket; made here, no request.
    QString getPublicUrl(const QString &path) const;

    const QString &bucket() const { return m_bucket; }

private:
    std::shared_ptr<const BackendConnection> m_connection;
    QString m_bucket;
};

} // namespace hl::backend
