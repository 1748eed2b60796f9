/*
 * Converts row filters to text and back. toString() and restOperand() write the two forms; parse()
 * splits the realtime form into column, operator name and operand, then passes the operand to
 * parseList() or parseScalar(). One name table serves both directions, and readQuoted() undoes
 * what quoted() does, so quoted values survive the round trip. Text without a column, a known
 * operator or a well-formed list gives no filter.
 */
#include "base/realtime/postgres_change_filter.h"

#include <array>
#include <utility>

namespace hl {

namespace {

using Operator = PostgresChangeFilter::Operator;

// An operator absent from this table would be written with an empty name and could not be parsed.
constexpr std::array<std::pair<Operator, const char *>, 7> operatorNames{{{Operator::Eq, "eq"},
                                                                          {Operator::Neq, "neq"},
                                                                          {Operator::Lt, "lt"},
                                                                          {Operator::Lte, "lte"},
                                                                          {Operator::Gt, "gt"},
                                                                          {Operator::Gte, "gte"},
                                                                          {Operator::In, "in"}}};

QString quoted(const QString &value)
{
    QString escaped = value;
    // Backslashes go first; done second, this would double the ones added in front of quotes. The
    // value a"b ends up as "a\"b".
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

bool needsQuotes(const QString &value)
{
    // A dot needs no quotes, because parse() splits at the first dot after the equals sign and
    // keeps 1.5 whole. Spaces matter only at the ends: "a b" stays bare.
    static const QString special = QStringLiteral(",()\"\\");
    for (QChar c : value) {
        if (special.contains(c))
            return true;
    }
    return !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
}

// Quoting each item keeps a comma inside a value from splitting it, and keeps a single empty
// string, in.(""), distinct from an empty list, in.().
QString listOperand(const QStringList &values)
{
    QStringList items;
    items.reserve(values.size());
    for (const QString &value : values)
        items << quoted(value);
    return QStringLiteral("in.(") + items.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Reads a double-quoted item starting at text[pos] == '"'; returns the position after the closing
// quote, or -1 when the quote is not closed.
qsizetype readQuoted(const QString &text, qsizetype pos, QString &out)
{
    for (qsizetype i = pos + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The character after a backslash is taken as it is, so an escaped quote does not close
        // the item.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            out += text.at(++i);
        } else if (c == QLatin1Char('"')) {
            return i + 1;
        } else {
            out += c;
        }
    }
    return -1;
}

std::optional<QStringList> parseList(const QString &text)
{
    if (text.size() < 2 || text.front() != QLatin1Char('(') || text.back() != QLatin1Char(')'))
        return std::nullopt;
    const QString inner = text.mid(1, text.size() - 2);
    QStringList values;
    // Nothing but blanks between the parentheses means no items, not one empty item.
    if (inner.trimmed().isEmpty())
        return values;
    qsizetype pos = 0;
    // The bound is inclusive so that a trailing comma yields a last empty item: for "a," the size
    // is 2, the first round leaves pos at 2, and a second round adds "".
    while (pos <= inner.size()) {
        QString value;
        if (pos < inner.size() && inner.at(pos) == QLatin1Char('"')) {
            pos = readQuoted(inner, pos, value);
            if (pos < 0)
                return std::nullopt;
            // Only a comma or the end may follow a closing quote, so ("a"b) is rejected as a
            // whole.
            if (pos < inner.size() && inner.at(pos) != QLatin1Char(','))
                return std::nullopt;
        } else {
            qsizetype comma = inner.indexOf(QLatin1Char(','), pos);
            if (comma < 0)
                comma = inner.size();
            // Bare items lose surrounding blanks, so ( a , b ) reads as a and b; quoted items keep
            // theirs.
            value = inner.mid(pos, comma - pos).trimmed();
            pos = comma;
        }
        values << value;
        ++pos; // past the comma, or past the end
    }
    return values;
}

QString parseScalar(const QString &text)
{
    if (text.size() >= 2 && text.front() == QLatin1Char('"') && text.back() == QLatin1Char('"')) {
        QString value;
        // The quotes come off only if the opening one is closed by the very last character. In
        // "a"b" the item closes at position 3 of 5, so the text is returned unchanged, quotes
        // included.
        if (readQuoted(text, 0, value) == text.size())
            return value;
    }
    return text;
}

} // namespace

QString PostgresChangeFilter::operatorName(Operator op)
{
    for (const auto &[candidate, name] : operatorNames) {
        if (candidate == op)
            return QLatin1String(name);
    }
    return {};
}

std::optional<PostgresChangeFilter::Operator> PostgresChangeFilter::operatorFromName(const QString &name)
{
    // The match is exact and case-sensitive: "EQ" finds nothing.
    for (const auto &[op, candidate] : operatorNames) {
        if (name == QLatin1String(candidate))
            return op;
    }
    return std::nullopt;
}

QString PostgresChangeFilter::toString() const
{
    if (op == Operator::In)
        return column + QLatin1Char('=') + listOperand(values);
    // value(0) gives an empty string when there are no values, where at(0) would be out of range.
    const QString value = values.value(0);
    return column + QLatin1Char('=') + operatorName(op) + QLatin1Char('.') +
           (needsQuotes(value) ? quoted(value) : value);
}

QString PostgresChangeFilter::restOperand() const
{
    if (op == Operator::In)
        return listOperand(values);
    return operatorName(op) + QLatin1Char('.') + values.value(0);
}

std::optional<PostgresChangeFilter> PostgresChangeFilter::parse(const QString &text)
{
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    // Covers both a missing equals sign (-1) and an empty column (0).
    if (equals <= 0)
        return std::nullopt;
    const qsizetype dot = text.indexOf(QLatin1Char('.'), equals + 1);
    if (dot < 0)
        return std::nullopt;
    // For age=gte.18, equals is 3 and dot is 7, so this takes 3 characters from position 4: "gte".
    const std::optional<Operator> op = operatorFromName(text.mid(equals + 1, dot - equals - 1));
    if (!op)
        return std::nullopt;
    PostgresChangeFilter filter;
    filter.column = text.left(equals).trimmed();
    filter.op = *op;
    const QString operand = text.mid(dot + 1);
    if (*op == Operator::In) {
        std::optional<QStringList> values = parseList(operand);
        if (!values)
            return std::nullopt;
        filter.values = *values;
    } else {
        filter.values = {parseScalar(operand)};
    }
    // A column made only of blanks passes the first check and is caught here, after trimming.
    if (filter.column.isEmpty())
        return std::nullopt;
    return filter;
}

} // namespace hl
