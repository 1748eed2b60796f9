#pragma once

class QTextTable;

namespace hl {

// Gives a table that Markdown made the look of the app's answers: thin collapsed lines, padded cells,
// as wide as the text with even columns, and a tinted header row.
void frameMarkdownTable(QTextTable *table);

} // namespace hl
