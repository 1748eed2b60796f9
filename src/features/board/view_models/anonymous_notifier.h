#pragma once

#include "base/state/notifier_provider.h"
#include "base/state/state_notifier.h"
#include "features/board/models/anonymous_state.h"

#include <QString>

#include <optional>

namespace hl {

// The board's alias state for the whole process; starts with the mode off and no alias.
class AnonymousNotifier : public StateNotifier<AnonymousState>
{
    Q_OBJECT
public:
    // Without a name the current alias stays, so switching off keeps it.
    void setAnonymous(bool isAnonymous, std::optional<QString> name = std::nullopt);

protected:
    AnonymousState build() override;
};

// Kept for the life of the container, so the mode and the alias survive leaving the board.
extern const NotifierProvider<AnonymousNotifier> anonymousProvider;

} // namespace hl
