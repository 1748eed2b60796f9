#pragma once

#include "base/error/app_exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace hl::localbackend {

// One worksheet's cell texts, row by row; a row's cells are in column order, empty ones kept as
// empty texts between filled ones.
struct SheetText
{
    QString name;
    QList<QStringList> rows;
};

// The text of a workbook as the spreadsheet parser hands it out: every sheet under a "## <name>"
// heading, one line per row that has any text, cells separated by tabs, sheets separated by a
// blank line.
QString workbookText(const QList<SheetText> &sheets);

// What either reader throws for bytes that are no workbook of its kind.
AppException notAWorkbook();

} // namespace hl::localbackend
