/*
 * Lays a document's operations out flat, so that one of length 3 fills three entries with the same
 * attributes, and turns a document into one string for comparing.
 */
#include "document_positions.h"

#include <QJsonDocument>

namespace hl::test {

QList<QJsonObject> attributesByPosition(const document::NoteDocument &document)
{
    QList<QJsonObject> positions;
    for (const document::DeltaOperation &operation : document.operations()) {
        for (qsizetype i = 0; i < operation.length(); ++i)
            positions.append(operation.attributes());
    }
    return positions;
}

QString printed(const document::NoteDocument &document)
{
    return QString::fromUtf8(QJsonDocument(document.toJson()).toJson(QJsonDocument::Compact));
}

} // namespace hl::test
