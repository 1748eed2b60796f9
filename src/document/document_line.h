#pragma once

#include "document/inline_run.h"

#include <QJsonObject>
#include <QList>

namespace hl::document {

// One line of a document: its runs and the block attributes of the line break that ends it.
struct DocumentLine
{
    QList<InlineRun> runs;
    QJsonObject attributes;
};

} // namespace hl::document
