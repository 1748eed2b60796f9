#pragma once

#include "spreadsheet/workbook_text.h"

#include <QByteArray>
#include <QList>

namespace hl::localbackend {

// The sheets of a legacy Excel workbook (.xls, BIFF), in the workbook's order, through libfreexl.
// Throws AppException when the bytes are not such a workbook.
QList<SheetText> readXls(const QByteArray &bytes);

} // namespace hl::localbackend
