#pragma once

#include "document/note_document.h"

#include <QJsonObject>
#include <QList>

namespace hl::test {

// The attributes in force at each position of a document: a text character's run attributes, an
// embed's operation attributes, a line break's line attributes.
QList<QJsonObject> attributesByPosition(const document::NoteDocument &document);

// The document's operations as indented JSON, for failure messages.
QString printed(const document::NoteDocument &document);

} // namespace hl::test
