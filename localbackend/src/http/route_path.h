#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace hl::localbackend {

// A route's path pattern, matched against whole request paths. The shapes routes are written in
// (a literal path, one with an optional trailing slash, one ending in a `([^/]+)` segment) are
// matched by comparing strings, which spares every request a regular expression run and the match
// objects it allocates; any other pattern runs its expression, after the literal start every
// matching path has (`literalPrefix`) has passed over the routes that cannot match.
class RoutePath
{
public:
    explicit RoutePath(const QRegularExpression &pattern);

    // What every path the pattern matches begins with.
    const QString &literalStart() const { return m_literal; }
    // Whether the pattern matches all of `path`; its capture groups then in `captures`.
    bool matches(const QString &path, QStringList *captures) const;

private:
    enum class Shape {
        Expression,       // anything else: the regular expression decides
        Literal,          // exactly the literal
        OptionalSlash,    // the literal, with or without one '/' after it
        LiteralThenSegment // the literal, then one non-empty path segment, captured
    };

    QRegularExpression m_pattern;
    QString m_literal; // the literal start (for an expression: every match's start)
    Shape m_shape = Shape::Expression;
};

} // namespace hl::localbackend
