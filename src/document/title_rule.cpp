#include "document/title_rule.h"

#include "document/white_space.h"

namespace hl::document {

QString titleFromPlainText(const QString &plainText)
{
    const qsizetype lineEnd = plainText.indexOf(u'\n');
    QString firstLine = plainText.left(lineEnd < 0 ? plainText.size() : lineEnd);
    // Links to a note name it by its title, so an embed's character in it would break them.
    firstLine.remove(QChar::ObjectReplacementCharacter);
    const QStringView title = trimWhiteSpace(firstLine);
    return title.isEmpty() ? QStringLiteral("Untitled") : title.toString();
}

} // namespace hl::document
