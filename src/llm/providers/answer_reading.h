#pragma once

#include "base/net/sse_event.h"
#include "llm/providers/provider_client.h"

#include <QJsonObject>
#include <QString>

namespace hl::llm {

// How one provider's answers read. Plain functions, so that a call that outlives its model still
// has them.
struct AnswerReading
{
    // What one event of a streamed answer holds.
    struct Event
    {
        QString piece;      // the answer's text in it; empty when none
        QString stopReason; // why the answer stopped, when the event says so
        bool ended = false; // the answer's end: nothing after it is read
    };

    // The text of a one-shot answer; throws what the answer reports instead, and
    // IncompleteAnswerException when it was cut off.
    QString (*answerText)(const ProviderClient &client, const QJsonObject &answer);
    // Throws what the event reports instead of a part of the answer.
    Event (*streamEvent)(const ProviderClient &client, const SseEvent &event);
    // Throws IncompleteAnswerException when a streamed answer's stop reason says it was cut off.
    void (*throwIfCutOff)(const ProviderClient &client, const QString &stopReason, const QString &text);
};

} // namespace hl::llm
