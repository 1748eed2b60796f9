#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl {

// One `llm_chat_messages` row: a question ("Human") or an answer ("AI") of a chat room. The screens
// build records for saving without id and time; the backend assigns both.
struct LlmChatMessageModel
{
    std::optional<QString> id;
    QString chatId;
    QString userId;
    QString role;
    QString content;
    // Web sources cited by a web-search answer: maps {"title", "url", "snippet"}.
    std::optional<QJsonArray> referencedUrls;
    // All web search results of the answer, in the same form.
    std::optional<QJsonArray> searchResultUrls;
    // Notes a note-grounded answer used, as the chat screens wrote them.
    std::optional<QJsonArray> referencedNotes;
    std::optional<QDateTime> createdAt;

    // Ids of any JSON kind become texts (a number its decimal text); "role", "content" and
    // "created_at" must be texts; a null list column leaves its field empty. Throws AppException
    // naming the column for a row of another shape.
    static LlmChatMessageModel fromJson(const QJsonObject &row);
    // The columns the client writes; absent lists as null, never "id" or "created_at".
    QJsonObject toJson() const;

    friend bool operator==(const LlmChatMessageModel &, const LlmChatMessageModel &) = default;
};

} // namespace hl
