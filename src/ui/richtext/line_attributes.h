#pragma once

#include <QJsonObject>
#include <QString>

class QTextBlock;

namespace hl::richtext {

// Attributes that format a whole line: they live on the line's "\n", never on its text.
bool isLineAttribute(const QString &key);

// The attributes of a block's line, as its format holds them.
QJsonObject lineAttributes(const QTextBlock &block);

// The line's indent level, 0 when absent or not a whole number.
int indentLevel(const QJsonObject &lineAttributes);

// `attributes` with `key` set to `value`, or removed when the value is null or undefined.
QJsonObject withAttribute(QJsonObject attributes, const QString &key, const QJsonValue &value);

inline constexpr int kMaxIndent = 8;

} // namespace hl::richtext
