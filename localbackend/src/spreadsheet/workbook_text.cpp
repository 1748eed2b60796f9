/*
 * Builds the workbook's text row by row: cells gather in m_row, and endRow() moves them into
 * m_text through append(), which checks the total length. beginSheet() and beginRow() end an open
 * row first, so only the last row depends on the reader calling endRow() before text().
 */
#include "spreadsheet/workbook_text.h"

#include "spreadsheet/workbook_limits.h"

namespace hl::localbackend {

void WorkbookText::beginSheet(const QString &name)
{
    endRow();
    if (m_anySheet)
        append(u"\n\n");
    m_anySheet = true;
    append(u"## ");
    append(name);
    m_sheetRows = 0;
    m_sheetCells = 0;
}

void WorkbookText::beginRow()
{
    endRow();
    if (++m_sheetRows > workbookLimits::maxRows)
        throw WorkbookTooLarge(QStringLiteral("A sheet has more than %1 rows").arg(workbookLimits::maxRows));
    m_inRow = true;
}

void WorkbookText::setCell(int column, const QString &text)
{
    if (!m_inRow)
        return;
    if (column < 0 || column >= workbookLimits::maxColumns)
        throw WorkbookTooLarge(QStringLiteral("A cell lies beyond column XFD"));
    if (text.size() > workbookLimits::maxCellCharacters)
        throw WorkbookTooLarge(
            QStringLiteral("A cell holds more than %1 characters").arg(workbookLimits::maxCellCharacters));
    // Only growth counts: in a row 3 cells long, setting column 9 adds 10 - 3 = 7, while replacing
    // a cell or filling a gap adds nothing. The check precedes resize(), so a far column cannot
    // allocate first.
    if (column >= m_row.size()) {
        m_sheetCells += column + 1 - m_row.size();
        if (m_sheetCells > workbookLimits::maxSheetCells)
            throw WorkbookTooLarge(
                QStringLiteral("A sheet has more than %1 cells").arg(workbookLimits::maxSheetCells));
        m_row.resize(column + 1);
    }
    m_row[column] = text;
}

void WorkbookText::endRow()
{
    if (!m_inRow)
        return;
    m_inRow = false;
    // Trailing blanks go, so a blank row writes nothing, not even its newline; blanks before a
    // filled cell keep their tabs.
    while (!m_row.isEmpty() && m_row.last().trimmed().isEmpty())
        m_row.removeLast();
    for (qsizetype column = 0; column < m_row.size(); ++column) {
        append(column == 0 ? u"\n" : u"\t");
        append(m_row[column]);
    }
    m_row.clear();
}

void WorkbookText::append(QStringView text)
{
    if (m_text.size() + text.size() > workbookLimits::maxTextCharacters)
        throw WorkbookTooLarge(QStringLiteral("The workbook's text is longer than %1 characters")
                                   .arg(workbookLimits::maxTextCharacters));
    m_text += text;
}

AppException notAWorkbook()
{
    return AppException(QStringLiteral("The file is not an Excel workbook"));
}

} // namespace hl::localbackend
