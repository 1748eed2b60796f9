/*
 * Carries out accept, reject and delete for a merge request, and reports a rejection or deletion
 * as failed when the stored request shows that it did not take. Accept and reject first look up
 * the signed-in user, then hand the work to the notes view model; deletion goes to the stored
 * records directly. Reject and delete read the request back afterwards through statusOf. The work
 * runs as a task given to track, and a deletion ends by invalidating the providers that read merge
 * requests.
 */
#include "features/notes/view_models/merge_review_view_model.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "base/state/ref.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/notes/view_models/merge_request_records.h"
#include "features/notes/view_models/note_view_model.h"

#include <QPointer>

#include <exception>
#include <memory>

namespace hl {

namespace {

// Whether the request still exists, and with what status; a read that fails for another reason
// than a missing row is passed on.
QCoro::Task<std::optional<QString>> statusOf(MergeRequestRecords requests, QString mergeRequestId)
{
    // An AppException from the read counts as a missing row and gives an empty result; other
    // exceptions pass on to the caller.
    std::optional<QString> status;
    bool missing = false;
    try {
        const MergeRequestModel request = co_await requests.fetchMergeRequest(mergeRequestId);
        status = request.status;
    } catch (const AppException &) {
        missing = true;
    }
    if (missing)
        co_return std::nullopt;
    co_return status;
}

} // namespace

QCoro::Task<EmptyValue> MergeReviewViewModel::build()
{
    co_return EmptyValue{};
}

// Throws instead of returning an empty id, so a caller that gets a result has a signed-in user.
QString MergeReviewViewModel::signedInUserId() const
{
    const std::optional<backend::User> user = currentUser(ref().container());
    if (!user)
        throw AppException(QStringLiteral("Nobody is signed in."));
    return user->id();
}

QCoro::Task<void> MergeReviewViewModel::accept(QString mergeRequestId)
{
    const auto guard = keepAlive();
    // The lambda captures nothing and takes its values as parameters: a coroutine keeps its
    // parameters in its own frame, while captures would stay in the lambda object, which may be
    // gone when the task resumes.
    auto work = [](QPointer<NoteViewModel> notes, QString userId,
                   QString mergeRequestId) -> QCoro::Task<void> {
        if (!notes)
            throw AppException(QStringLiteral("The notes workspace is gone."));
        co_await notes->acceptMergeRequest(mergeRequestId, userId);
    };
    QString userId;
    std::exception_ptr signedOut;
    try {
        userId = signedInUserId();
    } catch (...) {
        signedOut = std::current_exception();
    }
    // Being signed out fails before track is reached, so the error is put into the state by hand
    // before it is thrown to the caller.
    if (signedOut) {
        setError(signedOut);
        std::rethrow_exception(signedOut);
    }
    const QPointer<NoteViewModel> notes = ref().container().notifier(noteProvider);
    QCoro::Task<void> accepting = work(notes, userId, mergeRequestId);
    co_await track(std::move(accepting));
}

QCoro::Task<void> MergeReviewViewModel::reject(QString mergeRequestId)
{
    const auto guard = keepAlive();
    auto work = [](QPointer<NoteViewModel> notes, MergeRequestRecords requests,
                   QString mergeRequestId) -> QCoro::Task<void> {
        if (!notes)
            throw AppException(QStringLiteral("The notes workspace is gone."));
        co_await notes->rejectMergeRequest(mergeRequestId);
        // A write the database skipped (not the note's owner, the request withdrawn) reports no error.
        const std::optional<QString> status = co_await statusOf(requests, mergeRequestId);
        // An empty status, from a request that no longer exists, also differs from "rejected" and
        // so fails here.
        if (status != QStringLiteral("rejected"))
            throw AppException(QStringLiteral("The merge request could not be rejected."));
    };
    std::exception_ptr signedOut;
    try {
        signedInUserId();
    } catch (...) {
        signedOut = std::current_exception();
    }
    if (signedOut) {
        setError(signedOut);
        std::rethrow_exception(signedOut);
    }
    const QPointer<NoteViewModel> notes = ref().container().notifier(noteProvider);
    QCoro::Task<void> rejecting = work(notes, MergeRequestRecords(ref().container()), mergeRequestId);
    co_await track(std::move(rejecting));
}

QCoro::Task<void> MergeReviewViewModel::deleteRequest(QString mergeRequestId)
{
    const auto guard = keepAlive();
    auto work = [](MergeRequestRecords requests, QString mergeRequestId) -> QCoro::Task<void> {
        co_await requests.deleteMergeRequestAndFork(mergeRequestId);
        // Here the missing row is the success: a status of whatever value means the request is
        // still stored.
        const std::optional<QString> status = co_await statusOf(requests, mergeRequestId);
        if (status)
            throw AppException(QStringLiteral("The merge request could not be deleted."));
    };
    QCoro::Task<void> deleting = work(MergeRequestRecords(ref().container()), mergeRequestId);
    co_await track(std::move(deleting));
    // Runs after the deletion was confirmed, so a reload no longer finds the row. The user's list
    // is invalidated only while someone is signed in, because it is keyed by user id.
    ref().container().invalidate(selectedMergeRequestProvider(mergeRequestId));
    if (const std::optional<backend::User> user = currentUser(ref().container()))
        ref().container().invalidate(userMergeRequestsProvider(user->id()));
}

const NotifierProvider<MergeReviewViewModel> mergeReviewProvider;

} // namespace hl

#include "moc_merge_review_view_model.cpp"
