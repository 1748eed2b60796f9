#pragma once

#include <QColor>
#include <QList>

// The sets of colours a user picks from. What is picked is stored with the user's data (an
// appointment's colour, a note's text and highlight), so a change here changes only what is offered
// from then on, never what was saved.
namespace hl::theme {

// An appointment's colour in the new and edit dialogs, in the order shown.
QList<QColor> appointmentPalette();

// A note's text and highlight colours in the selection toolbar, in the order shown: the primary
// colours of the Material palette from red to deep orange, then black.
QList<QColor> notePalette();

} // namespace hl::theme
