/*
 * Reads one optional text member of a JSON object.
 */
#include "features/ai/models/json_member.h"

#include "base/error/app_exception.h"

#include <QJsonValue>

namespace hl {

QString textMember(const QJsonObject &json, QStringView key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    // toString() alone would turn a number such as 5 into an empty text and hide the wrong kind.
    if (!value.isString())
        throw AppException(u"\"" + key.toString() + u"\" is not a text");
    return value.toString();
}

} // namespace hl
