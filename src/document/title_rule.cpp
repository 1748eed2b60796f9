#include "document/title_rule.h"

#include "document/white_space.h"

namespace hl::document {

QString titleFromPlainText(const QString &plainText)
{
    const qsizetype lineEnd = plainText.indexOf(u'\n');
    const QStringView firstLine = QStringView(plainText).left(lineEnd < 0 ? plainText.size() : lineEnd);
    const QStringView title = trimWhiteSpace(firstLine);
    return title.isEmpty() ? QStringLiteral("Untitled") : title.toString();
}

} // namespace hl::document
