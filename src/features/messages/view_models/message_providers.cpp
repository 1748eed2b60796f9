/*
 * Builds the message repository over the process's backend client and, through it, a stream per
 * user id that ends with its provider's lifetime.
 */
#include "features/messages/view_models/message_providers.h"

#include "features/accounts/repo/process_backend_client.h"

namespace hl {

const Provider<std::shared_ptr<MessageRepository>> messageRepo{[](Ref &) {
    return std::make_shared<MessageRepository>(processBackendClient());
}};

const StreamProviderFamily<bool, QString> hasNewMessageStreamProvider{
    [](Ref &ref, QString userId) { return ref.watch(messageRepo)->hasNewMessage(userId, ref.lifetime()); },
    Disposal::AutoDispose};

} // namespace hl
