/*
 * Turns a user id into a stream from the message repository, bound to the lifetime of its
 * provider.
 */
#include "features/messages/view_models/new_message_indicator.h"

#include "features/messages/repo/message_repository.h"

namespace hl {

const StreamProviderFamily<bool, QString> hasNewMessageStreamProvider{
    [](Ref &ref, QString userId) { return ref.watch(messageRepo)->hasNewMessage(userId, ref.lifetime()); },
    Disposal::AutoDispose};

} // namespace hl
