/*
 * Turns a script and its viewer into a row of display values, then hands those out by role;
 * whether the viewer may add the script or see its code is settled once, when the row is built,
 * not while painting.
 */
#include "features/automation/views/script_cards_model.h"

#include "features/automation/models/custom_script_model.h"

namespace hl {

namespace {

ScriptCardRow::Sharing sharingOf(const CustomScriptModel &script, bool own)
{
    // Ownership comes first, so owners get no sharing mark even on a public script. For others, a
    // public script with any level but viewOnlyLevel counts as ForkEdit.
    if (own || !script.isPublic)
        return ScriptCardRow::Sharing::None;
    return script.shareLevel == ScriptAccess::viewOnlyLevel ? ScriptCardRow::Sharing::HiddenCode
                                                            : ScriptCardRow::Sharing::ForkEdit;
}

} // namespace

ScriptCardRow ScriptCardRow::of(const CustomScriptModel &script, const std::optional<QString> &viewer)
{
    const bool own = script.access().isOwnedBy(viewer);
    return {.card = BrowserCardRow::of(script, script.userId, own),
            .cellCount = int(script.customScriptCells.size()),
            .canAdd = script.canAddToScenario(viewer),
            .canView = script.canViewCode(viewer),
            .sharing = sharingOf(script, own)};
}

QVariant ScriptCardsModel::kindData(const ScriptCardRow &row, int role) const
{
    switch (role) {
    case CellCountRole:
        return row.cellCount;
    case CanAddRole:
        return row.canAdd;
    case CanViewRole:
        return row.canView;
    case SharingRole:
        // Sent as an int, which ScriptCardDelegate casts back to Sharing.
        return int(row.sharing);
    default:
        return {};
    }
}

} // namespace hl

#include "moc_script_cards_model.cpp"
