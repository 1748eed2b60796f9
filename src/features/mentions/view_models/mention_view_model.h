#pragma once

#include "base/state/async_notifier.h"
#include "base/state/empty_value.h"
#include "base/state/provider.h"
#include "features/mentions/models/mention_model.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace hl {

// Writes the mentions that tell a user about a reply to their comment.
class MentionViewModel : public AsyncNotifier<EmptyValue>
{
    Q_OBJECT
public:
    // Stores one mention with a fresh id, stamped now, unread. Loading while it runs; a failure becomes
    // the state's error and is thrown.
    QCoro::Task<void> createMention(QString boardId, QString commentId, QString content, QString fromUserId,
                                    QString toUserId, bool isAnonymous = false,
                                    std::optional<QString> anonymousName = std::nullopt);

protected:
    QCoro::Task<EmptyValue> build() override;
};

// The one MentionViewModel of the container.
extern const NotifierProvider<MentionViewModel> mentionProvider;

// The live list of a user's mentions, newest first. Once started it follows the table for the life of
// the container, also while nobody watches it.
extern const StreamProviderFamily<QList<MentionModel>, QString> mentionStreamProvider;

} // namespace hl
