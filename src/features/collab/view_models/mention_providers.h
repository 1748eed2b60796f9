#pragma once

#include "base/state/provider.h"
#include "features/collab/models/mention_model.h"
#include "features/collab/repo/mention_repository.h"

#include <QList>
#include <QString>

#include <memory>

namespace hl {

// The one MentionRepository, over the process's backend client.
extern const Provider<std::shared_ptr<MentionRepository>> mentionRepo;

// The live list of a user's mentions, newest first. Once started it follows the table for the life of
// the container, also while nobody watches it.
extern const StreamProviderFamily<QList<MentionModel>, QString> mentionStreamProvider;

} // namespace hl
