/*
 * Paints a pill-shaped button whose colours, icon and text follow one flag. Only setShared changes
 * that flag; a click just emits the button's signals, so the look stays as it was until the owner
 * calls setShared.
 */
#include "features/notes/views/pane/note_visibility_switch.h"

#include "features/notes/views/pane/note_pane_glyph.h"
#include "ui/theme_colors.h"

#include <QPainter>

namespace hl {

NoteVisibilitySwitch::NoteVisibilitySwitch(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("visibilitySwitch"));
    setCursor(Qt::PointingHandCursor);
    // Gives the button its text and accessible name before it is first shown.
    setShared(false);
}

void NoteVisibilitySwitch::setShared(bool shared)
{
    m_shared = shared;
    setText(shared ? QStringLiteral("Public") : QStringLiteral("Private"));
    setAccessibleName(text());
    update();
}

QSize NoteVisibilitySwitch::sizeHint() const
{
    return {104, 34};
}

void NoteVisibilitySwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor background = m_shared ? theme::accentTint : theme::neutralFill;
    const QColor ink = m_shared ? theme::accentStrong : theme::excerptText;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? background.darker(108) : background);
    // The half-pixel inset keeps the smoothed edge inside the widget. At the hinted height of 34
    // the track is 33 high, and a radius of 16.5 makes its ends half circles.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const QIcon icon = notePaneGlyphIcon(m_shared ? NotePaneGlyph::Globe : NotePaneGlyph::Lock, ink);
    const int side = 18;
    icon.paint(&painter, QRect(12, (height() - side) / 2, side, side));
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ink);
    // The icon ends at x = 30, so the text starts 6 pixels after it and stops 8 short of the right
    // edge.
    painter.drawText(QRect(36, 0, width() - 44, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace hl

#include "moc_note_visibility_switch.cpp"
