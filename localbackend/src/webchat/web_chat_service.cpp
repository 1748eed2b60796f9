#include "webchat/web_chat_service.h"

#include "base/async/spawn.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "core/backend.h"
#include "core/service_registry.h"
#include "http/bearer_token.h"
#include "http/body_stream.h"
#include "webchat/web_chat_exchange_store.h"
#include "webchat/web_chat_request.h"
#include "webchat/web_search_answer.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QtConcurrent>

#include <QCoroFuture>

namespace hl::localbackend {

namespace {

HttpResponse refusal(int status, const QString &message)
{
    return HttpResponse::json(status, QJsonObject{{QStringLiteral("error"), message}});
}

HttpResponse eventStream(std::shared_ptr<BodyStream> stream)
{
    HttpResponse response;
    response.contentType = "text/event-stream; charset=utf-8";
    response.stream = std::move(stream);
    return response.withHeader("Cache-Control", "no-cache");
}

} // namespace

void WebChatService::start(Backend &backend)
{
    m_backend = &backend;
    Route route;
    route.methods = {"POST"};
    route.path = QRegularExpression(QLatin1String(basePath) + QStringLiteral("/chat/?"));
    // Like the hosted functions, it checks the caller's token itself and asks no API key.
    route.requiresApiKey = false;
    route.asyncHandler = [this](HttpRequest request) {
        return chat(std::move(request));
    };
    backend.gateway().addRoute(std::move(route));
}

QCoro::Task<HttpResponse> WebChatService::chat(HttpRequest request)
{
    const std::optional<WebChatRequest> question = WebChatRequest::fromBody(request.body);
    if (!question)
        co_return refusal(400,
                          QStringLiteral("The body needs chat_id, user_id, message, provider, model_name "
                                         "and api_key as texts"));
    const BearerToken token = BearerToken::from(request, m_backend->jwt());
    if (token.state != BearerToken::State::Valid || token.caller.role != u"authenticated")
        co_return refusal(401, QStringLiteral("Sign in first"));
    if (token.caller.userId() != question->userId)
        co_return refusal(403, QStringLiteral("user_id is not the signed-in user"));

    // The database waits on a worker thread; the event loop goes on serving.
    ConnectionPool &pool = m_backend->pool();
    QThreadPool &workers = m_backend->gateway().workers();
    const Caller caller = token.caller;
    const QString chatId = question->chatId;
    // Failures are caught on the worker: a future hands on only exceptions of Qt's own kind. The work
    // and its future are named, not made inside the co_await: g++ 12 destroys such temporaries twice.
    const auto checkRoom = [&pool, caller, chatId] {
        try {
            return std::optional<bool>(WebChatExchangeStore(pool, caller).isCallersRoom(chatId));
        } catch (...) {
            printLine(u"Web chat: the room could not be checked: " + errorText(std::current_exception()));
            return std::optional<bool>();
        }
    };
    QFuture<std::optional<bool>> checking = QtConcurrent::run(&workers, checkRoom);
    const std::optional<bool> ownRoom = co_await checking;
    if (!ownRoom)
        co_return refusal(500, QStringLiteral("The chat room could not be checked"));
    if (!*ownRoom)
        co_return refusal(403, QStringLiteral("The chat room is not the signed-in user's"));

    auto stream = std::make_shared<BodyStream>();
    spawn(answerInto(*question, caller, stream), QStringLiteral("Web chat: the answer stopped: "));
    co_return eventStream(stream);
}

QCoro::Task<void> WebChatService::answerInto(WebChatRequest question, Caller caller,
                                             std::shared_ptr<BodyStream> out)
{
    WebChatEvents events(out);
    try {
        QCoro::Task<std::optional<WebSearchAnswerResult>> answering = answerFromTheWeb(question, events);
        const std::optional<WebSearchAnswerResult> answer = co_await std::move(answering);
        if (answer) {
            ConnectionPool &pool = m_backend->pool();
            const QString chatId = question.chatId;
            const QString message = question.message;
            const WebSearchAnswerResult result = *answer;
            const auto save = [&pool, caller, chatId, message, result] {
                try {
                    WebChatExchangeStore(pool, caller)
                        .saveExchange(chatId, message, result.answer, result.referencedUrls,
                                      result.searchResultUrls);
                    return QString();
                } catch (...) {
                    return errorText(std::current_exception());
                }
            };
            QFuture<QString> saving = QtConcurrent::run(&m_backend->gateway().workers(), save);
            const QString failure = co_await saving;
            if (!failure.isEmpty()) {
                printLine(u"Web chat: the exchange was not saved: " + failure);
                events.error(u"The answer could not be saved: " + failure);
            }
        }
    } catch (...) {
        events.error(errorText(std::current_exception()));
    }
    events.done();
}

HL_LOCALBACKEND_SERVICE(WebChatService);

} // namespace hl::localbackend
