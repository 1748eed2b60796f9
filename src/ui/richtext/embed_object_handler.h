#pragma once

#include <QObject>
#include <QTextObjectInterface>

namespace hl::richtext {

struct EmbedRendering;

// Sizes and draws embed characters through the editor's builders. An embed no builder knows (another
// editor's) shows as a small grey box and stays in the document as it was.
class EmbedObjectHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    EmbedObjectHandler(const EmbedRendering &rendering, QObject *parent);

    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &box, QTextDocument *document, int position,
                    const QTextFormat &format) override;

private:
    const EmbedRendering &m_rendering;
};

// Characters kept apart as objects ("\r", U+2029, ...) take no room and draw nothing.
class LiteralCharacterHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &) override { return {0, 0}; }
    void drawObject(QPainter *, const QRectF &, QTextDocument *, int, const QTextFormat &) override {}
};

} // namespace hl::richtext
