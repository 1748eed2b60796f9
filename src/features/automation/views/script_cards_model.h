#pragma once

#include "features/automation/views/browser_cards_model.h"

#include <optional>

namespace hl {

struct CustomScriptModel;

// One card of the saved-scripts panel as drawn.
struct ScriptCardRow
{
    enum class Sharing { None, HiddenCode, ForkEdit };

    BrowserCardRow card;
    int cellCount = 0;
    bool canAdd = false;
    bool canView = false;
    // How another user's public script is shared; None for own and private scripts.
    Sharing sharing = Sharing::None;

    static ScriptCardRow of(const CustomScriptModel &script, const std::optional<QString> &viewer);

    friend bool operator==(const ScriptCardRow &, const ScriptCardRow &) = default;
};

// The cards of the saved-scripts panel, known by their scripts' ids.
class ScriptCardsModel : public BrowserCardsModel<ScriptCardRow>
{
    Q_OBJECT
public:
    enum ScriptRole {
        CellCountRole = FirstKindRole,
        CanAddRole,
        CanViewRole,
        SharingRole,
    };

    using BrowserCardsModel::BrowserCardsModel;

private:
    QVariant kindData(const ScriptCardRow &row, int role) const override;
};

} // namespace hl
