/*
 * Looks up headers and parses the body anew on each call, so an absent header or a malformed body
 * reads as empty.
 */
#include "support/llm_fakes/recorded_request.h"

#include <QJsonDocument>

namespace hl::test {

QByteArray RecordedRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QJsonObject RecordedRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

} // namespace hl::test
