/*
 * Cuts the JSON out of a page and reads its markdown field, so tests compare the text with its
 * escaping undone.
 */
#include "page_data.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace hl::test {

QString markdownOfPage(const QString &html)
{
    const QString opening = QStringLiteral("<script type=\"application/json\" id=\"markmap-data\">");
    const qsizetype start = html.indexOf(opening);
    if (start < 0)
        return QString();
    const qsizetype from = start + opening.size();
    // The first end tag closes the element, so one inside the data must be escaped.
    const qsizetype end = html.indexOf(QStringLiteral("</script>"), from);
    const QJsonDocument json = QJsonDocument::fromJson(html.mid(from, end - from).toUtf8());
    if (!json.isObject())
        return QString();
    return json.object().value(QStringLiteral("markdown")).toString();
}

} // namespace hl::test
