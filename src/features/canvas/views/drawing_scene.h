#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace hl {

// The drawing scene stored in `canvases.content`: { type, version, source, elements, appState, files }.
namespace drawing_scene {

// The drawing app's public site, written as every scene's `source`.
QString source();
// The view settings a handed-over scene starts from; a stored `appState` is laid over them.
QJsonObject defaultAppState();
// What a scene without `appState` gets: only the white background.
QJsonObject minimalAppState();

// The scene a change payload of the page makes, or none when the payload is not an object or holds
// none of `elements`, `appState` and `files`.
std::optional<QJsonObject> fromChange(const QJsonValue &payload);

// How many elements a scene (or a stored content text) shows; 0 for anything unreadable.
int elementCount(const QJsonObject &scene);
int elementCount(const QString &content);

// What the page gets of a stored scene: its elements, its view settings over the defaults (without
// the live `collaborators`) and the embedded files that are well-formed base64 data URLs, each with
// its `id` and a `created` time. `lines` are the console's account of it.
struct HandOver
{
    QJsonArray elements;
    QJsonObject appState;
    QJsonObject files;
    QStringList lines;
    // Whether the stored scene holds a list of elements at all (an empty one is a drawing the user
    // cleared); without one the drawing itself is missing from what was stored.
    bool hasElements = false;
};

// Throws AppException when `content` is not a JSON object or a file's data URL or type has the wrong
// kind of value; `nowMs` stamps files without a creation time.
HandOver handOver(const QString &content, qint64 nowMs);

} // namespace drawing_scene

} // namespace hl
