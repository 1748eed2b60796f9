/*
 * Breaks the text with QTextLayout at the given width and joins the shown lines with newlines.
 */
#include "features/chat/views/elided_lines.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>

namespace hl {

QString elidedLines(const QString &text, const QFont &font, int width, int lines)
{
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QStringList shown;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With `lines` at 2, the second line takes the whole rest of the text, so elidedText adds
        // an ellipsis only if that rest overflows.
        if (shown.size() == lines - 1) {
            shown << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        shown << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return shown.join(QLatin1Char('\n'));
}

} // namespace hl
