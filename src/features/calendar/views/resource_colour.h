#pragma once

#include <QColor>
#include <QString>

namespace hl {

// The colour of a user's row in the timeline views: one of the appointment palette's, picked from the
// user's id alone, so a person keeps one colour from one start of the app to the next.
QColor resourceColourOf(const QString &userId);

} // namespace hl
