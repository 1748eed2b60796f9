#include "document/delta_operation.h"

namespace hl::document {

namespace {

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
    return read(insertJson(text, attributes), Kind::Text, text, {}, attributes);
}

DeltaOperation DeltaOperation::embed(const Embed &embed, const QJsonObject &attributes)
{
    return read(insertJson(embed.toJson(), attributes), Kind::Embed, {}, embed, attributes);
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
        return m_text.size();
    case Kind::Embed:
        return 1;
    case Kind::Unknown:
        break;
    }
    return 0;
}

} // namespace hl::document
