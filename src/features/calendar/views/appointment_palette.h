#pragma once

#include <QColor>
#include <QList>

namespace hl {

// The colours offered for an appointment in the new and edit dialogs, in the order shown.
QList<QColor> appointmentPalette();

} // namespace hl
