#pragma once

#include <QByteArray>
#include <QString>

namespace hl::localbackend {

// The text of a legacy Excel workbook (.xls, BIFF), its sheets in the workbook's order, through
// libfreexl. Throws AppException when the bytes are not such a workbook, WorkbookTooLarge past the
// workbook limits.
QString readXls(const QByteArray &bytes);

} // namespace hl::localbackend
