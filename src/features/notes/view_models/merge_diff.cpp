/*
 * Turns two note contents into one list of operations that shows what changed between them. Each
 * content passes a shape check before the document reader sees it, so a malformed item ends in an
 * exception, not in a diff.
 */
#include "features/notes/view_models/merge_diff.h"

#include "base/error/app_exception.h"
#include "document/diff/delta_diff.h"
#include "document/document_reader.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace hl {

namespace {

QList<document::DeltaOperation> checkedOperationsOf(const QJsonArray &content)
{
    for (const QJsonValue &item : content) {
        if (!item.isObject()) {
            // QJsonDocument takes only an array or object at the top, so other values are wrapped
            // and the brackets cut off: 42 becomes "[42]", then "42".
            const QString text =
                item.isString()
                    ? item.toString()
                    : QString::fromUtf8(QJsonDocument(QJsonArray{item}).toJson(QJsonDocument::Compact))
                          .mid(1)
                          .chopped(1);
            throw AppException(QStringLiteral("Content item is not a Map: ") + text);
        }
    }
    return document::readDocument(content).document.operations();
}

} // namespace

QList<document::DeltaOperation> mergeDiff(const QJsonArray &previousContent, const QJsonArray &forkedContent)
{
    const QList<document::DeltaOperation> previous = checkedOperationsOf(previousContent);
    const QList<document::DeltaOperation> forked = checkedOperationsOf(forkedContent);
    return document::diff::DeltaDiff::compareDeltaContents(previous, forked);
}

} // namespace hl
