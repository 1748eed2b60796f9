#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>

namespace hl::richtext {

class RichTextController;

// A typing shortcut run when space is pressed on a line that begins with its trigger as a run of its
// own. The handler reports whether it consumed the space.
struct SpaceShortcut
{
    QString trigger;
    std::function<bool(RichTextController &)> handler;
};

// The notes editor's twelve, in the order they are tried: "#" to "#####" (headers 1-5), "-", ">",
// "[]", "```", "*", "**", "1.".
QList<SpaceShortcut> noteSpaceShortcuts();

// Tries `shortcuts` on the caret's line; true when one consumed the space.
bool handleSpace(RichTextController &controller, const QList<SpaceShortcut> &shortcuts);

// The first run of uniformly formatted text of the caret's line; empty when the line starts with an
// embed or is empty.
QString firstTextSegment(const RichTextController &controller);

} // namespace hl::richtext
