#pragma once

#include <QString>

#include <optional>

namespace hl {

// One dispatched server-sent event.
struct SseEvent
{
    QString event = QStringLiteral("message"); // the "event" field, "message" when the event had none
    QString data;                              // the "data" lines joined with "\n"
    QString id;                                // the last "id" seen on the stream so far
    std::optional<qint64> retry;               // the last valid "retry" in milliseconds, if any
};

} // namespace hl
