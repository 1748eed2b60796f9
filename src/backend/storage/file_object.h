#pragma once

#include <QJsonObject>
#include <QString>

namespace hl::backend {

// One entry of a listing or a removal answer. Folders have no id and no metadata.
struct FileObject
{
    QString name;
    QString id;
    QString bucketId;
    QString owner;
    QString createdAt;
    QString updatedAt;
    QString lastAccessedAt;
    QJsonObject metadata;

    bool isFolder() const { return id.isEmpty(); }
    static FileObject fromJson(const QJsonObject &json);
};

} // namespace hl::backend
