#include "spreadsheet/xlsx_reader.h"

#include "base/error/app_exception.h"
#include "spreadsheet/workbook_text.h"

#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>
#include <optional>

namespace hl::localbackend {

namespace {

const QString relationshipsNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

struct ZipClose
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipClose>;

struct ZipFileClose
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

Archive openArchive(const QByteArray &bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw notAWorkbook();
    }
    zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        throw notAWorkbook();
    }
    return Archive(archive);
}

std::optional<QByteArray> entry(zip_t *archive, const QString &name)
{
    const QByteArray path = name.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, path.constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return std::nullopt;
    const std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen(archive, path.constData(), 0));
    if (!file)
        return std::nullopt;
    QByteArray content;
    char buffer[16384];
    for (;;) {
        const zip_int64_t read = zip_fread(file.get(), buffer, sizeof buffer);
        if (read < 0)
            throw notAWorkbook();
        if (read == 0)
            return content;
        content.append(buffer, qsizetype(read));
    }
}

// The text of every <si>: its <t> runs joined, phonetic guides (<rPh>) left out.
QStringList sharedStrings(const QByteArray &xml)
{
    QStringList strings;
    QXmlStreamReader reader(xml);
    int phonetic = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == u"si")
                strings.append(QString());
            else if (reader.name() == u"rPh")
                ++phonetic;
            else if (reader.name() == u"t" && !phonetic && !strings.isEmpty())
                strings.last() += reader.readElementText();
        } else if (reader.isEndElement() && reader.name() == u"rPh") {
            --phonetic;
        }
    }
    return strings;
}

// "xl/worksheets/sheet1.xml" from a relationship target, which is relative to xl/ or absolute.
QString partPath(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

struct SheetPart
{
    QString name;
    QString path;
};

QList<SheetPart> sheetParts(const QByteArray &workbook, const QByteArray &relations)
{
    QHash<QString, QString> targets;
    QXmlStreamReader links(relations);
    while (!links.atEnd()) {
        links.readNext();
        if (links.isStartElement() && links.name() == u"Relationship")
            targets.insert(links.attributes().value(QLatin1String("Id")).toString(),
                           links.attributes().value(QLatin1String("Target")).toString());
    }
    QList<SheetPart> parts;
    QXmlStreamReader reader(workbook);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != u"sheet")
            continue;
        const QString id = reader.attributes().value(relationshipsNamespace, QLatin1String("id")).toString();
        if (targets.contains(id))
            parts.append(
                {reader.attributes().value(QLatin1String("name")).toString(), partPath(targets.value(id))});
    }
    if (reader.hasError() || links.hasError())
        throw notAWorkbook();
    return parts;
}

// 0 for "A1", 27 for "AB3"; -1 when the reference has no letters.
int columnOf(QStringView reference)
{
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        if (!c.isLetter())
            break;
        column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
        ++letters;
    }
    return letters ? column - 1 : -1;
}

QString cellValue(const QString &type, const QString &value, const QString &inlineText,
                  const QStringList &strings)
{
    if (type == u"s") {
        bool ok = false;
        const int index = value.toInt(&ok);
        return ok ? strings.value(index) : QString();
    }
    if (type == u"inlineStr")
        return inlineText;
    if (type == u"b")
        return value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return value;
}

QList<QStringList> sheetRows(const QByteArray &xml, const QStringList &strings)
{
    QList<QStringList> rows;
    QXmlStreamReader reader(xml);
    QString type;
    QString value;
    QString inlineText;
    int column = -1;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == u"row") {
                rows.append(QStringList());
            } else if (reader.name() == u"c") {
                type = reader.attributes().value(QLatin1String("t")).toString();
                const int given = columnOf(reader.attributes().value(QLatin1String("r")));
                column = given >= 0 ? given : (rows.isEmpty() ? 0 : int(rows.last().size()));
                value.clear();
                inlineText.clear();
            } else if (reader.name() == u"v") {
                value = reader.readElementText();
            } else if (reader.name() == u"t") {
                inlineText += reader.readElementText();
            }
        } else if (reader.isEndElement() && reader.name() == u"c" && !rows.isEmpty()) {
            QStringList &row = rows.last();
            while (row.size() < column)
                row.append(QString());
            const QString text = cellValue(type, value, inlineText, strings);
            if (row.size() == column)
                row.append(text);
            else
                row[column] = text;
        }
    }
    if (reader.hasError())
        throw notAWorkbook();
    return rows;
}

} // namespace

QList<SheetText> readXlsx(const QByteArray &bytes)
{
    const Archive archive = openArchive(bytes);
    const std::optional<QByteArray> workbook = entry(archive.get(), QStringLiteral("xl/workbook.xml"));
    const std::optional<QByteArray> relations =
        entry(archive.get(), QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!workbook || !relations)
        throw notAWorkbook();
    const QStringList strings =
        sharedStrings(entry(archive.get(), QStringLiteral("xl/sharedStrings.xml")).value_or(QByteArray()));
    QList<SheetText> sheets;
    for (const SheetPart &part : sheetParts(*workbook, *relations)) {
        const std::optional<QByteArray> xml = entry(archive.get(), part.path);
        if (!xml)
            throw notAWorkbook();
        sheets.append({part.name, sheetRows(*xml, strings)});
    }
    return sheets;
}

} // namespace hl::localbackend
