#pragma once

#include "features/ai/models/chat_response.h"
#include "features/ai/models/chat_response_with_notes.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace hl {

// One entry of a chat page's conversation: a question ("Human") or an answer ("AI") with what the
// answer rests on. The note chat panel and the script drawer keep entries of the same shape.
struct ChatMessageEntry
{
    // Set on questions only; an entry is a question exactly when this is set.
    std::optional<QString> human;
    // The answer's visible text; while it is pending a status text, after a failure the error text.
    QString ai;
    // The reasoning part of a web-search answer ("" when it has none).
    std::optional<QString> thinking;
    std::optional<ChatResponse> urlData;
    std::optional<ChatResponseWithNotes> noteData;
    // The space hits behind a space-grounded answer.
    std::optional<QList<QJsonObject>> spaceData;

    static ChatMessageEntry question(QString text);
    static ChatMessageEntry answer(QString text);

    bool isQuestion() const { return human.has_value(); }
    QString text() const { return human.value_or(ai); }
};

} // namespace hl
