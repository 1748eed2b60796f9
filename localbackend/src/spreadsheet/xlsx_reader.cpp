/*
 * Reads an .xlsx archive straight from memory. readXlsx() opens it, sheetParts() finds each
 * sheet's name and XML part, sharedStrings() loads the strings that cells refer to by number, and
 * readSheet() streams one sheet at a time into a shared WorkbookText. The strings have to be
 * loaded before the first sheet, since cells are resolved as they are read. One InflatedBytes
 * passes through all the parts, so its limit holds for the workbook as a whole.
 */
#include "spreadsheet/xlsx_reader.h"

#include "base/error/app_exception.h"
#include "spreadsheet/workbook_limits.h"
#include "spreadsheet/workbook_text.h"
#include "spreadsheet/xlsx_part.h"
#include "spreadsheet/zip_entry_count.h"

#include <QHash>
#include <QList>

#include <zip.h>

#include <memory>

namespace hl::localbackend {

namespace {

const QString relationshipsNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

struct ZipClose
{
    // Closes the archive without writing; it is opened only for reading, so there are no changes
    // to save.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipClose>;

Archive openArchive(const QByteArray &bytes)
{
    // This comes before libzip sees the bytes, because opening the archive already makes a record
    // for each member.
    if (announcedZipEntries(bytes) > quint64(workbookLimits::maxArchiveEntries))
        throw WorkbookTooLarge(
            QStringLiteral("The archive has more than %1 members").arg(workbookLimits::maxArchiveEntries));
    zip_error_t error;
    zip_error_init(&error);
    // The 0 means libzip neither copies nor frees the buffer, so `bytes` must stay alive and
    // unchanged for as long as the Archive.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw notAWorkbook();
    }
    // A successful open takes over the source, and closing the archive then frees it. After a
    // failed open the source is still ours, which is why only that branch calls zip_source_free().
    zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        throw notAWorkbook();
    }
    return Archive(archive);
}

void appendWithin(QString &text, QStringView piece)
{
    // A cell's text may arrive in several character tokens, so the sum is checked for each piece,
    // before it is added.
    if (text.size() + piece.size() > workbookLimits::maxCellCharacters)
        throw WorkbookTooLarge(
            QStringLiteral("A cell holds more than %1 characters").arg(workbookLimits::maxCellCharacters));
    text += piece;
}

// The shared strings, kept as one text and where each ends: a workbook may list millions.
class SharedStrings
{
public:
    void add(QStringView text)
    {
        if (m_ends.size() >= workbookLimits::maxSharedStrings)
            throw WorkbookTooLarge(QStringLiteral("The workbook has more than %1 shared strings")
                                       .arg(workbookLimits::maxSharedStrings));
        if (m_pool.size() + text.size() > workbookLimits::maxTextCharacters)
            throw WorkbookTooLarge(
                QStringLiteral("The workbook's shared strings are longer than %1 characters")
                    .arg(workbookLimits::maxTextCharacters));
        m_pool += text;
        // An empty string is recorded too, with the same end as the one before it; skipping it
        // would shift the number of each later string.
        m_ends.append(m_pool.size());
    }
    // Empty for an index the workbook does not have.
    QString at(qsizetype index) const
    {
        if (index < 0 || index >= m_ends.size())
            return {};
        // A string starts where the one before it ends. For "ab", "" and "cde" the ends are 2, 2
        // and 5, so index 2 starts at 2 and takes 5 - 2 = 3 characters.
        const qsizetype start = index == 0 ? 0 : m_ends[index - 1];
        return m_pool.mid(start, m_ends[index] - start);
    }

private:
    QString m_pool;
    QList<qsizetype> m_ends;
};

// The text of every <si>: its <t> runs joined, phonetic guides (<rPh>) left out. A part that turns
// out malformed gives the strings read up to the fault.
SharedStrings sharedStrings(zip_t *archive, InflatedBytes &inflated)
{
    SharedStrings strings;
    // An archive may lack this part: readNext() then returns false at once and the list stays
    // empty.
    XlsxPart part(archive, QStringLiteral("xl/sharedStrings.xml"), inflated);
    QString current;
    bool inString = false;
    bool inText = false;
    int phonetic = 0;
    try {
        while (part.readNext()) {
            const QXmlStreamReader &xml = part.xml();
            if (xml.isCharacters()) {
                if (inText)
                    appendWithin(current, xml.text());
                continue;
            }
            const QStringView name = xml.name();
            if (xml.isStartElement()) {
                if (name == u"si") {
                    current.clear();
                    inString = true;
                } else if (name == u"rPh") {
                    ++phonetic;
                } else if (name == u"t") {
                    // A <t> counts only inside an <si> and outside each open <rPh>; otherwise the
                    // phonetic reading would be mixed into the string.
                    inText = inString && !phonetic;
                }
            } else if (xml.isEndElement()) {
                if (name == u"t") {
                    inText = false;
                } else if (name == u"rPh") {
                    --phonetic;
                } else if (name == u"si" && inString) {
                    strings.add(current);
                    inString = false;
                }
            }
        }
    } catch (const WorkbookTooLarge &) {
        // Rethrown ahead of the handler for its base class, which would otherwise swallow a passed
        // limit as if it were malformed XML.
        throw;
    } catch (const AppException &) {
        // Only malformed XML: the cells name strings by number, and those read stay right.
    }
    return strings;
}

// "xl/worksheets/sheet1.xml" from a relationship target, which is relative to xl/ or absolute.
QString partPath(const QString &target)
{
    // Member names in the archive have no leading slash, so an absolute target loses its own.
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

struct SheetPart
{
    QString name;
    QString path;
};

QList<SheetPart> sheetParts(zip_t *archive, InflatedBytes &inflated)
{
    XlsxPart links(archive, QStringLiteral("xl/_rels/workbook.xml.rels"), inflated);
    XlsxPart workbook(archive, QStringLiteral("xl/workbook.xml"), inflated);
    if (!links.exists() || !workbook.exists())
        throw notAWorkbook();
    // The relationships are read to the end first, so that each sheet's id can be looked up as it
    // comes. The result follows the order of workbook.xml, not that of the relationships.
    QHash<QString, QString> targets;
    while (links.readNext()) {
        const QXmlStreamReader &xml = links.xml();
        if (xml.isStartElement() && xml.name() == u"Relationship")
            targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                           xml.attributes().value(QLatin1String("Target")).toString());
    }
    QList<SheetPart> parts;
    while (workbook.readNext()) {
        const QXmlStreamReader &xml = workbook.xml();
        if (!xml.isStartElement() || xml.name() != u"sheet")
            continue;
        // Looked up by namespace, because the attribute's prefix, usually r, is the file's own
        // choice. A sheet whose id has no relationship is left out.
        const QString id = xml.attributes().value(relationshipsNamespace, QLatin1String("id")).toString();
        if (targets.contains(id))
            parts.append(
                {xml.attributes().value(QLatin1String("name")).toString(), partPath(targets.value(id))});
    }
    return parts;
}

// 0 for "A1", 27 for "AB3"; -1 when the reference starts with no letter. Throws for a column past
// XFD, before the letters can add up to any size.
int columnOf(QStringView reference)
{
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        const char16_t letter = c.toUpper().unicode();
        if (letter < u'A' || letter > u'Z')
            break;
        // Letters are digits from 1 to 26 in base 26. For "AB3", A gives 1, B gives 1 * 26 + 2 =
        // 28, the 3 ends the loop, and 28 - 1 = 27 is returned. XFD adds up to exactly 16384, so
        // it still passes the check below.
        column = column * 26 + (letter - u'A' + 1);
        if (column > workbookLimits::maxColumns)
            throw WorkbookTooLarge(QStringLiteral("A cell lies beyond column XFD"));
        ++letters;
    }
    return letters ? column - 1 : -1;
}

