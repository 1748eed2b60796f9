/*
 * Turns a byte count into a short text; the exact count picks the unit before rounding, so 1536
 * gives "1.5 KB".
 */
#include "features/spaces/view_models/file_size_text.h"

namespace hl {

QString _formatFileSize(qint64 bytes)
{
    constexpr double kilo = 1024.0;
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(bytes / kilo, 0, 'f', 1);
    if (bytes < 1024LL * 1024 * 1024)
        return QStringLiteral("%1 MB").arg(bytes / (kilo * kilo), 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(bytes / (kilo * kilo * kilo), 0, 'f', 1);
}

} // namespace hl
