/*
 * Parses one JSON value by wrapping the text in an array and taking the single element out.
 */
#include "json_value.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace hl::test {

QJsonValue jsonValue(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + text + "]", &error);
    // Empty text leaves no element and `1,2` gives two, so both end up Undefined.
    if (error.error != QJsonParseError::NoError || wrapped.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return wrapped.array().at(0);
}

} // namespace hl::test
