#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace hl::document {

// The text inserts of a stored document run together; embeds and anything malformed add nothing,
// and a value that is not a list gives the empty text.
QString joinedTextInserts(const QJsonValue &content);

// The text inserts on one line, for previews and prompts: every run of line breaks becomes one blank
// and white space is trimmed at both ends. None when the content is not a list of maps.
std::optional<QString> singleLineText(const QJsonValue &content);

} // namespace hl::document
