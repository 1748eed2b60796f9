#pragma once

#include <QString>

namespace hl::localbackend {

// Object names are keys of storage.objects only (the bytes are kept by object id), but a name that
// could be read two ways as a path is refused all the same: empty names or segments, "." and "..",
// a leading slash, backslashes, NUL and other control characters, and names over 1024 bytes.
// Throws StorageError (InvalidKey, 400).
QString checkedObjectName(const QString &name);
// A name for a new or replaced object: the rules above, and only the characters a hosted project's
// storage takes in a key (ASCII letters and digits and _ / ! - . * ' ( ) space & $ @ = ; : + , ?),
// so what uploads here uploads there too.
QString checkedNewObjectName(const QString &name);
// One segment with the same rules; bucket ids never contain '/'.
QString checkedBucketId(const QString &bucket);

} // namespace hl::localbackend
