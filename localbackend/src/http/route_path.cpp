/*
 * Sorts a pattern once, at construction, into a string shape or the general expression, and later
 * matches paths by that choice. The constructor strips the anchors and a recognised ending, and
 * takes what remains as the literal only if it holds no special character. Otherwise the shape
 * stays Expression and the literal stays what literalPrefix found, so the prefix comparison in
 * matches holds for every shape.
 */
#include "http/route_path.h"

#include "http/route_prefix.h"

#include <cstring>

namespace hl::localbackend {

namespace {

// Whether `text` holds no character a pattern would read as other than itself.
bool isPlainLiteral(QStringView text)
{
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}");
    for (const QChar c : text) {
        if (special.contains(c))
            return false;
    }
    return true;
}

} // namespace

RoutePath::RoutePath(const QRegularExpression &pattern)
    : m_pattern(pattern), m_literal(literalPrefix(pattern))
{
    // Options such as ignoring case change what the same text matches, so comparing strings would
    // no longer give the expression's answer.
    if (pattern.patternOptions() != QRegularExpression::NoPatternOption)
        return;
    // A path is matched whole, so the anchors change nothing.
    QStringView body(pattern.pattern());
    if (body.startsWith(QLatin1Char('^')))
        body = body.mid(1);
    if (body.endsWith(QLatin1Char('$')) && !body.endsWith(QLatin1String("\\$")))
        body.chop(1);
    static const QString segment = QStringLiteral("([^/]+)");
    static const QString optionalSlash = QStringLiteral("/?");
    Shape shape = Shape::Literal;
    if (body.endsWith(segment)) {
        shape = Shape::LiteralThenSegment;
        body.chop(segment.size());
    } else if (body.endsWith(optionalSlash)) {
        shape = Shape::OptionalSlash;
        body.chop(optionalSlash.size());
    }
    // For `^/rest/v1/([^/]+)$` the body is now `/rest/v1/`, which is plain. Another group further
    // left would leave its parentheses here and keep the expression.
    if (!isPlainLiteral(body))
        return;
    m_literal = body.toString();
    m_shape = shape;
}

bool RoutePath::matches(const QString &path, QStringList *captures) const
{
    // Compared in place: every request is held against most routes, and nearly all differ at once.
    if (path.size() < m_literal.size() ||
        std::memcmp(path.constData(), m_literal.constData(), size_t(m_literal.size()) * sizeof(QChar)) != 0)
        return false;
    const QStringView rest = QStringView(path).mid(m_literal.size());
    switch (m_shape) {
    case Shape::Literal:
        captures->clear();
        return rest.isEmpty();
    case Shape::OptionalSlash:
        captures->clear();
        return rest.isEmpty() || rest == QLatin1String("/");
    case Shape::LiteralThenSegment:
        if (rest.isEmpty() || rest.contains(QLatin1Char('/')))
            return false;
        *captures = QStringList{rest.toString()};
        return true;
    case Shape::Expression:
        break;
    }
    const QRegularExpressionMatch match = m_pattern.match(path);
    // The expression may match just a part of the path, so the match has to span its full length.
    if (!match.hasMatch() || match.capturedLength(0) != path.size())
        return false;
    *captures = match.capturedTexts().mid(1);
    return true;
}

} // namespace hl::localbackend
