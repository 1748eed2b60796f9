#pragma once

#include "base/state/async_notifier.h"
#include "base/state/empty_value.h"
#include "base/state/provider.h"

#include <QString>

#include <QCoroTask>

namespace hl {

// The decisions of the merge-request screens: the note owner accepts or rejects a request, its
// requester withdraws it. Each runs only for a signed-in user; a failure, or a change the database
// did not make, is thrown and kept as the state's error, never passed off as done.
class MergeReviewViewModel : public AsyncNotifier<EmptyValue>
{
    Q_OBJECT
public:
    QCoro::Task<void> accept(QString mergeRequestId);
    QCoro::Task<void> reject(QString mergeRequestId);
    // Deletes the request with both its note versions, then reloads the request and the user's list
    // (which the user's counter counts).
    QCoro::Task<void> deleteRequest(QString mergeRequestId);

protected:
    QCoro::Task<EmptyValue> build() override;

private:
    QString signedInUserId() const;
};

// The one MergeReviewViewModel of the container.
extern const NotifierProvider<MergeReviewViewModel> mergeReviewProvider;

} // namespace hl
