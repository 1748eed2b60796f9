#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace hl::test {

// One request as a loopback fake received it.
struct RecordedRequest
{
    QByteArray method; // upper case
    QString path;      // decoded, without the query
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name, compared without regard to case; empty when absent.
    QByteArray header(QByteArrayView name) const;
    // The body as a JSON object; empty when it is none.
    QJsonObject json() const;
};

} // namespace hl::test
