#include "http/http_request.h"

#include <QUrl>

#include <algorithm>

namespace hl::localbackend {

namespace {

QString decodeComponent(QByteArray component)
{
    component.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(component));
}

} // namespace

void HttpRequest::setTarget(const QByteArray &target)
{
    // The usual target, "/path?query" in visible ASCII, is split as it stands; anything else (an
    // absolute URL, raw spaces or bytes beyond ASCII, a fragment) goes through QUrl, which also
    // leaves the query in its fully encoded form.
    const bool plain = target.startsWith('/') && std::all_of(target.begin(), target.end(), [](char c) {
                           return c > ' ' && c < 0x7f && c != '#';
                       });
    if (plain) {
        const qsizetype question = target.indexOf('?');
        path = QString::fromUtf8(
            QByteArray::fromPercentEncoding(question < 0 ? target : target.first(question)));
        rawQuery = question < 0 ? QByteArray() : target.sliced(question + 1);
        return;
    }
    const QUrl url = QUrl::fromEncoded(target.startsWith('/') ? "http://localhost" + target : target);
    path = url.path(QUrl::FullyDecoded);
    rawQuery = url.query(QUrl::FullyEncoded).toUtf8();
}

QByteArray HttpRequest::header(const QByteArray &name) const
{
    const QByteArray lower = name.toLower();
    for (const auto &header : headers) {
        if (header.first == lower)
            return header.second;
    }
    return {};
}

QList<QByteArray> HttpRequest::headerValues(const QByteArray &name) const
{
    const QByteArray lower = name.toLower();
    QList<QByteArray> values;
    for (const auto &header : headers) {
        if (header.first == lower)
            values.append(header.second);
    }
    return values;
}

QList<QPair<QString, QString>> HttpRequest::queryItems() const
{
    QList<QPair<QString, QString>> items;
    for (const QByteArray &part : rawQuery.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype equals = part.indexOf('=');
        if (equals < 0)
            items.append({decodeComponent(part), QString()});
        else
            items.append({decodeComponent(part.left(equals)), decodeComponent(part.mid(equals + 1))});
    }
    return items;
}

QString HttpRequest::queryValue(const QString &key) const
{
    for (const auto &item : queryItems()) {
        if (item.first == key)
            return item.second;
    }
    return {};
}

bool HttpRequest::hasQueryItem(const QString &key) const
{
    for (const auto &item : queryItems()) {
        if (item.first == key)
            return true;
    }
    return false;
}

} // namespace hl::localbackend
