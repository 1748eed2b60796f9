/*
 * Connects page-side providers to the features that implement them. bridgeFeatures() overrides
 * three providers with factories, which return the space picker function, the maker of the
 * space-files panel and a pair of functions over the stream of spaces. The pages thus work through
 * plain functions and need no type of the other feature.
 */
#include "app/feature_bridges.h"

#include "base/state/provider_container.h"
#include "features/ai/views/space_picker_dialog.h"
#include "features/chat/view_models/visible_spaces.h"
#include "features/chat/views/space_files_slot.h"
#include "features/spaces/view_models/spaces_view_model.h"
#include "features/spaces/views/space_files_panel.h"
#include "features/spaces/views/space_screen_dialog.h"

#include <QPointer>

namespace hl {

namespace {

SpaceFilesPanelParts makeSpaceFilesPanel(ProviderContainer &providers, const QStringList &spaceIds,
                                         bool collapsed, std::function<void()> toggleCollapse,
                                         QWidget *parent)
{
    auto *panel = new SpaceFilesPanel(providers, spaceIds, collapsed, std::move(toggleCollapse), parent);
    // The caller may keep setCollapsed longer than the panel lives; the guard then makes the call
    // do nothing.
    return {.widget = panel, .setCollapsed = [guard = QPointer<SpaceFilesPanel>(panel)](bool isCollapsed) {
                if (guard)
                    guard->setCollapsed(isCollapsed);
            }};
}

VisibleSpaces visibleSpacesOfSpaces()
{
    return VisibleSpaces{
        .watch =
            [](ProviderContainer &providers, std::function<void()> onChange) {
                return providers.watch(spacesStreamProvider, onChange);
            },
        .current = [](ProviderContainer &providers) -> std::optional<QHash<QString, QString>> {
            const AsyncValue<QList<SpaceModel>> listed = providers.read(spacesStreamProvider);
            // A list that is reloading counts as unknown even if it still has a value. Callers can
            // so tell nullopt, not known yet, from an empty hash, no spaces.
            if (!listed.hasValue() || listed.isLoading())
                return std::nullopt;
            QHash<QString, QString> titles;
            for (const SpaceModel &space : listed.value())
                titles.insert(space.id, space.title);
            return titles;
        },
    };
}

} // namespace

void bridgeFeatures(ProviderContainer &providers)
{
    providers.overrideWith(spacePickerDialogProvider, [](Ref &) { return SpacePickerDialog(pickSpaces); });
    providers.overrideWith(spaceFilesPanelProvider,
                           [](Ref &) { return SpaceFilesPanelMaker(makeSpaceFilesPanel); });
    providers.overrideWith(visibleSpacesProvider, [](Ref &) { return visibleSpacesOfSpaces(); });
}

} // namespace hl
