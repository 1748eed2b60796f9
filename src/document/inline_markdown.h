#pragma once

#include "document/inline_run.h"

#include <QList>
#include <QString>

namespace hl::document {

// The Markdown of one line's runs: bold, italic, strike-through, inline code and links as markup,
// links to notes, canvases and PDFs as their names, images as Markdown images.
QString inlineMarkdown(const QList<InlineRun> &runs);

// Whether an attribute value switches its format on (true, a non-empty text, a non-zero number).
bool isAttributeOn(const QJsonValue &value);

} // namespace hl::document
