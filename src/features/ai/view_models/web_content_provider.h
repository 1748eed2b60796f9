#pragma once

#include "base/state/notifier_provider.h"
#include "features/ai/view_models/web_content_notifier.h"

namespace hl {

// Lives as long as the process, so the pages survive the screens that show them.
extern const NotifierProvider<WebContentNotifier> webContentProvider;

} // namespace hl
