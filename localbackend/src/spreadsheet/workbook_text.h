#pragma once

#include "base/error/app_exception.h"

#include <QString>
#include <QStringList>

namespace hl::localbackend {

// The text of a workbook as the spreadsheet parser hands it out: every sheet under a "## <name>"
// heading, one line per row that has any text, cells separated by tabs, sheets separated by a
// blank line. The readers write it as they go, a row at a time, so a workbook is never held as a
// table of cells; every addition is checked against the workbook limits (throws WorkbookTooLarge).
class WorkbookText
{
public:
    void beginSheet(const QString &name);
    // Starts a row of the current sheet, ending the one before.
    void beginRow();
    // A cell of the current row, columns from 0, in any order: a later cell in a column replaces the
    // earlier one, and skipped columns stay empty. Ignored outside a row.
    void setCell(int column, const QString &text);
    void endRow();
    // The column after the last one set in the current row.
    int nextColumn() const { return int(m_row.size()); }

    QString text() const { return m_text; }

private:
    void append(QStringView text);

    QString m_text;
    QStringList m_row;
    bool m_inRow = false;
    bool m_anySheet = false;
    int m_sheetRows = 0;
    qint64 m_sheetCells = 0;
};

// What either reader throws for bytes that are no workbook of its kind.
AppException notAWorkbook();

} // namespace hl::localbackend
