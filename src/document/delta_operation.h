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
    // The element as stored: verbatim for one that was read, built from its parts otherwise.
    QJsonValue toJson() const;

    // Positions this operation occupies: its text length, 1 for an embed, 0 otherwise.
    qsizetype length() const;

    // Equal when their JSON is.
    friend bool operator==(const DeltaOperation &a, const DeltaOperation &b);

private:
    DeltaOperation() = default;

    Kind m_kind = Kind::Unknown;
    QString m_text;
    Embed m_embed;
    QJsonObject m_attributes;
    // Built on demand for elements made from parts: a JSON map per element costs more than the rest
    // of a long document together.
    QJsonValue m_json;
    bool m_madeFromParts = false;
};

} // namespace hl::document
