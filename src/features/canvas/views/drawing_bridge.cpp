/*
 * Compares the token of a page call with its own, then turns the JSON argument text into an array
 * and emits it with the call's id.
 */
#include "features/canvas/views/drawing_bridge.h"

#include "base/log/console.h"

#include <QJsonDocument>

namespace hl {

DrawingBridge::DrawingBridge(QString token, QObject *parent) : QObject(parent), m_token(std::move(token))
{
}

void DrawingBridge::call(const QString &token, const QString &name, const QString &arguments, int id)
{
    if (token != m_token) {
        printWarning(QStringLiteral("Refused a drawing page call without this page's token: ") + name);
        return;
    }
    // Text that does not parse to a JSON array arrives as an empty array, not as an error.
    Q_EMIT called(name, QJsonDocument::fromJson(arguments.toUtf8()).array(), id);
}

} // namespace hl

#include "moc_drawing_bridge.cpp"
