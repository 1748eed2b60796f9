#pragma once

#include "features/ai/models/chat_response.h"
#include "features/ai/models/chat_response_with_notes.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace hl {

// One message of an AI chat panel: a question, an answer with the sources it rests on, or a notice of
// the panel itself (what an action did, a run the editor reported).
struct ChatEntry
{
    enum class Role { Human, AI, System };

    // Unique within a conversation, so that a request finds its own answer however the list moved on.
    quint64 id = 0;
    Role role = Role::AI;
    QString text;
    std::optional<ChatResponse> urlData;
    std::optional<ChatResponseWithNotes> noteData;
    // Space hits are kept for the request only and never shown.
    std::optional<QList<QJsonObject>> spaceData;
    std::optional<QList<QJsonObject>> pdfData;
};

} // namespace hl
