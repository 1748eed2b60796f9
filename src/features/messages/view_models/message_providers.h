#pragma once

#include "base/state/provider.h"
#include "features/messages/repo/message_repository.h"

#include <QString>

#include <memory>

namespace hl {

// The one MessageRepository, over the process's backend client.
extern const Provider<std::shared_ptr<MessageRepository>> messageRepo;

// Whether the user has an unread direct message; released when nobody watches it.
extern const StreamProviderFamily<bool, QString> hasNewMessageStreamProvider;

} // namespace hl
