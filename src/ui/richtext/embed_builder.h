#pragma once

#include "document/embed.h"
#include "document/note_document.h"
#include "ui/richtext/embed_view.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;

namespace hl::richtext {

// Draws one kind of embed: the editor asks the first builder whose key is the embed's type.
class EmbedBuilder
{
public:
    virtual ~EmbedBuilder() = default;

    virtual QString key() const = 0;
    // Alone on its line, the embed fills the line as a block instead of sitting inline.
    virtual bool expanded() const { return false; }
    virtual QSizeF size(const EmbedView &view) const = 0;
    virtual void paint(QPainter &painter, const QRectF &box, const EmbedView &view) const = 0;
    // The embed's text where a document is turned into plain text with the builders.
    virtual QString toPlainText(const document::Embed &embed) const;
    // Whether a tap does something, and the tap itself; false when it does not react to one.
    virtual bool isTappable() const { return false; }
    virtual bool tap(const document::Embed &embed) const;
    // The drag handle of a resizable image, in box coordinates; empty when it has none.
    virtual QRectF resizeHandle(const QRectF &box, const EmbedView &view) const;
    // The size a resize drag that wants `wanted` reaches: at least 100 by 100 by default.
    virtual QSizeF dragSize(const QSizeF &wanted) const;
    // A resize drag ended at `size`; the editor writes it into the document next.
    virtual void resized(const EmbedView &view, const QSizeF &size) const;
};

using EmbedBuilders = QList<std::shared_ptr<const EmbedBuilder>>;

// The first builder for `type`, or null.
const EmbedBuilder *builderFor(const EmbedBuilders &builders, const QString &type);

// The document's plain text with each embed in its builder's text form (U+FFFC without a builder).
QString builderPlainText(const document::NoteDocument &document, const EmbedBuilders &builders);

} // namespace hl::richtext
