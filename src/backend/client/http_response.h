#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace hl::backend {

// One HTTP answer as it arrived: status, headers in arrival order and the whole body.
struct HttpResponse
{
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name (case-insensitive), or an empty array.
    QByteArray header(const QByteArray &name) const;
    // The media type without parameters, lower-cased ("application/json").
    QByteArray mediaType() const;
    bool isSuccess() const { return status >= 200 && status < 300; }
};

} // namespace hl::backend
