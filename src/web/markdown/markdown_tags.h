#pragma once

#include <QString>
#include <QStringList>

namespace hl::web::markdown_tags {

// Elements laid out as blocks (they start and end a line of text).
bool isBlock(const QString &tag);
// Elements that never have content.
bool isVoid(const QString &tag);
// Elements whose content is never page text (document metadata, scripts, templates).
bool isDropped(const QString &tag);
// The attributes the Markdown writer reads.
const QStringList &keptAttributes();

} // namespace hl::web::markdown_tags
