#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace hl {

// The small icons of the note side panels, drawn as vectors in one colour.
enum class PanelIcon {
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

void paintPanelIcon(QPainter &painter, PanelIcon icon, const QRectF &box, const QColor &colour);
QIcon panelIcon(PanelIcon icon, const QColor &colour);

// The icon and colour of an item kind ("note", "canvas", "pdf"; anything else is a grey question).
// PDFs are red in the graph and green in the link picker.
PanelIcon kindIcon(const QString &type);
QColor kindColour(const QString &type, bool pdfGreen = false);

} // namespace hl
