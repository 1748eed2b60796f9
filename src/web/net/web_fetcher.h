#pragma once

#include "web/net/web_request.h"
#include "web/net/web_response.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>

#include <QCoroTask>

namespace hl::web {

// Fetches pages of outside web sites: http and https only, within the request's time limit and size
// cap, optionally through an HTTP proxy. Any status is returned; failures throw WebFetchError. Qt
// adds and undoes gzip/deflate transfer encoding itself. The fetcher must outlive its requests.
//
// Pages on this computer or a private network are refused (PrivateAddresses, unless its setting
// allows them): a literal address is checked, and a name is resolved and each of its addresses checked
// before connecting; through a proxy, which resolves names itself, only literal addresses and
// "localhost" are. Redirects (at most 10, never from https to http) are followed here, each target
// checked the same way; a 303, or a 301/302 answering a POST, is followed with a GET.
class WebFetcher
{
public:
    explicit WebFetcher(const QNetworkProxy &proxy = QNetworkProxy(QNetworkProxy::NoProxy));
    WebFetcher(const WebFetcher &) = delete;
    WebFetcher &operator=(const WebFetcher &) = delete;

    QCoro::Task<WebResponse> fetch(WebRequest request);

private:
    QNetworkAccessManager m_manager;
};

} // namespace hl::web
