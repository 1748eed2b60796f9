#include "webchat/web_chat_exchange_store.h"

#include "db/transaction.h"

namespace hl::localbackend {

WebChatExchangeStore::WebChatExchangeStore(ConnectionPool &pool, Caller caller)
    : m_pool(pool), m_caller(std::move(caller))
{
}

bool WebChatExchangeStore::isCallersRoom(const QString &chatId)
{
    Transaction transaction(m_pool, m_caller, Transaction::Access::ReadOnly);
    // Compared as text: an id that is no UUID is simply no room.
    const PgResult rows = transaction.execAndCommit(
        "select 1 from public.llm_chats where id::text = $1 and user_id = (select auth.uid())", {chatId});
    return rows.rowCount() == 1;
}

void WebChatExchangeStore::saveExchange(const QString &chatId, const QString &question, const QString &answer,
                                        const QJsonArray &referencedUrls, const QJsonArray &searchResultUrls)
{
    Transaction transaction(m_pool, m_caller);
    const QByteArray insert =
        "insert into public.llm_chat_messages (chat_id, user_id, role, content, referenced_urls, "
        "search_result_urls, created_at) values ($1::uuid, (select auth.uid()), $2, $3, $4::jsonb, "
        "$5::jsonb, "
        "clock_timestamp())";
    transaction.exec(insert, {chatId, QStringLiteral("Human"), question, QVariant(), QVariant()});
    transaction.exec(insert, {chatId, QStringLiteral("AI"), answer, referencedUrls, searchResultUrls});
    transaction.commit();
}

} // namespace hl::localbackend
