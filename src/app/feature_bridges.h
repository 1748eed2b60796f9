#pragma once

namespace hl {

class ProviderContainer;

// Hands the pages what a higher feature makes for them: a page never stands on the feature that
// makes its space picker, its space-files panel or its list of visible spaces, so the app plugs
// those in here (the process at start-up; a test that shows them, before it opens the page).
void bridgeFeatures(ProviderContainer &providers);

} // namespace hl
