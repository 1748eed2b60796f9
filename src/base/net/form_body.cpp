/*
 * Joins encoded name=value pairs with '&'; the pair "a b" and "1&2" gives "a%20b=1%262", and no
 * fields give an empty body.
 */
#include "base/net/form_body.h"

#include <QUrl>

namespace hl {

QByteArray formBody(const QList<std::pair<QString, QString>> &fields)
{
    QByteArray body;
    for (const auto &[name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

} // namespace hl
