/*
 * Finds the first header whose name matches in any letter case and parses the body as JSON on
 * demand.
 */
#include "support/backend/http_reply.h"

namespace hl::test {

QByteArray HttpReply::header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

QJsonDocument HttpReply::json() const
{
    return QJsonDocument::fromJson(body);
}

} // namespace hl::test
