/*
 * Reads a BIFF workbook through libfreexl. readXls() stages the bytes in a temporary file, opens
 * it and has readSheet() pass each sheet, cell by cell, into one shared WorkbookText, with
 * cellText() turning the library's typed values into strings.
 */
#include "spreadsheet/xls_reader.h"

#include "base/error/app_exception.h"
#include "spreadsheet/workbook_limits.h"
#include "spreadsheet/workbook_text.h"

#include <QTemporaryFile>

#include <freexl.h>

namespace hl::localbackend {

namespace {

// freexl_close() is due even after a failed open.
struct XlsHandle
{
    const void *handle = nullptr;
    ~XlsHandle() { freexl_close(handle); }
};

QString numberText(double value)
{
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3", not
    // "0.30000000000000004". Whole numbers get no decimal point, and from 1e15 on the text takes
    // an exponent.
    return QString::number(value, 'g', 15);
}

QString cellText(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(cell.value.text_value);
    // Empty cells land here; their empty text still holds the column's place.
    default:
        return {};
    }
}

void readSheet(const void *handle, unsigned short index, WorkbookText &text)
{
    // A name the library cannot give leaves the heading empty instead of failing the workbook.
    const char *name = nullptr;
    const QString sheetName = freexl_get_worksheet_name(handle, index, &name) == FREEXL_OK && name
                                  ? QString::fromUtf8(name)
                                  : QString();
    unsigned int rows = 0;
    unsigned short columns = 0;
    // Dimensions and cell values are those of the active worksheet, so the selection has to come
    // first.
    if (freexl_select_active_worksheet(handle, index) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        throw notAWorkbook();
    // The sheet's whole rectangle is visited, so it is what counts.
    if (qint64(rows) * columns > workbookLimits::maxSheetCells)
        throw WorkbookTooLarge(
            QStringLiteral("A sheet has more than %1 cells").arg(workbookLimits::maxSheetCells));
    text.beginSheet(sheetName);
    for (unsigned int row = 0; row < rows; ++row) {
        text.beginRow();
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, row, column, &cell) == FREEXL_OK)
                text.setCell(column, cellText(cell));
        }
    }
    text.endRow();
}

} // namespace

QString readXls(const QByteArray &bytes)
{
    // The library reads from a path only.
    QTemporaryFile file;
    // The library opens the path by itself, so flush() must push the bytes out of Qt's buffer, or
    // it could find a shortened file.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        throw AppException(QStringLiteral("Cannot stage the workbook for reading"));
    // Declared after the file and so destroyed before it: the library lets go of the workbook
    // before QTemporaryFile removes it.
    XlsHandle xls;
    if (freexl_open(QFile::encodeName(file.fileName()).constData(), &xls.handle) != FREEXL_OK)
        throw notAWorkbook();
    unsigned int count = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        throw notAWorkbook();
    WorkbookText text;
    for (unsigned int index = 0; index < count; ++index)
        readSheet(xls.handle, static_cast<unsigned short>(index), text);
    return text.text();
}

} // namespace hl::localbackend
