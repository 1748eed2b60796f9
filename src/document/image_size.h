#pragma once

#include "document/note_document.h"

#include <QJsonObject>
#include <QSizeF>
#include <QString>

#include <optional>

namespace hl::document {

// The size an image embed is shown at: its "width" and "height" attributes, 300 by 200 where one
// is missing or not a number.
QSizeF imageDisplaySize(const QJsonObject &attributes);

// The document with the first image embed showing `source` given `size`; that operation is replaced
// whole, everything else is left as it was. None when no image shows `source`.
std::optional<NoteDocument> resizeImage(const NoteDocument &document, const QString &source, QSizeF size);

} // namespace hl::document
