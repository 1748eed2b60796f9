/*
 * Parses the text of a filter into column, operator and operands, and can write the result as
 * JSON. parse() splits the text and hands the operand to readList() for "in" or to readScalar()
 * for the other operators; both use readQuoted() for quoted values. Malformed text gives nullopt,
 * and values stay text, unchecked against any type.
 */
#include "realtime/change_filter.h"

#include <QJsonArray>

namespace hl::localbackend {

namespace {

const QStringList operators{QStringLiteral("eq"),  QStringLiteral("neq"), QStringLiteral("lt"),
                            QStringLiteral("lte"), QStringLiteral("gt"),  QStringLiteral("gte"),
                            QStringLiteral("in")};

// Reads "..." starting at text[pos]; returns the position after the closing quote, or -1.
qsizetype readQuoted(const QString &text, qsizetype pos, QString &out)
{
    for (qsizetype i = pos + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash takes the next character literally, so \" does not end the value.
        if (c == QLatin1Char('\\') && i + 1 < text.size())
            out += text.at(++i);
        else if (c == QLatin1Char('"'))
            return i + 1;
        else
            out += c;
    }
    return -1;
}

std::optional<QStringList> readList(const QString &text)
{
    if (text.size() < 2 || !text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        return std::nullopt;
    const QString inner = text.mid(1, text.size() - 2);
    QStringList values;
    // "()" is a valid, empty list, unlike text without parentheses.
    if (inner.trimmed().isEmpty())
        return values;
    qsizetype pos = 0;
    // The bound includes the size so that a trailing comma yields a last empty value: "(a,)" gives
    // "a" and "".
    while (pos <= inner.size()) {
        QString value;
        if (pos < inner.size() && inner.at(pos) == QLatin1Char('"')) {
            pos = readQuoted(inner, pos, value);
            if (pos < 0 || (pos < inner.size() && inner.at(pos) != QLatin1Char(',')))
                return std::nullopt;
        } else {
            qsizetype comma = inner.indexOf(QLatin1Char(','), pos);
            if (comma < 0)
                comma = inner.size();
            value = inner.mid(pos, comma - pos).trimmed();
            pos = comma;
        }
        values << value;
        ++pos;
    }
    return values;
}

QString readScalar(const QString &text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
        QString value;
        // Quotes are stripped only if the closing one is the last character; "a"b" stays as it is.
        if (readQuoted(text, 0, value) == text.size())
            return value;
    }
    return text;
}

} // namespace

QJsonObject ChangeFilter::toJson() const
{
    return {{QStringLiteral("column"), column},
            {QStringLiteral("op"), op},
            {QStringLiteral("values"), QJsonArray::fromStringList(values)}};
}

std::optional<ChangeFilter> ChangeFilter::parse(const QString &text)
{
    // Only the first "=" and the first "." after it split, so the operand may hold both. In
    // price=gte.1.5 they are at 5 and 9, giving price, gte and 1.5.
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    const qsizetype dot = equals > 0 ? text.indexOf(QLatin1Char('.'), equals + 1) : -1;
    if (dot < 0)
        return std::nullopt;
    ChangeFilter filter{text.left(equals).trimmed(), text.mid(equals + 1, dot - equals - 1), {}};
    if (filter.column.isEmpty() || !operators.contains(filter.op))
        return std::nullopt;
    const QString operand = text.mid(dot + 1);
    if (filter.op == QLatin1String("in")) {
        std::optional<QStringList> values = readList(operand);
        if (!values)
            return std::nullopt;
        filter.values = *values;
    } else {
        filter.values = {readScalar(operand)};
    }
    return filter;
}

} // namespace hl::localbackend
