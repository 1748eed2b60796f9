/*
 * Finds a header by scanning in stored order, so the first of several equal names wins.
 */
#include "base/net/http_response.h"

namespace hl {

QByteArray HttpResponse::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace hl
