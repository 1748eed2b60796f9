#pragma once

#include <QJsonArray>
#include <QString>

namespace hl {

// True when some room's `last_message_time` is later than the user's entry in its `last_read_at`
// (equal times count as read). Throws AppException for a room that lacks either time.
bool hasUnreadRoom(const QJsonArray &rooms, const QString &userId);

} // namespace hl
