/*
 * Builds the JSON error answer that the key functions use for refusals.
 */
#include "functions/function_reply.h"

#include <QJsonObject>

namespace hl::localbackend {

HttpResponse functionError(int status, const QString &text)
{
    return HttpResponse::json(status, QJsonObject{{QStringLiteral("error"), text}});
}

} // namespace hl::localbackend