QString cellValue(const QString &type, const QString &value, const QString &inlineText,
                  const SharedStrings &strings)
{
    if (type == u"s") {
        // A value that is no number gives empty text, just as an index outside the list does.
        bool ok = false;
        const int index = value.toInt(&ok);
        return ok ? strings.at(index) : QString();
    }
    if (type == u"inlineStr")
        return inlineText;
    if (type == u"b")
        return value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // Numbers, formula results and error texts come out as stored, with no cell format applied, so
    // a date kept as a number appears as that number.
    return value;
}

void readSheet(XlsxPart &part, const SharedStrings &strings, WorkbookText &text)
{
    enum class Collecting { Nothing, Value, InlineText };
    Collecting collecting = Collecting::Nothing;
    QString type;
    QString value;
    QString inlineText;
    int column = 0;
    while (part.readNext()) {
        const QXmlStreamReader &xml = part.xml();
        if (xml.isCharacters()) {
            // Text elsewhere, such as the formula in <f>, is passed over while nothing is being
            // collected, so a formula cell shows its stored result.
            if (collecting == Collecting::Value)
                appendWithin(value, xml.text());
            else if (collecting == Collecting::InlineText)
                appendWithin(inlineText, xml.text());
            continue;
        }
        const QStringView name = xml.name();
        if (xml.isStartElement()) {
            if (name == u"row") {
                text.beginRow();
            } else if (name == u"c") {
                const QXmlStreamAttributes attributes = xml.attributes();
                type = attributes.value(QLatin1String("t")).toString();
                const int given = columnOf(attributes.value(QLatin1String("r")));
                // A cell without a usable reference goes right after the last column of the row:
                // after C (column 2) it gets 3. Cells without a value are set as empty text too,
                // so they also move this position on.
                column = given >= 0 ? given : text.nextColumn();
                // Without this reset, a cell that has no <v> or <t> would repeat the text of the
                // cell before it.
                value.clear();
                inlineText.clear();
            } else if (name == u"v") {
                value.clear();
                collecting = Collecting::Value;
            } else if (name == u"t") {
                // inlineText is not cleared here, since rich text splits one cell into several <t>
                // runs that have to be joined.
                collecting = Collecting::InlineText;
            }
        } else if (xml.isEndElement()) {
            if (name == u"v" || name == u"t")
                collecting = Collecting::Nothing;
            else if (name == u"c")
                text.setCell(column, cellValue(type, value, inlineText, strings));
            else if (name == u"row")
                text.endRow();
        }
    }
    text.endRow();
}

} // namespace

QString readXlsx(const QByteArray &bytes)
{
    const Archive archive = openArchive(bytes);
    InflatedBytes inflated;
    const QList<SheetPart> parts = sheetParts(archive.get(), inflated);
    const SharedStrings strings = sharedStrings(archive.get(), inflated);
    WorkbookText text;
    for (const SheetPart &part : parts) {
        // The part lives for one turn of the loop, so its file is closed before the next sheet
        // opens and before the archive goes.
        XlsxPart sheet(archive.get(), part.path, inflated);
        // A sheet that is linked but has no part in the archive fails the whole workbook instead
        // of leaving a gap in the text.
        if (!sheet.exists())
            throw notAWorkbook();
        text.beginSheet(part.name);
        readSheet(sheet, strings, text);
    }
    return text.text();
}

} // namespace hl::localbackend
