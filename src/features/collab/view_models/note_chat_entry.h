#pragma once

#include "features/ai/models/chat_response.h"
#include "features/notes/models/chat_response_with_notes.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace hl {

// One message shown in the note chat panel: a question, or an answer with the sources it rests on.
struct NoteChatEntry
{
    // Unique within a panel, so that a request finds its own answer however the list moved on.
    quint64 id = 0;
    bool isUser = false;
    QString text;
    std::optional<ChatResponse> urlData;
    std::optional<ChatResponseWithNotes> noteData;
    // Space hits are kept for the request only and never shown.
    std::optional<QList<QJsonObject>> spaceData;
    std::optional<QList<QJsonObject>> pdfData;
};

} // namespace hl
