#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace hl::test {

// A minimal .xlsx written with libzip: the given parts (path inside the archive → XML), plus the
// content types. Fails the calling test when the archive cannot be written.
QByteArray xlsxArchive(const QList<QPair<QString, QByteArray>> &parts);

// A workbook of named sheets whose cells are given as sheet XML <sheetData> bodies, with the shared
// strings listed in `sharedStrings`.
QByteArray xlsxWorkbook(const QList<QPair<QString, QByteArray>> &sheets, const QStringList &sharedStrings);

} // namespace hl::test
