#pragma once

#include <QByteArray>
#include <QString>

namespace hl {

// What a picked file is, by the extension of its name, and the media type it is sent with.
class DocumentFileTypes
{
public:
    // The part of the name after its last "." (the whole name when it has none), case kept.
    static QString extensionOf(const QString &fileName);
    // pdf, hwp, hwpx, doc, docx, txt, ppt, pptx, xls, xlsx, in any case.
    static bool isDocument(const QString &extension);
    static bool isExcel(const QString &extension);
    // "type/subtype" by the lower-cased extension; application/octet-stream for any other.
    static QByteArray contentType(const QString &extension);
    // The spreadsheet rows of contentType(); application/octet-stream for anything else.
    static QByteArray excelContentType(const QString &extension);
};

} // namespace hl
