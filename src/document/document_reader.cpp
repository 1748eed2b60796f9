/*
 * Turns a JSON array into a document, one operation for each element and in the same order. Every
 * element gets its own short-lived ElementReader, and they all append to the problem list of the
 * one result. An element that cannot be understood still yields an operation, of kind Unknown, so
 * one bad element neither stops the reading nor shifts the ones after it.
 */
#include "document/document_reader.h"

#include <QJsonArray>
#include <QJsonObject>

namespace hl::document {

namespace {

class ElementReader
{
public:
    ElementReader(qsizetype index, QList<DocumentProblem> &problems) : m_index(index), m_problems(problems) {}

    DeltaOperation read(const QJsonValue &element)
    {
        using Kind = DeltaOperation::Kind;
        if (!element.isObject())
            return unknown(element, QStringLiteral("is not a map"));
        const QJsonObject map = element.toObject();
        const auto insert = map.constFind(QStringLiteral("insert"));
        if (insert == map.constEnd())
            return unknown(element, QStringLiteral("has no insert"));

        const QJsonObject attributes = readAttributes(map);
        if (insert->isString())
            return DeltaOperation::read(element, Kind::Text, insert->toString(), {}, attributes);
        if (!insert->isObject())
            return unknown(element, QStringLiteral("inserts neither a text nor a map"));

        const QJsonObject embedMap = insert->toObject();
        // This has to come before `constBegin()` is read below, since an empty map has no first
        // entry.
        if (embedMap.size() != 1)
            return unknown(
                element,
                QStringLiteral("inserts a map of %1 keys instead of one embed").arg(embedMap.size()));
        const Embed embed(embedMap.constBegin().key(), embedMap.constBegin().value());
        // A link or image with a wrong value is reported but remains an embed. Embeds of other
        // types pass without a report.
        if ((embed.isLink() || embed.isImage()) && !embed.isWellFormed())
            report(QStringLiteral("holds a %1 embed whose value is not a text").arg(embed.type()));
        return DeltaOperation::read(element, Kind::Embed, {}, embed, attributes);
    }

private:
    QJsonObject readAttributes(const QJsonObject &map)
    {
        const auto attributes = map.constFind(QStringLiteral("attributes"));
        // A null counts as no attributes and is not a problem; a text or a list in its place is
        // reported, and the operation is read as unformatted.
        if (attributes == map.constEnd() || attributes->isNull())
            return {};
        if (!attributes->isObject()) {
            report(QStringLiteral("has attributes that are not a map"));
            return {};
        }
        return attributes->toObject();
    }

    DeltaOperation unknown(const QJsonValue &element, const QString &what)
    {
        report(what);
        return DeltaOperation::read(element, DeltaOperation::Kind::Unknown, {}, {}, {});
    }

    void report(const QString &what)
    {
        // The description goes in last, so a percent sign from an embed's type is not taken for a
        // placeholder. Index 3 gives "operation 3 has no insert".
        m_problems.append({m_index, QStringLiteral("operation %1 %2").arg(m_index).arg(what)});
    }

    qsizetype m_index;
    // Refers to the caller's list, which must outlive the reader.
    QList<DocumentProblem> &m_problems;
};

} // namespace

DocumentParseResult readDocument(const QJsonValue &content)
{
    DocumentParseResult result;
    if (!content.isArray()) {
        result.problems.append({-1, QStringLiteral("the document is not a list of operations")});
        return result;
    }
    const QJsonArray elements = content.toArray();
    QList<DeltaOperation> operations;
    operations.reserve(elements.size());
    for (qsizetype i = 0; i < elements.size(); ++i)
        operations.append(ElementReader(i, result.problems).read(elements.at(i)));
    result.document = NoteDocument(std::move(operations));
    return result;
}

} // namespace hl::document
