#pragma once

#include <QByteArray>
#include <QString>

namespace hl::localbackend {

// The text of an Office Open XML workbook (.xlsx), its sheets in the workbook's order: shared
// strings, inline strings, numbers and booleans as their cell text. Throws AppException when the
// bytes are not such a workbook, WorkbookTooLarge past the workbook limits.
QString readXlsx(const QByteArray &bytes);

} // namespace hl::localbackend
