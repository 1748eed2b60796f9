#pragma once

#include <QJsonValue>
#include <QString>

namespace hl {

// A note's text for a two-line preview: its text on one line (a link reads as its name, a picture adds
// nothing, every run of line breaks is one blank), cut after 80 characters with "..."; empty for
// content that is no document.
QString notePreviewText(const QJsonValue &content);

} // namespace hl
