/*
 * Turns the stored facts of a file or a space into what the screen shows, and a stored name into a
 * local path. The functions keep no changing state and can be called in any order. typeLabel()
 * builds on iconOf(), so an extension added there under an existing icon gets its label too, while
 * isKnownDocument() has its own list to extend separately.
 */
#include "features/spaces/view_models/space_file_presentation.h"

#include "base/time/iso_date_time_writer.h"
#include "features/spaces/models/space_model.h"

#include <QDir>
#include <QStringList>

namespace hl::space_file_presentation {

FileIcon iconOf(const QString &fileExt)
{
    const QString ext = fileExt.toLower();
    if (ext == u"note")
        return FileIcon::Note;
    if (ext == u"pdf")
        return FileIcon::Pdf;
    if (ext == u"doc" || ext == u"docx")
        return FileIcon::Word;
    if (ext == u"hwp" || ext == u"hwpx")
        return FileIcon::Hwp;
    if (ext == u"xls" || ext == u"xlsx")
        return FileIcon::Excel;
    if (ext == u"ppt" || ext == u"pptx")
        return FileIcon::Slides;
    return FileIcon::Generic;
}

QString typeLabel(const QString &fileExt)
{
    const QString ext = fileExt.toLower();
    // Checked first because iconOf() gives "txt" the generic icon, which would end as "TXT" below.
    if (ext == u"txt")
        return QStringLiteral("Text");
    // Without a default branch a compiler can warn when a new FileIcon has no label here.
    switch (iconOf(ext)) {
    case FileIcon::Note:
        return QStringLiteral("Note");
    case FileIcon::Pdf:
        return QStringLiteral("PDF");
    case FileIcon::Word:
        return QStringLiteral("Word");
    case FileIcon::Hwp:
        return QStringLiteral("HWP");
    case FileIcon::Excel:
        return QStringLiteral("Excel");
    case FileIcon::Slides:
        return QStringLiteral("PowerPoint");
    case FileIcon::Generic:
        break;
    }
    return fileExt.toUpper();
}

bool isNote(const QString &fileExt)
{
    return fileExt.toLower() == u"note";
}

bool isKnownDocument(const QString &fileExt)
{
    // "note" is absent, so a note gives false here; isNote() tells those apart.
    static const QStringList known{QStringLiteral("pdf"), QStringLiteral("hwp"),  QStringLiteral("hwpx"),
                                   QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("txt"),
                                   QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("xls"),
                                   QStringLiteral("xlsx")};
    return known.contains(fileExt.toLower());
}

QString downloadPath(const QString &folder, const QString &fileName)
{
    QString name = fileName;
    // Makes both separators count: "a\b/c.pdf" becomes "a/b/c.pdf", whose last part is "c.pdf".
    name.replace(u'\\', u'/');
    name = name.section(u'/', -1);
    // "docs/" leaves an empty last part, and "." and ".." name folders, so none of them yields a
    // path.
    if (name.isEmpty() || name == u"." || name == u"..")
        return {};
    return QDir(folder).filePath(name);
}

QString creationText(const QDateTime &createdAt)
{
    return toLocalMinuteText(createdAt);
}

QString visibilityBadge(const QString &visibility, qsizetype memberCount)
{
    const QString label = SpaceModel::visibilityLabel(visibility);
    // Compares the stored value, not the label: three members give "멤버만 (3)", none gives the bare
    // label.
    if (visibility == SpaceModel::membersOnlyVisibility && memberCount > 0)
        return label + QStringLiteral(" (%1)").arg(memberCount);
    return label;
}

QString shortUserId(const QString &userId)
{
    return userId.left(8);
}

} // namespace hl::space_file_presentation
