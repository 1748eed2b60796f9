/*
 * Reading a user's mention stream watches the repository provider first, then asks that repository
 * for the user's mentions, tied to the ref's lifetime.
 */
#include "features/collab/view_models/mention_providers.h"

#include "features/accounts/repo/process_backend_client.h"

namespace hl {

const Provider<std::shared_ptr<MentionRepository>> mentionRepo{[](Ref &) {
    return std::make_shared<MentionRepository>(processBackendClient());
}};

const StreamProviderFamily<QList<MentionModel>, QString> mentionStreamProvider{[](Ref &ref, QString userId) {
    return ref.watch(mentionRepo)->fetchMentions(userId, ref.lifetime());
}};

} // namespace hl
