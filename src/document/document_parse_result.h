/*
 * Carries a document together with the problems found while reading it.
 */
#pragma once

#include "document/document_problem.h"
#include "document/note_document.h"

#include <QList>

namespace hl::document {

struct DocumentParseResult
{
    NoteDocument document;
    QList<DocumentProblem> problems;
};

} // namespace hl::document
