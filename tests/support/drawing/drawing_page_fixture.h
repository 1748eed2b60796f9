#pragma once

#include "features/canvas/models/canvas_model.h"
#include "features/canvas/views/excalidraw_screen.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace hl::test {

class SignedInUser;

// The bundled drawing page, as the build made it.
QString drawingPagePath();

// A canvas row of `user` with the given content; gives the canvas as stored.
std::shared_ptr<CanvasModel> storedCanvas(SignedInUser &user, const QString &title, const QString &content);
// The content of a canvas row.
QString storedContent(const QString &canvasId);

// A drawing screen shown offscreen for a canvas of `user`, in a browser profile of its own. Every
// canvas it hands back is saved to the backend as the notes screen does; exports go to exportFolder()
// (or the picker is cancelled, when so asked).
class DrawingScreenHost
{
public:
    DrawingScreenHost(SignedInUser &user, std::shared_ptr<CanvasModel> canvas, bool cancelPicker = false);
    ~DrawingScreenHost();

    ExcalidrawScreen &screen() { return *m_screen; }
    QString exportFolder() const { return m_exports.filePath(QStringLiteral("picked")); }
    QString exportRoot() const { return m_exports.path(); }
    // The content of every canvas the screen handed back, in order.
    const QStringList &handedOver() const { return m_handedOver; }
    // Waits (on the screen's state) until the stored scene has been handed to the page.
    bool waitUntilLoaded();
    // Runs a script in the page and gives its value.
    QVariant evaluate(const QString &script);
    // Runs a script whose value is a promise; gives what it resolved to, as JSON text.
    QString evaluateAsync(const QString &script);

private:
    SignedInUser &m_user;
    QTemporaryDir m_profile;
    QTemporaryDir m_exports;
    QStringList m_handedOver;
    std::unique_ptr<ExcalidrawScreen> m_screen;
};

} // namespace hl::test
