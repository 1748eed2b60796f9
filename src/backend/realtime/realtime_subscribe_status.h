#pragma once

#include <QMetaType>

namespace hl::backend {

// What a channel reports to whoever subscribed it.
enum class RealtimeSubscribeStatus { Subscribed, ChannelError, TimedOut, Closed };

} // namespace hl::backend

Q_DECLARE_METATYPE(hl::backend::RealtimeSubscribeStatus)
