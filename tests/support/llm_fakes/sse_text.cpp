/*
 * Turns JSON objects into server-sent event text; compact JSON holds no raw line break, so an
 * object always fits one data line.
 */
#include "support/llm_fakes/sse_text.h"

#include <QJsonDocument>

namespace hl::test {

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray sseEvent(const QJsonObject &data, const QByteArray &eventName)
{
    QByteArray event;
    if (!eventName.isEmpty())
        event += "event: " + eventName + '\n';
    // The second line break makes the blank line without which a client would not deliver the
    // event.
    event += "data: " + compactJson(data) + "\n\n";
    return event;
}

} // namespace hl::test
