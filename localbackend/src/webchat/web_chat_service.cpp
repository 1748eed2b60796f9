/*
 * Checks a chat question and then answers it as an event stream. chat() refuses with plain JSON
 * statuses while no stream exists yet; once everything holds, it starts answerInto() on its own
 * and returns the response that carries the stream. From then on failures can only be told as
 * error events. mount() must come first, since both coroutines use the pointers it sets.
 */
#include "webchat/web_chat_service.h"

#include "base/async/spawn.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "http/body_stream.h"
#include "http/gateway.h"
#include "webchat/web_chat_exchange_store.h"
#include "webchat/web_chat_request.h"
#include "webchat/web_search_answer.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace hl::localbackend {

namespace {

HttpResponse refusal(int status, const QString &message)
{
    return HttpResponse::json(status, QJsonObject{{QStringLiteral("error"), message}});
}

// The stream is shared with the coroutine that fills it, so events can still be written after this
// response is returned.
HttpResponse eventStream(std::shared_ptr<BodyStream> stream)
{
    HttpResponse response;
    response.contentType = "text/event-stream; charset=utf-8";
    response.stream = std::move(stream);
    return response.withHeader("Cache-Control", "no-cache");
}

} // namespace

void WebChatService::mount(ProjectServiceHost &host)
{
    m_tokens = &host.tokens;
    m_rest = &host.rest;
    Route route;
    route.methods = {"POST"};
    route.path = QRegularExpression(QLatin1String(basePath) + QStringLiteral("/chat/?"));
    // Like the hosted functions, it checks the caller's token itself and asks no API key.
    route.requiresApiKey = false;
    route.asyncHandler = [this](HttpRequest request) {
        return chat(std::move(request));
    };
    host.gateway.addRoute(std::move(route));
}

QCoro::Task<HttpResponse> WebChatService::chat(HttpRequest request)
{
    // Taken before any waiting, so the stored question carries its arrival time and not the time
    // the checks ended.
    const QDateTime askedAt = QDateTime::currentDateTimeUtc();
    const std::optional<WebChatRequest> question = WebChatRequest::fromBody(request.body);
    if (!question)
        co_return refusal(400,
                          QStringLiteral("The body needs chat_id, user_id, message, provider, model_name "
                                         "and api_key as texts"));
    QCoro::Task<ServiceCaller> checking = ServiceCaller::of(request, *m_tokens);
    const ServiceCaller caller = co_await std::move(checking);
    // Stricter than a valid token: the role must be that of a signed-in user, so a service role
    // token is refused here.
    if (!caller.isValid() || caller.token.caller.role != u"authenticated")
        co_return refusal(401, QStringLiteral("Sign in first"));
    if (caller.token.caller.userId() != question->userId)
        co_return refusal(403, QStringLiteral("user_id is not the signed-in user"));

    // Three outcomes: empty when the check itself failed, which answers 500, false for a room that
    // is not the caller's, which answers 403, and true to go on.
    std::optional<bool> ownRoom;
    try {
        const QString chatId = question->chatId;
        const WebChatExchangeStore store(*m_rest, caller.accessToken);
        QCoro::Task<bool> asking = store.isCallersRoom(chatId);
        ownRoom = co_await std::move(asking);
    } catch (...) {
        printWarning(u"Web chat: the room could not be checked: " + errorText(std::current_exception()));
    }
    if (!ownRoom)
        co_return refusal(500, QStringLiteral("The chat room could not be checked"));
    if (!*ownRoom)
        co_return refusal(403, QStringLiteral("The chat room is not the signed-in user's"));

    auto stream = std::make_shared<BodyStream>();
    // The arguments are taken by value, because answerInto() may still run when this coroutine and
    // its locals are gone.
    spawn(answerInto(*question, caller, askedAt, stream), QStringLiteral("Web chat: the answer stopped: "));
    co_return eventStream(stream);
}

QCoro::Task<void> WebChatService::answerInto(WebChatRequest question, ServiceCaller caller, QDateTime askedAt,
                                             std::shared_ptr<BodyStream> out)
{
    WebChatEvents events(out);
    try {
        QCoro::Task<std::optional<WebSearchAnswerResult>> answering = answerFromTheWeb(question, events);
        const std::optional<WebSearchAnswerResult> answer = co_await std::move(answering);
        // No answer means that answerFromTheWeb() has already sent the error event, so nothing is
        // stored and only the end mark follows.
        if (answer) {
            const WebChatExchange exchange{question.chatId, question.userId, question.message, askedAt,
                                           *answer};
            const WebChatExchangeStore store(*m_rest, caller.accessToken);
            // Caught apart from the outer handler: the reader already has the whole answer, so the
            // error says that only the saving failed.
            try {
                QCoro::Task<void> saving = store.saveExchange(exchange);
                co_await std::move(saving);
            } catch (...) {
                const QString failure = errorText(std::current_exception());
                printWarning(u"Web chat: the exchange was not saved: " + failure);
                events.error(u"The answer could not be saved: " + failure);
            }
        }
    } catch (...) {
        events.error(errorText(std::current_exception()));
    }
    // Placed after the handlers so that the stream is closed on failure as well; otherwise the
    // reader would keep waiting.
    events.done();
}

} // namespace hl::localbackend
