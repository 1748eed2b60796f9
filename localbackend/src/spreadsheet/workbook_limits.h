#pragma once

#include "base/error/app_exception.h"

#include <QtGlobal>

namespace hl::localbackend {

// How much of a workbook the parser reads. A workbook is a few kilobytes that can claim billions
// of cells or inflate to gigabytes, so every count is checked as the reading goes, never taken from
// what the file says about itself.
namespace workbookLimits {

// Column XFD and row 1,048,576: the last ones a sheet has.
inline constexpr int maxColumns = 16384;
inline constexpr int maxRows = 1048576;
// Cells of one sheet, the empty ones between filled cells of a row included (they become tabs).
inline constexpr qint64 maxSheetCells = 2'000'000;
// The most a cell holds in the programs that write these files.
inline constexpr qsizetype maxCellCharacters = 32767;
// The text handed out for the whole workbook, and the shared strings an .xlsx keeps for its cells.
inline constexpr qsizetype maxTextCharacters = 16 * 1024 * 1024;
inline constexpr qsizetype maxSharedStrings = 4'000'000;
// Inflated bytes of one part of an .xlsx archive, and of all parts read. The XML is what takes the
// time: Qt's reader goes through some 15 to 30 MB a second, so these keep any workbook to about a
// second of a worker thread. A part this size holds some 350,000 cells.
inline constexpr qint64 maxPartBytes = 16 * 1024 * 1024;
inline constexpr qint64 maxInflatedBytes = 20 * 1024 * 1024;
// Members of an .xlsx archive: a workbook has tens of them; the zip library keeps a record of each.
inline constexpr qint64 maxArchiveEntries = 10000;

} // namespace workbookLimits

// A workbook that holds more than the parser reads.
class WorkbookTooLarge : public AppException
{
public:
    using AppException::AppException;
};

} // namespace hl::localbackend
