/*
 * Draws a merge request's status as a small rounded label, with the raw status text in white on a
 * colour chosen by that text.
 */
#include "features/collab/views/merge_status_badge.h"

namespace hl {

QColor MergeStatusBadge::colourOf(const QString &status)
{
    if (status == QLatin1String("open"))
        return QColor(0x21, 0x96, 0xF3);
    if (status == QLatin1String("merged"))
        return QColor(0x4C, 0xAF, 0x50);
    if (status == QLatin1String("rejected"))
        return QColor(0xF4, 0x43, 0x36);
    // The comparisons are exact and case-sensitive, so "Open" or an unknown status ends up grey.
    return QColor(0x9E, 0x9E, 0x9E);
}

MergeStatusBadge::MergeStatusBadge(const QString &status, QWidget *parent) : QLabel(status, parent)
{
    setObjectName(QStringLiteral("mergeStatusBadge"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // name() gives the colour as #rrggbb, so "open" puts #2196f3 into the style sheet.
    setStyleSheet(
        QStringLiteral("background:%1; color:white; border-radius:4px; padding:2px 8px; font-size:12px;")
            .arg(colourOf(status).name()));
}

} // namespace hl
