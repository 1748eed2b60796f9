#pragma once

#include <QStringList>

class QTextDocument;

namespace hl::test {

// The texts of the blocks of `document` whose lines are not spaced at `percent` of their height (a
// proportional line height): empty when every block is, so a comparison names the lines that are not.
QStringList blocksNotSpacedAt(const QTextDocument &document, int percent);

} // namespace hl::test
