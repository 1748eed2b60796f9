#pragma once

#include "webchat/web_search_answer.h"

#include <QDateTime>
#include <QString>

#include <QCoroTask>

namespace hl::localbackend {

class ProjectRest;

// One exchange of the web-search chat service as it is stored: the room, the asking user, the
// question with the time it was asked, and the complete answer.
struct WebChatExchange
{
    QString chatId;
    QString userId;
    QString question;
    QDateTime askedAt;
    WebSearchAnswerResult answer;
};

// The chat rows of the web-search chat service, read and written through the project's REST API
// with the asking user's token, so that the project's policies hold for the service as for the app.
// Failures throw BackendException.
class WebChatExchangeStore
{
public:
    WebChatExchangeStore(const ProjectRest &rest, QString accessToken);

    // Whether the room exists and is the caller's.
    QCoro::Task<bool> isCallersRoom(QString chatId) const;
    // The question, then the answer with its sources, in one insert: both rows or neither. The
    // question is stamped with the time it was asked and the answer with the time it is stored, so
    // that the room lists them in that order.
    QCoro::Task<void> saveExchange(WebChatExchange exchange) const;

private:
    const ProjectRest &m_rest;
    QString m_accessToken;
};

} // namespace hl::localbackend
