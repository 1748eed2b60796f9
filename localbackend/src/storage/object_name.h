#pragma once

#include <QString>

namespace hl::localbackend {

// Object and bucket names become paths under the bucket's folder, so anything that could leave it
// or be read two ways is refused: empty names or segments, "." and "..", a leading slash,
// backslashes, NUL and other control characters. Throws StorageError (InvalidKey, 400).
QString checkedObjectName(const QString &name);
// One segment with the same rules; bucket ids never contain '/'.
QString checkedBucketId(const QString &bucket);

} // namespace hl::localbackend
