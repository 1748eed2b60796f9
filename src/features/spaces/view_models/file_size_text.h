#pragma once

#include <QString>

namespace hl {

// "1023 B", "1.5 KB", "1.0 MB", "1.0 GB": one decimal above bytes, binary steps.
QString _formatFileSize(qint64 bytes);

} // namespace hl
