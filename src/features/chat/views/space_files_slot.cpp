/*
 * Supplies the default maker, whose result has a null widget, which callers must take as no panel.
 */
#include "features/chat/views/space_files_slot.h"

namespace hl {

const Provider<SpaceFilesPanelMaker> spaceFilesPanelProvider{[](Ref &) {
    return SpaceFilesPanelMaker([](ProviderContainer &, const QStringList &, bool, std::function<void()>,
                                   QWidget *) { return SpaceFilesPanelParts{}; });
}};

} // namespace hl
