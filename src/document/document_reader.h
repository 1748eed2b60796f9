#pragma once

#include "document/document_parse_result.h"

#include <QJsonValue>

namespace hl::document {

// Reads a stored `content` value. Never fails: elements it cannot make sense of stay in the
// document as they were (so saving it back loses nothing) and are listed as problems.
DocumentParseResult readDocument(const QJsonValue &content);

} // namespace hl::document
