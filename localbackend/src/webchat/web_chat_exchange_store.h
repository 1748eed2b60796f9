#pragma once

#include "core/caller.h"

#include <QJsonArray>
#include <QString>

namespace hl::localbackend {

class ConnectionPool;

// The chat rows of the web-search chat service, read and written as the asking user, so that the
// schema's policies hold for the service as for the app. Blocking: call from a worker thread.
class WebChatExchangeStore
{
public:
    WebChatExchangeStore(ConnectionPool &pool, Caller caller);

    // Whether the room exists and is the caller's.
    bool isCallersRoom(const QString &chatId);
    // The question, then the answer with its sources, in one transaction; the answer is stamped
    // after the question so that the room lists them in that order. Throws DatabaseError.
    void saveExchange(const QString &chatId, const QString &question, const QString &answer,
                      const QJsonArray &referencedUrls, const QJsonArray &searchResultUrls);

private:
    ConnectionPool &m_pool;
    Caller m_caller;
};

} // namespace hl::localbackend
