#include "features/notes/view_models/merge_request_records.h"

#include "base/state/provider_container.h"
#include "features/notes/repo/note_repository.h"

namespace hl {

MergeRequestRecords::MergeRequestRecords(ProviderContainer &providers)
    : m_repository(providers.read(noteRepository))
{
}

// Each call holds the repository itself, so it lasts as long as the call even when this object goes.

QCoro::Task<MergeRequestModel> MergeRequestRecords::fetchMergeRequest(QString mergeRequestId) const
{
    const std::shared_ptr<NoteRepository> repository = m_repository;
    MergeRequestModel request = co_await repository->getMergeRequest(std::move(mergeRequestId));
    co_return request;
}

QCoro::Task<void> MergeRequestRecords::deleteMergeRequestAndFork(QString mergeRequestId) const
{
    const std::shared_ptr<NoteRepository> repository = m_repository;
    co_await repository->deleteMergeRequestAndFork(std::move(mergeRequestId));
}

} // namespace hl
