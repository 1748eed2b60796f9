/*
 * Checks bucket ids and object names and returns them unchanged, or throws. All three checks share
 * the segment rule; the one for new names adds a character whitelist on top, so existing names
 * outside that list still pass checkedObjectName.
 */
#include "storage/object_name.h"

#include "storage/storage_error.h"

#include <QStringList>

#include <algorithm>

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

bool isHostedKeyCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           QStringView(u"_/!-.*'() &$@=;:+,?").contains(c);
}

} // namespace

QString checkedObjectName(const QString &name)
{
    // The limit counts UTF-8 bytes, not characters: 600 two-byte letters make 1200 bytes and are
    // refused.
    if (name.isEmpty() || name.toUtf8().size() > maxNameBytes)
        throw StorageError::invalidKey(name);
    // split keeps empty parts, so "/a", "a/" and "a//b" each produce an empty segment and are
    // refused.
    for (const QString &segment : name.split(u'/')) {
        if (!isSafeSegment(segment))
            throw StorageError::invalidKey(name);
    }
    return name;
}

QString checkedNewObjectName(const QString &name)
{
    checkedObjectName(name);
    if (!std::all_of(name.cbegin(), name.cend(), isHostedKeyCharacter))
        throw StorageError::invalidKey(name);
    return name;
}

QString checkedBucketId(const QString &bucket)
{
    if (bucket.contains(u'/') || !isSafeSegment(bucket))
        throw StorageError::invalidKey(bucket);
    return bucket;
}

} // namespace hl::localbackend
