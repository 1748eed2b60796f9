/*
 * Supplies the default picker, which completes at once with no value, just as a dismissed one
 * does.
 */
#include "features/ai/views/space_picker_dialog.h"

namespace hl {

namespace {

QCoro::Task<std::optional<QStringList>> noSpacePicker(ProviderContainer &, QPointer<QWidget>)
{
    co_return std::nullopt;
}

} // namespace

const Provider<SpacePickerDialog> spacePickerDialogProvider{[](Ref &) {
    return SpacePickerDialog(noSpacePicker);
}};

} // namespace hl
