#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace hl::document {

// The text inserts of a stored document run together; embeds and anything malformed add nothing,
// and a value that is not a list gives the empty text.
QString joinedTextInserts(const QJsonValue &content);

// The text on one line, for previews: the text inserts with each link's name in its place (pictures
// and other embeds add nothing), every run of line breaks one blank, white space trimmed at both
// ends. None when the content is not a list of maps.
std::optional<QString> singleLineText(const QJsonValue &content);

} // namespace hl::document
