#pragma once

#include "core/caller.h"
#include "core/service.h"
#include "http/http_request.h"
#include "http/http_response.h"
#include "webchat/web_chat_request.h"

#include <QCoroTask>

#include <memory>

namespace hl::localbackend {

// /web-chat/v1/chat: the web-search chat service on this machine. It answers a question from the
// web as an event stream, each event sent as it happens, and stores the exchange in the asker's room,
// but only for a signed-in caller asking in their own name about their own room.
class WebChatService : public Service
{
public:
    void start(Backend &backend) override;

    static constexpr const char *basePath = "/web-chat/v1";

private:
    QCoro::Task<HttpResponse> chat(HttpRequest request);
    // Answers into `out` after the response has gone out, saves the exchange and ends the stream.
    QCoro::Task<void> answerInto(WebChatRequest question, Caller caller, std::shared_ptr<BodyStream> out);

    Backend *m_backend = nullptr;
};

} // namespace hl::localbackend
