#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace hl::localbackend {

// A request as handed to a route handler: a plain value, safe to move to a worker thread.
struct HttpRequest
{
    QByteArray method;                            // upper case: GET, POST, ...
    QString path;                                 // percent-decoded
    QByteArray rawQuery;                          // as received, still percent-encoded
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;
    QStringList captures; // the route pattern's capture groups

    // Sets path and rawQuery from a request target as sent: origin form (/path?query) or absolute.
    void setTarget(QByteArrayView target);

    // First value of a header (name in any case); empty when absent.
    QByteArray header(QByteArrayView name) const;
    QList<QByteArray> headerValues(QByteArrayView name) const;
    // The query as (key, value) pairs in order, decoded with '+' read as a space, the way form
    // encoding and the REST clients mean it. Repeated keys stay repeated.
    QList<QPair<QString, QString>> queryItems() const;
    QString queryValue(const QString &key) const;
    bool hasQueryItem(const QString &key) const;
};

} // namespace hl::localbackend
