#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace hl {

// The small icons of the note side panels, drawn as vectors in one colour.
enum class CollabIcon {
    Note,
    Tree,
    Pdf,
    Question,
    ThumbUp,
    ThumbUpFilled,
    Quote,
    People,
    Person,
    Tune,
    Refresh,
    Close,
    Search,
    Info,
    Coffee,
    Terminal,
    ErrorMark,
};

void paintCollabIcon(QPainter &painter, CollabIcon icon, const QRectF &box, const QColor &colour);
QIcon collabIcon(CollabIcon icon, const QColor &colour);

// The icon and colour of an item kind ("note", "canvas", "pdf"; anything else is a grey question).
// PDFs are red in the graph and green in the link picker.
CollabIcon kindIcon(const QString &type);
QColor kindColour(const QString &type, bool pdfGreen = false);

} // namespace hl
