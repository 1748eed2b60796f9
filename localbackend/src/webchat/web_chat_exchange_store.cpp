#include "webchat/web_chat_exchange_store.h"

#include "project_services/project_rest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace hl::localbackend {

namespace {

QString stamp(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

WebChatExchangeStore::WebChatExchangeStore(const ProjectRest &rest, QString accessToken)
    : m_rest(rest), m_accessToken(std::move(accessToken))
{
}

QCoro::Task<bool> WebChatExchangeStore::isCallersRoom(QString chatId) const
{
    // Room ids are UUIDs: any other text is no room, and asking for it would only get a type error.
    if (QUuid::fromString(chatId).isNull())
        co_return false;
    // The project shows a user only their own rooms.
    backend::RestQuery query =
        m_rest.asUser(QStringLiteral("llm_chats"), m_accessToken).select(QStringLiteral("id"));
    query.eq(QStringLiteral("id"), chatId);
    QCoro::Task<QJsonArray> reading = query.execute();
    const QJsonArray rooms = co_await std::move(reading);
    co_return rooms.size() == 1;
}

QCoro::Task<void> WebChatExchangeStore::saveExchange(WebChatExchange exchange) const
{
    // Stamped by the service: one insert gives both rows the same time, and the room would list
    // them in no particular order.
    const QDateTime answeredAt = qMax(QDateTime::currentDateTimeUtc(), exchange.askedAt.addMSecs(1));
    const QJsonObject question{{QStringLiteral("chat_id"), exchange.chatId},
                               {QStringLiteral("user_id"), exchange.userId},
                               {QStringLiteral("role"), QStringLiteral("Human")},
                               {QStringLiteral("content"), exchange.question},
                               {QStringLiteral("referenced_urls"), QJsonValue::Null},
                               {QStringLiteral("search_result_urls"), QJsonValue::Null},
                               {QStringLiteral("created_at"), stamp(exchange.askedAt)}};
    const QJsonObject answer{{QStringLiteral("chat_id"), exchange.chatId},
                             {QStringLiteral("user_id"), exchange.userId},
                             {QStringLiteral("role"), QStringLiteral("AI")},
                             {QStringLiteral("content"), exchange.answer.answer},
                             {QStringLiteral("referenced_urls"), exchange.answer.referencedUrls},
                             {QStringLiteral("search_result_urls"), exchange.answer.searchResultUrls},
                             {QStringLiteral("created_at"), stamp(answeredAt)}};
    const backend::RestQuery query = m_rest.asUser(QStringLiteral("llm_chat_messages"), m_accessToken)
                                         .insert(QJsonArray{question, answer});
    QCoro::Task<QJsonArray> inserting = query.execute();
    co_await std::move(inserting);
}

} // namespace hl::localbackend
