// Any bytes as an .xlsx workbook, two ways: an odd first byte makes the rest the archive itself; an
// even one makes it the XML of a sheet and, after the first NUL, of the shared strings, stored in a
// well-formed archive so that the sheet reading is reached. The reader must never crash, and may
// only refuse with AppException (WorkbookTooLarge among them).
#include "base/error/app_exception.h"
#include "spreadsheet/xlsx_reader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QByteArray workbook = "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                            "relationships\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>";
const QByteArray relations =
    "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";

// The parts stored uncompressed in an archive made in memory.
QByteArray storedArchive(const QList<QPair<const char *, QByteArray>> &parts)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (const auto &[name, content] : parts) {
        zip_source_t *source =
            zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_OVERWRITE);
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0)
        std::abort();
    QByteArray bytes;
    if (zip_source_open(buffer) == 0) {
        char piece[4096];
        for (zip_int64_t read; (read = zip_source_read(buffer, piece, sizeof piece)) > 0;)
            bytes.append(piece, qsizetype(read));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    QByteArray bytes;
    if (data[0] % 2) {
        bytes = rest.toByteArray();
    } else {
        const qsizetype split = rest.indexOf('\0');
        const QByteArray sheet = (split < 0 ? rest : rest.first(split)).toByteArray();
        const QByteArray strings = split < 0 ? QByteArray() : rest.sliced(split + 1).toByteArray();
        bytes = storedArchive({{"xl/workbook.xml", workbook},
                               {"xl/_rels/workbook.xml.rels", relations},
                               {"xl/worksheets/sheet1.xml", sheet},
                               {"xl/sharedStrings.xml", strings}});
    }
    try {
        const QString text = hl::localbackend::readXlsx(bytes);
        // A sheet that was read is always headed.
        if (data[0] % 2 == 0 && !text.startsWith(QStringLiteral("## S")))
            std::abort();
    } catch (const hl::AppException &) {
    }
    return 0;
}
