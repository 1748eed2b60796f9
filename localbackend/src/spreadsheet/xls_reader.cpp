#include "spreadsheet/xls_reader.h"

#include "base/error/app_exception.h"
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
    default:
        return {};
    }
}

SheetText readSheet(const void *handle, unsigned short index)
{
    SheetText sheet;
    const char *name = nullptr;
    if (freexl_get_worksheet_name(handle, index, &name) == FREEXL_OK && name)
        sheet.name = QString::fromUtf8(name);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, index) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        throw notAWorkbook();
    for (unsigned int row = 0; row < rows; ++row) {
        QStringList cells;
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            cells.append(freexl_get_cell_value(handle, row, column, &cell) == FREEXL_OK ? cellText(cell)
                                                                                        : QString());
        }
        sheet.rows.append(cells);
    }
    return sheet;
}

} // namespace

QList<SheetText> readXls(const QByteArray &bytes)
{
    // The library reads from a path only.
    QTemporaryFile file;
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        throw AppException(QStringLiteral("Cannot stage the workbook for reading"));
    XlsHandle xls;
    if (freexl_open(QFile::encodeName(file.fileName()).constData(), &xls.handle) != FREEXL_OK)
        throw notAWorkbook();
    unsigned int count = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        throw notAWorkbook();
    QList<SheetText> sheets;
    for (unsigned int index = 0; index < count; ++index)
        sheets.append(readSheet(xls.handle, static_cast<unsigned short>(index)));
    return sheets;
}

} // namespace hl::localbackend
