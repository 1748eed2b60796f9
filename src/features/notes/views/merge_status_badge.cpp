/*
 * Shows a merge request's status text as it is, on a background whose colour is chosen from that
 * text.
 */
#include "features/notes/views/merge_status_badge.h"

#include "ui/theme_colors.h"
#include "ui/theme_style.h"

namespace hl {

// The match is exact and case-sensitive: "Open" gets the fallback colour, as does an empty status.
QColor MergeStatusBadge::colourOf(const QString &status)
{
    if (status == QLatin1String("open"))
        return theme::accent;
    if (status == QLatin1String("merged"))
        return theme::messageGreen;
    if (status == QLatin1String("rejected"))
        return theme::danger;
    return theme::faintText;
}

MergeStatusBadge::MergeStatusBadge(const QString &status, QWidget *parent) : QLabel(status, parent)
{
    setObjectName(QStringLiteral("mergeStatusBadge"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    // A layout cannot stretch the label beyond its text and padding, so the colour stays a small
    // badge.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setStyleSheet(theme::styleSheet(
        QStringLiteral("background:%1; color:%2; border-radius:4px; padding:2px 8px; font-size:12px;"),
        {colourOf(status), theme::textOnDark}));
}

} // namespace hl

#include "moc_merge_status_badge.cpp"
