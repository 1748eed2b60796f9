#pragma once

#include "base/state/provider.h"
#include "features/mentions/models/mention_model.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

class QObject;

namespace hl::backend {
class SupabaseClient;
}

namespace hl {

// The `mentions` table.
class MentionRepository
{
public:
    explicit MentionRepository(backend::SupabaseClient &client);

    // The user's mentions, newest first, again after every change of them. A row that cannot be read,
    // or a list the backend refuses for good, ends the stream with that error. Ends when `until` (if
    // given) or the client is destroyed.
    QCoro::AsyncGenerator<QList<MentionModel>> fetchMentions(QString userId, QObject *until = nullptr) const;
    // Stores the mention; the database words its content and refuses a sender other than the
    // signed-in user or a comment that is not the receiver's.
    QCoro::Task<void> createMention(MentionModel mention) const;

private:
    QPointer<backend::SupabaseClient> m_client;
};

// The one MentionRepository, over the container's backend client.
extern const Provider<std::shared_ptr<MentionRepository>> mentionRepo;

} // namespace hl
