#pragma once

#include <QString>
#include <QtGlobal>

namespace hl {

// A non-negative hash of a text that is the same in every run and on every machine (FNV-1a over its
// UTF-8 bytes, 31 bits): file ids and merge keys are built from it.
quint32 stableTextHash(const QString &text);

} // namespace hl
