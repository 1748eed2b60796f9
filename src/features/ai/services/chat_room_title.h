#pragma once

#include <QString>

namespace hl {

// The name a new room takes from its first answer: one line, at most 40 characters and "...".
QString chatRoomTitleFrom(const QString &answer);

} // namespace hl
