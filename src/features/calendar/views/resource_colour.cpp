/*
 * Picks a user's colour by the id's stable hash modulo the palette size, so the palette must not
 * be empty.
 */
#include "features/calendar/views/resource_colour.h"

#include "features/calendar/views/stable_hash.h"
#include "ui/theme_palettes.h"

#include <QList>

namespace hl {

QColor resourceColourOf(const QString &userId)
{
    const QList<QColor> palette = theme::appointmentPalette();
    return palette.at(int(stableHashOf(userId) % quint32(palette.size())));
}

} // namespace hl
