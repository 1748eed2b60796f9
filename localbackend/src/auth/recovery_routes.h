#pragma once

#include "http/http_request.h"
#include "http/http_response.h"

#include <QUrl>

#include <functional>

namespace hl::localbackend {

class ConnectionPool;
class EmailLinks;

// POST /recover: mails a one-time link that leads back through /verify (EmailLinks) to the app's
// password-reset page. Unknown addresses get the same answer and no mail.
class RecoveryRoutes
{
public:
    // siteUrl() gives the backend's own address, where a redirect not allowed falls back to.
    RecoveryRoutes(ConnectionPool &pool, const EmailLinks &links, std::function<QUrl()> siteUrl);

    HttpResponse recover(const HttpRequest &request) const;

private:
    ConnectionPool &m_pool;
    const EmailLinks &m_links;
    std::function<QUrl()> m_siteUrl;
};

} // namespace hl::localbackend
