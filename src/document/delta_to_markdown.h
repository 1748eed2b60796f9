#pragma once

#include "document/note_document.h"

#include <QString>

namespace hl::document {

// The document as Markdown (CommonMark with GitHub's strike-through and task lists), for feeding a
// note to places that read Markdown. Headings, lists, check lists, quotes and code blocks keep their
// structure; colours, alignment and underline have no Markdown and are dropped.
QString deltaToMarkdown(const NoteDocument &document);

} // namespace hl::document
