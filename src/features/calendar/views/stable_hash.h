#pragma once

#include <QStringView>
#include <QtGlobal>

namespace hl {

// A hash of `text` that is the same in every process and with every Qt version (qHash is seeded anew
// in each process): the one-at-a-time hash over its UTF-16 units. What is picked by it, a person's or
// a project's colour, stays the same from one start of the app to the next.
quint32 stableHashOf(QStringView text);

} // namespace hl
