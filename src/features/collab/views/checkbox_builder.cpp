/*
 * Creates a styled two-state check box that reports user and program changes through a callback,
 * treating a missing starting value as unchecked.
 */
#include "features/collab/views/checkbox_builder.h"

#include "ui/theme_style.h"

namespace hl {

QCheckBox *CheckboxBuilder::build(std::optional<bool> value, OnChanged onChanged, QWidget *parent)
{
    auto *box = new QCheckBox(parent);
    box->setTristate(false);
    // Set before the signal is connected, so the starting value is not reported as a change.
    box->setChecked(value.value_or(false));
    box->setStyleSheet(
        theme::styleSheet(QStringLiteral("QCheckBox::indicator:checked { background: %1;"
                                         " border: 1px solid %2; border-radius: 3px; }"
                                         "QCheckBox::indicator:unchecked { border: 1px solid %3;"
                                         " border-radius: 3px; background: %4; }"),
                          {theme::link, theme::accentStrong, theme::faintText, theme::pageBackground}));
    QObject::connect(box, &QCheckBox::stateChanged, box, [onChanged = std::move(onChanged)](int state) {
        // The callback may be empty, in which case changes are ignored.
        if (!onChanged || state == Qt::PartiallyChecked)
            return;
        onChanged(state == Qt::Checked);
    });
    return box;
}

} // namespace hl
