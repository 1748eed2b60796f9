/*
 * Shows the drawing screen for a stored canvas and lets a test drive its page by script. Canvases
 * are created through the app's canvas notifier, while their content is read back by SQL. A canvas
 * handed back by the screen is noted and then saved by a spawned task, so a test has to wait
 * before it expects the new content in the database.
 */
#include "support/drawing/drawing_page_fixture.h"

#include "base/async/spawn.h"
#include "features/canvas/view_models/canvas_view_model.h"
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"

#include <QDir>
#include <QTest>

#include <QCoroTask>

namespace hl::test {

QString drawingPagePath()
{
    return QStringLiteral(HL_BINARY_DIR "/src/drawing/index.html");
}

std::shared_ptr<CanvasModel> storedCanvas(SignedInUser &user, const QString &title, const QString &content)
{
    CanvasModel canvas;
    canvas.title = title;
    canvas.content = content;
    auto *canvases = user.providers().notifier(canvasProvider);
    // The returned id and the owner are filled into the local copy; the row isn't read again.
    canvas.id = hl::test::waitFor(canvases->createCanvas(canvas));
    canvas.creatorId = user.userId();
    return std::make_shared<CanvasModel>(canvas);
}

QString storedContent(const QString &canvasId)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral("select content from public.canvases where id = $1"), {canvasId});
}

DrawingScreenHost::DrawingScreenHost(SignedInUser &user, std::shared_ptr<CanvasModel> canvas,
                                     bool cancelPicker)
    : m_user(user)
{
    QDir(m_exports.path()).mkdir(QStringLiteral("picked"));
    ExcalidrawScreen::Options options;
    options.pagePath = drawingPagePath();
    options.profileFolder = m_profile.path();
    const QString folder = exportFolder();
    // An empty path stands for a cancelled picker. The folder is captured by value because the
    // picker can run after the constructor's locals are gone.
    options.pickFolder = [folder, cancelPicker]() -> QCoro::Task<QString> {
        co_return cancelPicker ? QString() : folder;
    };
    ProviderContainer *providers = &m_user.providers();
    m_screen = std::make_unique<ExcalidrawScreen>(
        std::move(canvas),
        [this, providers](std::shared_ptr<CanvasModel> updated) {
            // Noted before the save starts, so handedOver() also lists canvases whose save is
            // unfinished or fails.
            m_handedOver.append(updated->content);
            spawn(providers->notifier(canvasProvider)->updateCanvas(*updated),
                  QStringLiteral("Error saving canvas: "));
        },
        options);
    m_screen->resize(1100, 760);
    m_screen->show();
}

DrawingScreenHost::~DrawingScreenHost() = default;

bool DrawingScreenHost::waitUntilLoaded()
{
    // The first start of the browser engine on a loaded machine takes a while.
    return hl::test::waitUntil([this] { return m_screen->isContentLoaded(); }, 90000);
}

QVariant DrawingScreenHost::evaluate(const QString &script)
{
    return hl::test::waitFor(m_screen->evaluateJavaScript(script), 30000);
}

QString DrawingScreenHost::evaluateAsync(const QString &script)
{
    // A slot of its own for each call keeps a late result of a timed-out script from being taken
    // for the answer to a later one.
    static int next = 0;
    const QString slot = QStringLiteral("__testAnswer%1").arg(++next);
    // The slot stays undefined until the promise settles. An undefined result is stored as the
    // text null, so it still counts as an answer, and a rejection arrives as an object with an
    // error field. The closing true gives evaluate() a plain value to return at once.
    evaluate(QStringLiteral("window.%1 = undefined; Promise.resolve(%2).then("
                            "(value) => { window.%1 = JSON.stringify(value === undefined ? null : value); }, "
                            "(error) => { window.%1 = JSON.stringify({ error: String(error) }); }); true")
                 .arg(slot, script));
    QString answer;
    const bool answered = hl::test::waitUntil(
        [&] {
            const QVariant value = evaluate(QStringLiteral("window.") + slot);
            answer = value.toString();
            // An invalid or null value means the slot isn't filled yet, so polling goes on.
            return value.isValid() && !value.isNull();
        },
        30000);
    // This text isn't valid JSON, so it can't be confused with a real result.
    return answered ? answer : QStringLiteral("(no answer)");
}

} // namespace hl::test
