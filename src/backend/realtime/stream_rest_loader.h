#pragma once

#include "backend/realtime/stream_query.h"

#include <QJsonArray>
#include <QString>
#include <QUrl>

#include <QCoroTask>

class QNetworkAccessManager;

namespace hl::backend {

// Reads rows of a live list's relation (GET /rest/v1/<table>?<restQuery>). Throws BackendException
// with the server's status, code and message, or status 0 when no answer came.
QCoro::Task<QJsonArray> loadStreamRows(QNetworkAccessManager *network, QUrl projectUrl, QString anonKey,
                                       QString bearer, StreamQuery query, QByteArray restQuery);

} // namespace hl::backend
