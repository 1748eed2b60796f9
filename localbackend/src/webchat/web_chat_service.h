#pragma once

#include "core/service.h"
#include "http/http_request.h"
#include "http/http_response.h"

#include <QCoroTask>

namespace hl::localbackend {

// /web-chat/v1/chat: the web-search chat service on this machine. It answers a question from the
// web as an event stream and stores the exchange in the asker's room, but only for a signed-in
// caller asking in their own name about their own room.
class WebChatService : public Service
{
public:
    void start(Backend &backend) override;

    static constexpr const char *basePath = "/web-chat/v1";

private:
    QCoro::Task<HttpResponse> chat(HttpRequest request);

    Backend *m_backend = nullptr;
};

} // namespace hl::localbackend
