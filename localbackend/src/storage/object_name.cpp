#include "storage/object_name.h"

#include "storage/storage_error.h"

#include <QStringList>

namespace hl::localbackend {

namespace {

constexpr qsizetype maxNameBytes = 1024;

bool isSafeSegment(const QString &segment)
{
    if (segment.isEmpty() || segment == u"." || segment == u"..")
        return false;
    for (const QChar c : segment) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'\\')
            return false;
    }
    return true;
}

} // namespace

QString checkedObjectName(const QString &name)
{
    if (name.isEmpty() || name.toUtf8().size() > maxNameBytes)
        throw StorageError::invalidKey(name);
    for (const QString &segment : name.split(u'/')) {
        if (!isSafeSegment(segment))
            throw StorageError::invalidKey(name);
    }
    return name;
}

QString checkedBucketId(const QString &bucket)
{
    if (bucket.contains(u'/') || !isSafeSegment(bucket))
        throw StorageError::invalidKey(bucket);
    return bucket;
}

} // namespace hl::localbackend
