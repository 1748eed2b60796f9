#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace hl {

// The scripts the drawing screen runs in its page. Values are written into them as JSON literals,
// never pasted as text.
namespace drawing_page_scripts {

// Injected before the page's own scripts: window.hearthloomHost.callHandler(name, ...args), a promise
// of the host handler's answer, over the web channel (the channel's own script must run first). Every
// call carries `token`, which only this script knows: a frame of another site cannot call the host.
QString hostBridge(const QString &token);
// The host's answer to call `id` of the page.
QString settleCall(int id, const QJsonValue &result);
// Waits for the drawing app and defines getExcalidrawAPI() over the storage item.
QString setup();
// Whether the drawing app is up: true or false.
QString readinessProbe();
// Hands a scene to window.loadDiagramData and answers its result, or { success: false, message }.
QString handOver(const QJsonArray &elements, const QJsonObject &appState, const QJsonObject &files);
// Whether the page offers what the host uses: true or false.
QString libraryProbe();
// JSON text { item: the storage item or null, userActed: true when the user touched the page }.
QString storedScene();
// The scene as JSON text from the drawing app's live state, or null.
QString liveScene();
// Stops every timeout and interval of the page.
QString clearTimers();
// Clears the page's local and session storage and its IndexedDB databases.
QString clearStorage();
// Catches the page's exports and hands them to saveFile / handleBlobUrl; saves every 30 seconds.
QString exportInterception();
// Reads a blob URL and hands its bytes to saveFile under `name` and the type's extension.
QString blobReading(const QString &url, const QString &name);

} // namespace drawing_page_scripts

} // namespace hl
