#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>

#include <memory>

namespace hl::localbackend {

class BodyStream;

// What a route handler answers: status, headers and body. An empty content type sends none. With a
// stream, the body is what the handler writes to it after answering, sent in chunks as it comes.
struct HttpResponse
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::shared_ptr<BodyStream> stream;

    static HttpResponse json(int status, const QJsonObject &body);
    static HttpResponse json(int status, const QJsonArray &body);
    // Already serialised JSON text (as PostgreSQL produced it).
    static HttpResponse jsonText(int status, QByteArray body);
    static HttpResponse empty(int status);

    HttpResponse &withHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(const QByteArray &name) const;
};

} // namespace hl::localbackend
