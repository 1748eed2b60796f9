#include "http/http_request.h"

#include "http/header_names.h"

#include <QUrl>

#include <algorithm>

namespace hl::localbackend {

namespace {

QString decodeComponent(QByteArrayView component)
{
    // Most names and values are plain: one conversion, without the copies decoding makes.
    if (!component.contains('%') && !component.contains('+'))
        return QString::fromUtf8(component);
    QByteArray bytes = component.toByteArray();
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

// Whether a header's name (kept in lower case) is `name`, in any case.
bool isNamed(const QByteArray &headerName, QByteArrayView name)
{
    return equalsLowerCase(name, headerName);
}

} // namespace

void HttpRequest::setTarget(QByteArrayView target)
{
    // The usual target, "/path?query" in visible ASCII, is split as it stands; anything else (an
    // absolute URL, raw spaces or bytes beyond ASCII, a fragment) goes through QUrl, which also
    // leaves the query in its fully encoded form.
    const bool plain = target.startsWith('/') && std::all_of(target.begin(), target.end(), [](char c) {
                           return c > ' ' && c < 0x7f && c != '#';
                       });
    if (plain) {
        const qsizetype question = target.indexOf('?');
        const QByteArrayView encodedPath = question < 0 ? target : target.first(question);
        path = encodedPath.contains('%')
                   ? QString::fromUtf8(QByteArray::fromPercentEncoding(encodedPath.toByteArray()))
                   : QString::fromLatin1(encodedPath);
        rawQuery = question < 0 ? QByteArray() : target.sliced(question + 1).toByteArray();
        return;
    }
    const QUrl url = QUrl::fromEncoded(target.startsWith('/') ? QByteArray("http://localhost").append(target)
                                                              : target.toByteArray());
    path = url.path(QUrl::FullyDecoded);
    rawQuery = url.query(QUrl::FullyEncoded).toUtf8();
}

QByteArray HttpRequest::header(QByteArrayView name) const
{
    for (const auto &header : headers) {
        if (isNamed(header.first, name))
            return header.second;
    }
    return {};
}

QList<QByteArray> HttpRequest::headerValues(QByteArrayView name) const
{
    QList<QByteArray> values;
    for (const auto &header : headers) {
        if (isNamed(header.first, name))
            values.append(header.second);
    }
    return values;
}

QList<QPair<QString, QString>> HttpRequest::queryItems() const
{
    QList<QPair<QString, QString>> items;
    QByteArrayView rest(rawQuery);
    while (!rest.isEmpty()) {
        const qsizetype ampersand = rest.indexOf('&');
        const QByteArrayView part = ampersand < 0 ? rest : rest.first(ampersand);
        rest = ampersand < 0 ? QByteArrayView() : rest.sliced(ampersand + 1);
        if (part.isEmpty())
            continue;
        const qsizetype equals = part.indexOf('=');
        if (equals < 0)
            items.append({decodeComponent(part), QString()});
        else
            items.append({decodeComponent(part.first(equals)), decodeComponent(part.sliced(equals + 1))});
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
