/*
 * Scans JSON text once, byte by byte, to collect the top-level keys in written order. It tracks
 * only nesting depth and string bounds and does not validate the text.
 */
#include "features/automation/models/json_key_order.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>

namespace hl {

QStringList keysInWrittenOrder(QByteArrayView json)
{
    QStringList keys;
    int depth = 0;
    // Index of the opening quote while inside a string, -1 outside.
    qsizetype stringStart = -1;
    QByteArrayView lastString;
    bool afterString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (stringStart >= 0) {
            // Skips the escaped character, so \" does not end the string.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                lastString = json.sliced(stringStart, i + 1 - stringStart);
                stringStart = -1;
                afterString = true;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        // Depth 1 leaves out nested keys: {"b":{"x":1},"a":2} gives b, a. Blanks before the colon
        // do not clear afterString.
        if (c == ':' && afterString && depth == 1) {
            // The raw text of the key, escapes and all, is read by the JSON parser itself.
            const QJsonDocument key = QJsonDocument::fromJson(QByteArray("[") + lastString.toByteArray() + ']');
            // QJsonDocument needs an array or object at the top, hence the brackets and element 0.
            const QString name = key.array().at(0).toString();
            if (!keys.contains(name))
                keys.append(name);
        }
        afterString = false;
        if (c == '"')
            stringStart = i;
        else if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            --depth;
    }
    return keys;
}

} // namespace hl
