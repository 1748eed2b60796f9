/*
 * Judges picked files by extension alone, without looking at their content. One table keyed by
 * lower-case extension answers both whether a file is a document and which media type it has, so a
 * new row there changes both answers. Callers take the extension from the name first and pass that
 * on, in whatever case.
 */
#include "features/ai/services/document_file_types.h"

#include <QHash>
#include <QStringList>

namespace hl {

namespace {

const QByteArray octetStream = QByteArrayLiteral("application/octet-stream");

const QHash<QString, QByteArray> &documentTypes()
{
    // Built on the first call and then shared; keys must be lower case, since callers lower the
    // extension before looking it up.
    static const QHash<QString, QByteArray> types{
        {QStringLiteral("pdf"), "application/pdf"},
        {QStringLiteral("doc"), "application/msword"},
        {QStringLiteral("docx"), "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {QStringLiteral("hwp"), "application/x-hwp"},
        {QStringLiteral("hwpx"), "application/x-hwpx"},
        {QStringLiteral("txt"), "text/plain"},
        {QStringLiteral("ppt"), "application/vnd.ms-powerpoint"},
        {QStringLiteral("pptx"), "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {QStringLiteral("xls"), "application/vnd.ms-excel"},
        {QStringLiteral("xlsx"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    };
    return types;
}

} // namespace

QString DocumentFileTypes::extensionOf(const QString &fileName)
{
    // "report.final.PDF" gives "PDF", and a name ending in a dot gives an empty string.
    return fileName.section(u'.', -1);
}

bool DocumentFileTypes::isDocument(const QString &extension)
{
    return documentTypes().contains(extension.toLower());
}

bool DocumentFileTypes::isExcel(const QString &extension)
{
    const QString lower = extension.toLower();
    return lower == u"xls" || lower == u"xlsx";
}

QByteArray DocumentFileTypes::contentType(const QString &extension)
{
    return documentTypes().value(extension.toLower(), octetStream);
}

QByteArray DocumentFileTypes::excelContentType(const QString &extension)
{
    return isExcel(extension) ? contentType(extension) : octetStream;
}

} // namespace hl
