#include "spreadsheet/workbook_text.h"

namespace hl::localbackend {

QString workbookText(const QList<SheetText> &sheets)
{
    QStringList blocks;
    for (const SheetText &sheet : sheets) {
        QStringList lines{QStringLiteral("## ") + sheet.name};
        for (QStringList row : sheet.rows) {
            while (!row.isEmpty() && row.last().trimmed().isEmpty())
                row.removeLast();
            if (!row.isEmpty())
                lines.append(row.join(QLatin1Char('\t')));
        }
        blocks.append(lines.join(QLatin1Char('\n')));
    }
    return blocks.join(QStringLiteral("\n\n"));
}

AppException notAWorkbook()
{
    return AppException(QStringLiteral("The file is not an Excel workbook"));
}

} // namespace hl::localbackend
