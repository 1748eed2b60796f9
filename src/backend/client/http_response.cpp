/*
 * Finds headers by name whatever their case, and cuts a Content-Type such as "Application/JSON;
 * charset=utf-8" down to "application/json", so callers can compare it with a plain ==.
 */
#include "backend/client/http_response.h"

namespace hl::backend {

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray HttpResponse::mediaType() const
{
    const QByteArray type = header("Content-Type");
    const qsizetype semicolon = type.indexOf(';');
    return (semicolon < 0 ? type : type.left(semicolon)).trimmed().toLower();
}

} // namespace hl::backend
