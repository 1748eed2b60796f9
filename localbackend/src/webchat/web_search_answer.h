#pragma once

#include "webchat/web_chat_events.h"
#include "webchat/web_chat_request.h"

#include <QJsonArray>
#include <QString>

#include <optional>

#include <QCoroTask>

namespace hl::localbackend {

// A whole answer of the web-search chat service, ready to be stored.
struct WebSearchAnswerResult
{
    QString answer;
    QJsonArray referencedUrls;
    QJsonArray searchResultUrls;
};

// Answers one question from the web: searches with the product's web search, reads the best pages,
// keeps the parts that match the question and lets the requested model answer from them with the
// key the request carries. Every step goes into `events` as it happens. None when the answer could
// not be completed (the failure is the last event): such an answer is never stored.
QCoro::Task<std::optional<WebSearchAnswerResult>> answerFromTheWeb(WebChatRequest request,
                                                                   WebChatEvents &events);

} // namespace hl::localbackend
