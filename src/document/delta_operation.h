#pragma once

#include "document/embed.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace hl::document {

// One element of a note document. It keeps the JSON it was read from, so a document saved back
// holds every element exactly as it came, including ones this code does not understand.
class DeltaOperation
{
public:
    enum class Kind {
        Text,
        Embed,
        // Not an insert of text or of a map (a retain, a number, a stray value); takes no position.
        Unknown,
    };

    static DeltaOperation text(const QString &text, const QJsonObject &attributes = {});
    static DeltaOperation embed(const Embed &embed, const QJsonObject &attributes = {});
    // An element as read; `kind` and the parts come from the reader, `json` is kept verbatim.
    static DeltaOperation read(QJsonValue json, Kind kind, QString text, Embed embed, QJsonObject attributes);

    Kind kind() const { return m_kind; }
    bool isText() const { return m_kind == Kind::Text; }
    bool isEmbed() const { return m_kind == Kind::Embed; }
    QString insertText() const { return m_text; }
    Embed insertEmbed() const { return m_embed; }
    QJsonObject attributes() const { return m_attributes; }
    QJsonValue toJson() const { return m_json; }

    // Positions this operation occupies: its text length, 1 for an embed, 0 otherwise.
    qsizetype length() const;

    friend bool operator==(const DeltaOperation &a, const DeltaOperation &b) { return a.m_json == b.m_json; }

private:
    DeltaOperation() = default;

    Kind m_kind = Kind::Unknown;
    QString m_text;
    Embed m_embed;
    QJsonObject m_attributes;
    QJsonValue m_json;
};

} // namespace hl::document
