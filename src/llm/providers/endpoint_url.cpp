/*
 * Works on the base's path in encoded form, so an escape such as %2F survives the join.
 */
#include "llm/providers/endpoint_url.h"

namespace hl::llm {

QUrl endpointUrl(const QUrl &base, const QString &path)
{
    QString basePath = base.path(QUrl::FullyEncoded);
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    QUrl url = base;
    url.setPath(basePath + path, QUrl::TolerantMode);
    return url;
}

} // namespace hl::llm
