#pragma once

#include <QString>
#include <QXmlStreamReader>

#include <memory>

struct zip;
struct zip_file;

namespace hl::localbackend {

// The inflated bytes an archive has handed out so far, against the limit for all of its parts.
struct InflatedBytes
{
    qint64 total = 0;
};

// One part of an .xlsx archive read as XML while it is inflated: its bytes pass into the XML reader
// a piece at a time and are counted against the limits for one part and for all parts as they come,
// so neither the part's size in the zip directory nor a lie there decides how much is inflated, and
// the part is never held whole. Malformed XML throws notAWorkbook(), a part past a limit
// WorkbookTooLarge.
class XlsxPart
{
public:
    // exists() tells whether the archive has the part.
    XlsxPart(zip *archive, const QString &name, InflatedBytes &inflated);
    ~XlsxPart();

    XlsxPart(const XlsxPart &) = delete;
    XlsxPart &operator=(const XlsxPart &) = delete;

    bool exists() const { return m_file != nullptr; }

    // Moves to the next token; false at the end of the part. A part that does not exist has none.
    bool readNext();
    QXmlStreamReader &xml() { return m_xml; }

private:
    void inflateMore();

    struct FileClose
    {
        void operator()(zip_file *file) const;
    };

    std::unique_ptr<zip_file, FileClose> m_file;
    InflatedBytes &m_inflated;
    QXmlStreamReader m_xml;
    qint64 m_partBytes = 0;
    qint64 m_bytesSinceToken = 0;
    bool m_atEnd = false;
};

} // namespace hl::localbackend
