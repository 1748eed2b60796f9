#pragma once

#include "http/http_request.h"
#include "http/http_response.h"
#include "project_services/project_service.h"
#include "project_services/service_caller.h"
#include "webchat/web_chat_request.h"

#include <QDateTime>

#include <QCoroTask>

#include <memory>

namespace hl::localbackend {

class BodyStream;

// /web-chat/v1/chat: the web-search chat service. It answers a question from the web as an event
// stream, each event sent as it happens, and stores the exchange in the asker's room through the
// project's REST API as the asker, but only for a signed-in user asking in their own name about
// their own room.
class WebChatService : public ProjectService
{
public:
    void mount(ProjectServiceHost &host) override;

    static constexpr const char *basePath = "/web-chat/v1";

private:
    QCoro::Task<HttpResponse> chat(HttpRequest request);
    // Answers into `out` after the response has gone out, saves the exchange and ends the stream.
    QCoro::Task<void> answerInto(WebChatRequest question, ServiceCaller caller, QDateTime askedAt,
                                 std::shared_ptr<BodyStream> out);

    ProjectTokens *m_tokens = nullptr;
    ProjectRest *m_rest = nullptr;
};

} // namespace hl::localbackend
