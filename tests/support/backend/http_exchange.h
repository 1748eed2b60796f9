#pragma once

#include "support/backend/http_reply.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

class QNetworkAccessManager;

namespace hl::test {

// Sends one request and runs the event loop until the answer (or `timeoutMs`, which gives
// status 0). Redirects are not followed.
HttpReply exchange(QNetworkAccessManager &network, const QByteArray &method, const QUrl &url,
                   const QList<QPair<QByteArray, QByteArray>> &headers = {}, const QByteArray &body = {},
                   int timeoutMs = 30000);

} // namespace hl::test
