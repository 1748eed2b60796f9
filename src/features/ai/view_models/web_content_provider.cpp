/*
 * Defines the provider object through which the web content list is reached.
 */
#include "features/ai/view_models/web_content_provider.h"

namespace hl {

const NotifierProvider<WebContentNotifier> webContentProvider;

} // namespace hl
