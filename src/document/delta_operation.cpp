/*
 * Builds, compares and measures the elements of a note. All elements are made through read; text
 * and embed then set m_madeFromParts, which decides whether toJson builds the JSON from the parts
 * or hands back what was stored.
 */
#include "document/delta_operation.h"

namespace hl::document {

namespace {

// Leaves out empty attributes, so plain text becomes just {"insert": "abc"}.
QJsonObject insertJson(const QJsonValue &insert, const QJsonObject &attributes)
{
    QJsonObject json{{QStringLiteral("insert"), insert}};
    if (!attributes.isEmpty())
        json.insert(QStringLiteral("attributes"), attributes);
    return json;
}

} // namespace

DeltaOperation DeltaOperation::text(const QString &text, const QJsonObject &attributes)
{
    DeltaOperation operation = read({}, Kind::Text, text, {}, attributes);
    // read gets a null JSON value here; without the flag toJson would return that null.
    operation.m_madeFromParts = true;
    return operation;
}

DeltaOperation DeltaOperation::embed(const Embed &embed, const QJsonObject &attributes)
{
    DeltaOperation operation = read({}, Kind::Embed, {}, embed, attributes);
    operation.m_madeFromParts = true;
    return operation;
}

QJsonValue DeltaOperation::toJson() const
{
    if (!m_madeFromParts)
        return m_json;
    return insertJson(m_kind == Kind::Text ? QJsonValue(m_text) : QJsonValue(m_embed.toJson()), m_attributes);
}

bool operator==(const DeltaOperation &a, const DeltaOperation &b)
{
    // Comparing the parts avoids building two JSON maps. If either side was read, both go through
    // toJson.
    if (a.m_madeFromParts && b.m_madeFromParts)
        return a.m_kind == b.m_kind && a.m_text == b.m_text && a.m_embed == b.m_embed &&
               a.m_attributes == b.m_attributes;
    return a.toJson() == b.toJson();
}

DeltaOperation DeltaOperation::read(QJsonValue json, Kind kind, QString text, Embed embed,
                                    QJsonObject attributes)
{
    DeltaOperation operation;
    operation.m_kind = kind;
    operation.m_text = std::move(text);
    operation.m_embed = std::move(embed);
    operation.m_attributes = std::move(attributes);
    operation.m_json = std::move(json);
    return operation;
}

qsizetype DeltaOperation::length() const
{
    switch (m_kind) {
    case Kind::Text:
        // Counts UTF-16 units, so a character outside the basic plane takes two positions.
        return m_text.size();
    case Kind::Embed:
        return 1;
    case Kind::Unknown:
        break;
    }
    return 0;
}

} // namespace hl::document
