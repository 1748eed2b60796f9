#pragma once

#include "base/state/provider.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace hl {

class ProviderContainer;

// Shows the space picker over `owner`: the ids chosen, or none when it was dismissed or the owner went
// away meanwhile. The picker is the spaces feature's, which stands above the conversations that offer
// space search, so the app hands it in (overrideWith); until then no space is offered.
using SpacePickerDialog = std::function<QCoro::Task<std::optional<QStringList>>(ProviderContainer &providers,
                                                                                QPointer<QWidget> owner)>;

extern const Provider<SpacePickerDialog> spacePickerDialogProvider;

} // namespace hl
