#include "ui/richtext/line_attributes.h"

#include <QSet>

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

int indentLevel(const QJsonObject &lineAttributes)
{
    const QJsonValue indent = lineAttributes.value(QStringLiteral("indent"));
    if (!indent.isDouble())
        return 0;
    const double level = indent.toDouble();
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
