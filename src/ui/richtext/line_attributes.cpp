/*
 * Reads and edits the JSON object of attributes that a block's format carries under a single
 * property. A block without that property gives an empty object, whose indent reads as 0. The
 * functions work on copies, so a changed object affects a block only once a caller stores it in
 * the block's format.
 */
#include "ui/richtext/line_attributes.h"

#include "ui/richtext/format_properties.h"

#include <QSet>
#include <QTextBlock>

namespace hl::richtext {

bool isLineAttribute(const QString &key)
{
    static const QSet<QString> keys{
        QStringLiteral("header"),     QStringLiteral("align"),      QStringLiteral("list"),
        QStringLiteral("blockquote"), QStringLiteral("code-block"), QStringLiteral("indent"),
        QStringLiteral("direction"),
    };
    return keys.contains(key);
}

QJsonObject lineAttributes(const QTextBlock &block)
{
    return block.blockFormat().property(LineAttributesProperty).toJsonObject();
}

int indentLevel(const QJsonObject &lineAttributes)
{
    const QJsonValue indent = lineAttributes.value(QStringLiteral("indent"));
    if (!indent.isDouble())
        return 0;
    const double level = indent.toDouble();
    // The range is tested first because converting a double beyond int's range is undefined. 2.0
    // gives 2, while 2.5, -1 and 1001 give 0.
    return level >= 0 && level <= 1000 && double(int(level)) == level ? int(level) : 0;
}

QJsonObject withAttribute(QJsonObject attributes, const QString &key, const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        attributes.remove(key);
    else
        attributes.insert(key, value);
    return attributes;
}

} // namespace hl::richtext
