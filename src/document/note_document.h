#pragma once

#include "document/delta_operation.h"

#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

namespace hl::document {

// The rich text of one note: the editor's ordered list of insert operations, as stored in `content`.
class NoteDocument
{
public:
    // How embeds appear in the plain text.
    enum class EmbedText {
        // Each embed is U+FFFC, the editor's own plain text: offsets count this way.
        ObjectReplacement,
        // The notes screen's builders: links stay U+FFFC, an image reads "[이미지]".
        Builders,
    };

    NoteDocument() = default;
    explicit NoteDocument(QList<DeltaOperation> operations);

    const QList<DeltaOperation> &operations() const { return m_operations; }
    bool isEmpty() const { return m_operations.isEmpty(); }

    // Positions of the document: one per character of text, one per embed.
    qsizetype length() const;

    QJsonArray toJson() const;
    QString plainText(EmbedText embedText = EmbedText::ObjectReplacement) const;
    // Equal for equal operation lists and different otherwise; what the unsaved-changes check compares.
    QString comparisonText() const;
    // The note's title by the save rule: the trimmed first line of the plain text without embeds, else
    // "Untitled".
    QString title() const;

    // Position of the first image embed whose value is `source`, counting as the editor does.
    std::optional<qsizetype> imagePosition(const QString &source) const;

    friend bool operator==(const NoteDocument &, const NoteDocument &) = default;

private:
    QList<DeltaOperation> m_operations;
};

} // namespace hl::document
