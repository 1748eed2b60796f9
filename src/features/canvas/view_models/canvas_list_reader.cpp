#include "features/canvas/view_models/canvas_list_reader.h"

#include "base/state/provider_container.h"
#include "features/canvas/repo/canvas_repository.h"

namespace hl {

CanvasListReader::CanvasListReader(ProviderContainer &providers)
    : m_repository(providers.read(canvasRepositoryProvider))
{
}

QCoro::Task<QList<CanvasModel>> CanvasListReader::fetchMyCanvases(QString userId) const
{
    // Held by the task, so the repository lasts as long as the read even when this reader goes.
    const std::shared_ptr<CanvasRepository> repository = m_repository;
    QList<CanvasModel> canvases = co_await repository->fetchMyCanvases(std::move(userId));
    co_return canvases;
}

} // namespace hl
