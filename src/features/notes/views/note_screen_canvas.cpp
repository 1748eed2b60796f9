// The open canvas of the notes page: its drawing screen, the saves of what it reports, and its release
// before anything else takes the main area.
#include "base/async/pending_writes.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/canvas/views/drawing_view_module.h"
#include "features/notes/view_models/note_editor_session.h"
#include "features/notes/view_models/note_workspace_view_model.h"
#include "features/notes/views/note_screen.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace hl {

namespace {

const QString drawingKeyPrefix = QStringLiteral("canvas:");

QWidget *unavailableDrawing(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("drawingUnavailable"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(
        theme::styleSheet(QStringLiteral("color: %1; font-size: 16px;"), {theme::secondaryText}));
    return label;
}

// Saves a canvas the drawing screen handed over; true once it is stored. A free function: the screen
// reports its last change when it is destroyed, which may be while the page itself is going; the page
// is touched only after the save, through its guard.
QCoro::Task<bool> saveDrawnCanvas(QPointer<NoteScreen> page, QPointer<NoteWorkspaceViewModel> vm,
                                  CanvasModel canvas)
{
    if (!vm)
        co_return false;
    try {
        co_await vm->updateCanvas(std::move(canvas));
    } catch (...) {
        if (page)
            showMessageBar(page, QStringLiteral("캔버스 저장 중 오류가 발생했습니다: ") +
                                     errorText(std::current_exception()));
        co_return false;
    }
    co_return true;
}

QString drawnCanvasName(const std::shared_ptr<CanvasModel> &canvas)
{
    return canvas && canvas->id ? *canvas->id : QStringLiteral("신규");
}

} // namespace

QWidget *NoteScreen::makeDrawing(const CanvasModel &canvas, QWidget *host)
{
    m_drawnCanvas = std::make_shared<CanvasModel>(canvas);
    m_drawingReports = std::make_shared<bool>(true);
    const QPointer<NoteScreen> self(this);
    const QPointer<NoteWorkspaceViewModel> vm(m_providers.notifier(noteWorkspaceProvider));
    DrawingView::CanvasUpdated reported =
        [self, vm, writes = QPointer<PendingWrites>(m_canvasWrites), reports = m_drawingReports,
         shownIn = QPointer<QWidget>(this)](std::shared_ptr<CanvasModel> updated) {
            if (!*reports)
                return;
            if (writes)
                writes->run(updated->localKey, saveDrawnCanvas(self, vm, *updated));
            else
                spawn(shownIn, saveDrawnCanvas(self, vm, *updated),
                      QStringLiteral("❌ Error saving canvas to Supabase: "));
        };
    try {
        const std::shared_ptr<DrawingViewFactory> factory = m_providers.read(drawingViewFactoryProvider);
        m_drawing = factory->create(m_drawnCanvas, std::move(reported), host);
        return m_drawing;
    } catch (...) {
        printWarning(QStringLiteral("ExcalidrawScreen 생성 실패: ") + errorText(std::current_exception()));
        return unavailableDrawing(errorText(std::current_exception()), host);
    }
}

bool NoteScreen::releaseDrawingFor(const QString &nextKey)
{
    if (!m_content || !m_contentKey.startsWith(drawingKeyPrefix))
        return false;
    const QString leaving = m_contentKey.mid(drawingKeyPrefix.size());
    NoteWorkspaceViewModel *vm = m_providers.notifier(noteWorkspaceProvider);
    const QList<CanvasModel> canvases = vm->state().value().canvases;
    const bool listed = std::any_of(canvases.cbegin(), canvases.cend(),
                                    [&](const CanvasModel &canvas) { return canvas.localKey == leaving; });
    if (!listed || vm->isDeletingCanvas(leaving)) {
        // A canvas on its way out is not saved, not even the change its screen still holds.
        if (m_drawingReports)
            *m_drawingReports = false;
        return false;
    }
    m_releasingDrawing = true;
    const std::chrono::milliseconds gap =
        nextKey.startsWith(drawingKeyPrefix) ? canvasSwitchGap : drawingTransitionGap;
    // Started from the event loop, so that the saves it causes never re-enter this render.
    QTimer::singleShot(
        0, this, [this, gap] { spawn(this, releaseDrawing(gap), QStringLiteral("캔버스 전환 중 오류: ")); });
    return true;
}

QCoro::Task<bool> NoteScreen::saveBeforeExit()
{
    const QPointer<NoteScreen> self(this);
    const QPointer<NoteEditorSession> session(m_session);
    // The drawing hands its scene to a write that the wait below covers.
    if (const QPointer<DrawingView> drawing = m_drawing)
        co_await drawing->saveCurrentDiagram();
    bool saved = true;
    if (session)
        saved = co_await session->saveBeforeExit();
    if (!self)
        co_return saved;
    const bool drawn = co_await m_canvasWrites->settled();
    co_return saved && drawn;
}

QCoro::Task<void> NoteScreen::releaseDrawing(std::chrono::milliseconds gap)
{
    const QPointer<NoteScreen> self(this);
    const QPointer<DrawingView> drawing(m_drawing);
    const QString name = drawnCanvasName(m_drawnCanvas);
    try {
        if (drawing) {
            // The screen hands its scene to the page's save before its page is cleaned up.
            const bool handed = co_await drawing->saveCurrentDiagram();
            if (drawing)
                co_await drawing->fullCleanup();
            if (handed)
                printLine(QStringLiteral("전환 전 캔버스 ") + name + QStringLiteral(" 저장 성공"));
        }
    } catch (...) {
        // The switch goes on: the page must not stay on a drawing it could not release. Its last
        // change may not be stored, and the user is told so.
        const QString error = errorText(std::current_exception());
        printWarning(QStringLiteral("캔버스 전환 중 오류: ") + error);
        if (self)
            showMessageBar(self, drawingNotReleasedText + error);
    }
    if (!self)
        co_return;
    clearContent();
    m_drawingGap->start(gap);
}

} // namespace hl
