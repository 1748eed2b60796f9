#pragma once

#include "base/state/provider.h"

#include <QStringList>
#include <QWidget>

#include <functional>

namespace hl {

class ProviderContainer;

// The panel listing the chosen spaces' files, and how to fold it to its narrow strip or open it again.
struct SpaceFilesPanelParts
{
    QWidget *widget = nullptr;
    std::function<void(bool collapsed)> setCollapsed;
};

// Builds the chat page's space-files panel for `spaceIds` under `parent`; `toggleCollapse` is its
// fold button. The panel is the spaces feature's, which stands above the chat page, so the app hands
// it in (overrideWith); until then none is built and the slot stays empty.
using SpaceFilesPanelMaker = std::function<SpaceFilesPanelParts(
    ProviderContainer &providers, const QStringList &spaceIds, bool collapsed,
    std::function<void()> toggleCollapse, QWidget *parent)>;

extern const Provider<SpaceFilesPanelMaker> spaceFilesPanelProvider;

} // namespace hl
