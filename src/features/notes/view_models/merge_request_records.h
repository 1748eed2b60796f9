#pragma once

#include "features/notes/models/merge_request_model.h"

#include <QString>

#include <QCoroTask>

#include <memory>

namespace hl {

class NoteRepository;
class ProviderContainer;

// The stored merge requests, for a review that reads one back after changing it (to tell a write the
// database skipped from one that took) and for the requester's withdrawal. It takes the repository
// when made, so a task that waits in between needs no container after the first wait. Failures reach
// the caller.
class MergeRequestRecords
{
public:
    explicit MergeRequestRecords(ProviderContainer &providers);

    QCoro::Task<MergeRequestModel> fetchMergeRequest(QString mergeRequestId) const;
    // The request with its proposed version and its snapshot of the note, all or none; only the
    // requester's call deletes anything.
    QCoro::Task<void> deleteMergeRequestAndFork(QString mergeRequestId) const;

private:
    std::shared_ptr<NoteRepository> m_repository;
};

} // namespace hl
