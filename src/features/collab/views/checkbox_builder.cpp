#include "features/collab/views/checkbox_builder.h"

namespace hl {

QCheckBox *CheckboxBuilder::build(std::optional<bool> value, OnChanged onChanged, QWidget *parent)
{
    auto *box = new QCheckBox(parent);
    box->setTristate(false);
    box->setChecked(value.value_or(false));
    box->setStyleSheet(QStringLiteral("QCheckBox::indicator:checked { background: #03A9F4;"
                                      " border: 1px solid #0288D1; border-radius: 3px; }"
                                      "QCheckBox::indicator:unchecked { border: 1px solid #9E9E9E;"
                                      " border-radius: 3px; background: white; }"));
    QObject::connect(box, &QCheckBox::stateChanged, box, [onChanged = std::move(onChanged)](int state) {
        if (!onChanged || state == Qt::PartiallyChecked)
            return;
        onChanged(state == Qt::Checked);
    });
    return box;
}

} // namespace hl
