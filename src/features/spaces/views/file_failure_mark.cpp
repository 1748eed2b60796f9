/*
 * Builds a new label on each call, worded by SpaceFileInfo::failedText; `parent` owns it, and
 * without a parent the caller has to place or delete it.
 */
#include "features/spaces/views/file_failure_mark.h"

#include "features/spaces/models/space_file_info.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QLabel>

namespace hl {

QLabel *fileFailureMark(QWidget *parent)
{
    auto *label = new QLabel(SpaceFileInfo::failedText, parent);
    label->setObjectName(QStringLiteral("fileFailure"));
    label->setStyleSheet(
        theme::styleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: bold;"), {theme::danger}));
    return label;
}

} // namespace hl
