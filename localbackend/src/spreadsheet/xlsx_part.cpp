#include "spreadsheet/xlsx_part.h"

#include "spreadsheet/workbook_limits.h"
#include "spreadsheet/workbook_text.h"

#include <zip.h>

namespace hl::localbackend {

namespace {

constexpr qint64 inflateStep = 64 * 1024;
// The XML reader keeps a token it has not finished; no token of a real part comes near this (the
// longest is a cell's text), so more inflated bytes without one end the reading.
constexpr qint64 maxTokenBytes = 1024 * 1024;

} // namespace

void XlsxPart::FileClose::operator()(zip_file *file) const
{
    zip_fclose(file);
}

XlsxPart::XlsxPart(zip *archive, const QString &name, InflatedBytes &inflated) : m_inflated(inflated)
{
    const QByteArray path = name.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, path.constData(), 0, &stat) != 0)
        return;
    // What the directory says is only a first check: the inflated bytes are counted as they come.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(workbookLimits::maxPartBytes))
        throw WorkbookTooLarge(QStringLiteral("A part of the workbook inflates to more than %1 bytes")
                                   .arg(workbookLimits::maxPartBytes));
    m_file.reset(zip_fopen(archive, path.constData(), 0));
}

XlsxPart::~XlsxPart() = default;

bool XlsxPart::readNext()
{
    if (!m_file)
        return false;
    for (;;) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_atEnd) {
            inflateMore();
            continue;
        }
        if (m_xml.hasError())
            throw notAWorkbook();
        m_bytesSinceToken = 0;
        return token != QXmlStreamReader::EndDocument;
    }
}

void XlsxPart::inflateMore()
{
    QByteArray piece(inflateStep, Qt::Uninitialized);
    const zip_int64_t read = zip_fread(m_file.get(), piece.data(), zip_uint64_t(piece.size()));
    if (read < 0)
        throw notAWorkbook();
    if (read == 0) {
        m_atEnd = true;
        return;
    }
    m_partBytes += read;
    m_inflated.total += read;
    m_bytesSinceToken += read;
    if (m_partBytes > workbookLimits::maxPartBytes)
        throw WorkbookTooLarge(QStringLiteral("A part of the workbook inflates to more than %1 bytes")
                                   .arg(workbookLimits::maxPartBytes));
    if (m_inflated.total > workbookLimits::maxInflatedBytes)
        throw WorkbookTooLarge(QStringLiteral("The workbook inflates to more than %1 bytes")
                                   .arg(workbookLimits::maxInflatedBytes));
    if (m_bytesSinceToken > maxTokenBytes)
        throw WorkbookTooLarge(
            QStringLiteral("A piece of the workbook's XML is longer than %1 bytes").arg(maxTokenBytes));
    piece.truncate(read);
    m_xml.addData(piece);
}

} // namespace hl::localbackend
