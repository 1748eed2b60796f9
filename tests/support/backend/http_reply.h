#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QPair>

namespace hl::test {

// One finished HTTP exchange, as raw as a test needs it.
struct HttpReply
{
    int status = 0; // 0 when no answer came at all
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString error; // transport failure text, empty when the server answered

    QByteArray header(const QByteArray &name) const;
    QJsonDocument json() const;
};

} // namespace hl::test
