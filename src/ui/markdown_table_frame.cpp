/*
 * Restyles a finished table in two steps, first the format of the whole table, then the cells of
 * its first row.
 */
#include "ui/markdown_table_frame.h"

#include "ui/theme_colors.h"

#include <QList>
#include <QTextLength>
#include <QTextTable>
#include <QTextTableCell>
#include <QTextTableFormat>

namespace hl {

void frameMarkdownTable(QTextTable *table)
{
    QTextTableFormat format = table->format();
    // MarkdownView::decorate takes a border of 1 as the sign that a table is already framed, so
    // the two must change together.
    format.setBorder(1);
    format.setBorderBrush(theme::markdownLine);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellPadding(8);
    format.setCellSpacing(0);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QList<QTextLength> widths;
    // Each column gets an equal share, such as 25 % for each of four.
    for (int column = 0; column < table->columns(); ++column)
        widths.append(QTextLength(QTextLength::PercentageLength, 100.0 / table->columns()));
    format.setColumnWidthConstraints(widths);
    // `format` is a copy, so nothing above shows until it is set back.
    table->setFormat(format);
    for (int column = 0; column < table->columns(); ++column) {
        QTextTableCell cell = table->cellAt(0, column);
        // Starting from the cell's own format keeps its other properties when the background is
        // added.
        QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
        cellFormat.setBackground(theme::markdownHeader);
        cell.setFormat(cellFormat);
    }
}

} // namespace hl
