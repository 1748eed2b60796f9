/*
 * Sends every save through one path: createCanvas() sets the signed-in user's id as creator,
 * updateCanvas() passes on a plain copy, and both end in save(), which waits in the queue under
 * the canvas's local key. The ids kept in m_insertedIds turn a later save of an id-less canvas
 * into one of the row already made. Deleting does not go through the queue.
 */
#include "features/canvas/view_models/canvas_view_model.h"

#include "backend/auth/user.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "base/state/ref.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/canvas/repo/canvas_repository.h"

#include <QDateTime>

#include <exception>

namespace hl {

CanvasViewModel::CanvasViewModel() = default;

CanvasViewModel::~CanvasViewModel() = default;

QCoro::Task<EmptyValue> CanvasViewModel::build()
{
    co_return EmptyValue{};
}

std::shared_ptr<CanvasRepository> CanvasViewModel::repository()
{
    // Read on first use and then kept, so later calls share one repository.
    if (!m_canvasRepository)
        m_canvasRepository = ref().read(canvasRepositoryProvider);
    return m_canvasRepository;
}

QCoro::Task<QString> CanvasViewModel::signedInUserId()
{
    const std::optional<backend::User> user = co_await ref().container().future(authStateProvider);
    if (!user)
        throw AppException(QStringLiteral("Nobody is signed in."));
    co_return user->id();
}

QCoro::Task<QString> CanvasViewModel::createCanvas(CanvasModel canvas)
{
    const auto guard = keepAlive();
    CanvasModel::Changes owner;
    owner.creatorId = co_await signedInUserId();
    co_return co_await save(canvas.copyWith(owner));
}

QCoro::Task<QString> CanvasViewModel::updateCanvas(CanvasModel canvas)
{
    const auto guard = keepAlive();
    co_return co_await save(canvas.copyWith());
}

QCoro::Task<QString> CanvasViewModel::save(CanvasModel canvas)
{
    const auto guard = keepAlive();
    // Taken before waiting: a queued save may get its turn after the container has let go of this
    // view model. The repository then still writes while its client lives, and fails once it is gone.
    std::shared_ptr<CanvasRepository> canvases;
    try {
        canvases = repository();
    } catch (...) {
        // Nothing has been acquired yet, so this path has no key to release.
        setError(std::current_exception());
        throw;
    }
    const QString key = canvas.localKey;
    co_await m_saves.acquire(key);
    std::exception_ptr failure;
    QString id;
    try {
        // Looked up only after acquire(), since the id may have arrived during the wait. Two quick
        // saves of a new canvas both come without an id: the first stores the id it gets under the
        // key, and the second picks it up here.
        if (!canvas.id && m_insertedIds.contains(key))
            canvas.id = m_insertedIds.value(key);
        id = co_await canvases->saveCanvas(canvas);
        m_insertedIds.insert(key, id);
        setData(EmptyValue{});
    } catch (...) {
        // Kept instead of thrown at once, so that a failed save also gives its key back; otherwise
        // later saves of this canvas would wait for good.
        failure = std::current_exception();
    }
    m_saves.release(key);
    if (failure) {
        setError(failure);
        std::rethrow_exception(failure);
    }
    co_return id;
}

QCoro::Task<void> CanvasViewModel::deleteCanvas(QString id)
{
    const auto guard = keepAlive();
    try {
        const QString userId = co_await signedInUserId();
        co_await repository()->deleteCanvas(std::move(id), userId);
    } catch (...) {
        setError(std::current_exception());
        throw;
    }
}

const NotifierProvider<CanvasViewModel> canvasProvider;

} // namespace hl

#include "moc_canvas_view_model.cpp"
