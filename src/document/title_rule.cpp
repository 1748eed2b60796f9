#include "document/title_rule.h"

namespace hl::document {

namespace {

// White space as the editor's runtime trims it: Unicode spaces and the byte-order mark.
bool isTrimmed(QChar c)
{
    return c.isSpace() || c == QChar(0xFEFF);
}

} // namespace

QString titleFromPlainText(const QString &plainText)
{
    const qsizetype lineEnd = plainText.indexOf(u'\n');
    const QStringView line = QStringView(plainText).left(lineEnd < 0 ? plainText.size() : lineEnd);
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isTrimmed(line.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(line.at(end - 1)))
        --end;
    if (begin == end)
        return QStringLiteral("Untitled");
    return line.sliced(begin, end - begin).toString();
}

} // namespace hl::document
