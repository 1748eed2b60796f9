#pragma once

#include "spreadsheet/workbook_text.h"

#include <QByteArray>
#include <QList>

namespace hl::localbackend {

// The sheets of an Office Open XML workbook (.xlsx), in the workbook's order: shared strings,
// inline strings, numbers and booleans as their cell text. Throws AppException when the bytes are
// not such a workbook.
QList<SheetText> readXlsx(const QByteArray &bytes);

} // namespace hl::localbackend
