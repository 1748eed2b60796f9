/*
 * Builds small xlsx workbooks in memory for tests. xlsxWorkbook() wraps the given sheet rows and
 * shared strings in the XML parts of a workbook, and xlsxArchive() zips a list of named parts
 * through a temporary file and returns its bytes. The parts refer to each other by number and
 * path, so the sheet ids, relationship ids and file names have to be built from the same index. A
 * failure to create or write the archive is reported to QTest and gives an empty array.
 */
#include "support/spreadsheets/xlsx_fixture.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

namespace hl::test {

QByteArray xlsxArchive(const QList<QPair<QString, QByteArray>> &parts)
{
    // The folder is deleted with this object on return, so the archive has to be read back before
    // that.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("book.xlsx")));
    int error = 0;
    zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        // qFail() records the failure but does not leave the function, hence the explicit return.
        QTest::qFail("cannot create the archive", __FILE__, __LINE__);
        return {};
    }
    // libzip reads the buffers only when the archive is closed.
    for (const auto &[name, content] : parts) {
        // The last argument, 0, leaves the buffer's ownership with the caller: libzip does not
        // free it, and `parts` must stay unchanged until zip_close().
        zip_source_t *source =
            zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        // With ZIP_FL_OVERWRITE a later part of the same name replaces the earlier one.
        zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE);
    }
    if (zip_close(archive) != 0) {
        // A failed zip_close() leaves the archive open, so it still has to be discarded to free
        // it.
        zip_discard(archive);
        QTest::qFail("cannot write the archive", __FILE__, __LINE__);
        return {};
    }
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray xlsxWorkbook(const QList<QPair<QString, QByteArray>> &sheets, const QStringList &sharedStrings)
{
    QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    QByteArray relations =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QList<QPair<QString, QByteArray>> parts;
    for (int i = 0; i < sheets.size(); ++i) {
        // Numbers start at 1: the first sheet gets sheetId 1, relationship rId1 and the target
        // worksheets/sheet1.xml, which is relative to xl/ and so names the part
        // xl/worksheets/sheet1.xml.
        const QByteArray n = QByteArray::number(i + 1);
        workbook += "<sheet name=\"" + sheets[i].first.toHtmlEscaped().toUtf8() + "\" sheetId=\"" + n +
                    "\" r:id=\"rId" + n + "\"/>";
        relations +=
            "<Relationship Id=\"rId" + n +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet" +
            n + ".xml\"/>";
        // The sheet's content goes in as it is, so it must already be valid row XML; only sheet
        // names and shared strings are escaped here.
        parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
                          sheets[i].second + "</sheetData></worksheet>"});
    }
    workbook += "</sheets></workbook>";
    relations += "</Relationships>";
    QByteArray strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // Cells refer to these strings by position from 0, so the list's order matters and duplicates
    // are kept.
    for (const QString &text : sharedStrings)
        strings += "<si><t>" + text.toHtmlEscaped().toUtf8() + "</t></si>";
    strings += "</sst>";
    parts.append({QStringLiteral("[Content_Types].xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"});
    parts.append({QStringLiteral("xl/workbook.xml"), workbook});
    parts.append({QStringLiteral("xl/_rels/workbook.xml.rels"), relations});
    parts.append({QStringLiteral("xl/sharedStrings.xml"), strings});
    return xlsxArchive(parts);
}

} // namespace hl::test
