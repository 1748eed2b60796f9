/*
 * Builds responses as plain values, with JSON bodies serialised up front, and keeps extra headers
 * as an ordered list.
 */
#include "http/http_response.h"

#include <QJsonDocument>

namespace hl::localbackend {

namespace {

const QByteArray jsonType = QByteArrayLiteral("application/json; charset=utf-8");

} // namespace

HttpResponse HttpResponse::json(int status, const QJsonObject &body)
{
    return {status, jsonType, QJsonDocument(body).toJson(QJsonDocument::Compact), {}};
}

HttpResponse HttpResponse::json(int status, const QJsonArray &body)
{
    return {status, jsonType, QJsonDocument(body).toJson(QJsonDocument::Compact), {}};
}

// The text is moved in without being parsed, so the caller must pass valid UTF-8 JSON.
HttpResponse HttpResponse::jsonText(int status, QByteArray body)
{
    return {status, jsonType, std::move(body), {}};
}

HttpResponse HttpResponse::empty(int status)
{
    return {status, {}, {}, {}};
}

// Appends without replacing: adding a name twice keeps both, and header() then returns the first.
HttpResponse &HttpResponse::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
    return *this;
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    // Names are stored as given, so case is ignored here.
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

} // namespace hl::localbackend
