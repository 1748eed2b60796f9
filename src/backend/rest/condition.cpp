/*
 * Builds filter conditions as small value trees and writes them out in the server's filter syntax.
 * The factories store column, operator and raw value, or a list of child conditions; text is made
 * only when a writer asks for it. A condition has two spellings: parameterKey and parameterValue
 * give the two halves of a query parameter, while treeText gives one element of an or/and group.
 * groupBody calls treeText on each child, and treeText calls groupBody for a nested group, so
 * groups can sit inside groups.
 */
#include "backend/rest/condition.h"

#include "backend/rest/filter_text.h"

#include <QStringList>

namespace hl::backend {

Condition Condition::leaf(const QString &column, const QString &op, const QVariant &value)
{
    Condition condition;
    condition.m_column = column;
    condition.m_operator = op;
    condition.m_value = value;
    return condition;
}

Condition Condition::eq(const QString &column, const QVariant &value)
{
    return leaf(column, QStringLiteral("eq"), value);
}

Condition Condition::neq(const QString &column, const QVariant &value)
{
    return leaf(column, QStringLiteral("neq"), value);
}

Condition Condition::gt(const QString &column, const QVariant &value)
{
    return leaf(column, QStringLiteral("gt"), value);
}

Condition Condition::gte(const QString &column, const QVariant &value)
{
    return leaf(column, QStringLiteral("gte"), value);
}

Condition Condition::lt(const QString &column, const QVariant &value)
{
    return leaf(column, QStringLiteral("lt"), value);
}

Condition Condition::lte(const QString &column, const QVariant &value)
{
    return leaf(column, QStringLiteral("lte"), value);
}

Condition Condition::like(const QString &column, const QString &pattern)
{
    return leaf(column, QStringLiteral("like"), pattern);
}

Condition Condition::ilike(const QString &column, const QString &pattern)
{
    return leaf(column, QStringLiteral("ilike"), pattern);
}

Condition Condition::is(const QString &column, const QVariant &value)
{
    return leaf(column, QStringLiteral("is"), value);
}

Condition Condition::in(const QString &column, const QVariantList &values)
{
    return leaf(column, QStringLiteral("in"), QVariant(values));
}

Condition Condition::contains(const QString &column, const QVariant &value)
{
    return leaf(column, QStringLiteral("cs"), value);
}

Condition Condition::containedBy(const QString &column, const QVariant &value)
{
    return leaf(column, QStringLiteral("cd"), value);
}

Condition Condition::overlaps(const QString &column, const QVariant &value)
{
    return leaf(column, QStringLiteral("ov"), value);
}

Condition Condition::anyOf(const QList<Condition> &conditions)
{
    Condition group;
    group.m_kind = Kind::Any;
    group.m_children = conditions;
    return group;
}

Condition Condition::allOf(const QList<Condition> &conditions)
{
    Condition group;
    group.m_kind = Kind::All;
    group.m_children = conditions;
    return group;
}

// Flips the flag on a copy, so negating twice gives the first condition back and `not.` is never
// written twice.
Condition Condition::negated() const
{
    Condition copy = *this;
    copy.m_negated = !copy.m_negated;
    return copy;
}

QString Condition::operatorPrefix() const
{
    return m_negated ? QStringLiteral("not.") : QString();
}

// Joins the children in tree form, for both spellings of the group: `(a.eq.1,b.eq.2)`.
QString Condition::groupBody() const
{
    QStringList parts;
    parts.reserve(m_children.size());
    for (const Condition &child : m_children)
        parts.append(child.treeText());
    return u'(' + parts.join(u',') + u')';
}

// The `not.` of a group belongs in the key (`not.or`); a leaf's key is its bare column and its
// `not.` goes into the value, as in `age=not.gt.5`.
QString Condition::parameterKey() const
{
    switch (m_kind) {
    case Kind::Any:
        return operatorPrefix() + QStringLiteral("or");
    case Kind::All:
        return operatorPrefix() + QStringLiteral("and");
    case Kind::Leaf:
        break;
    }
    return m_column;
}

QString Condition::parameterValue() const
{
    if (isGroup())
        return groupBody();
    // At the top level the server takes the value verbatim; only list syntax needs quoting.
    const QString value = m_operator == u"in" ? inListText(m_value.toList()) : filterText(m_value);
    return operatorPrefix() + m_operator + u'.' + value;
}

QString Condition::treeText() const
{
    if (isGroup())
        return parameterKey() + groupBody();
    QString value;
    // Keywords skip treeValueText, which would quote `null` and so turn it into plain text. A
    // string value "null" is not a null variant, so under `eq` it does get quotes.
    if (m_operator == u"in")
        value = inListText(m_value.toList());
    else if (m_operator == u"is" || m_value.isNull() || m_value.typeId() == QMetaType::Bool)
        value = filterText(m_value); // keywords: null, true, false
    else
        value = treeValueText(filterText(m_value));
    // Here `not.` follows the column, `age.not.gt.5`, while a nested group has it in front,
    // `not.and(...)`.
    return m_column + u'.' + operatorPrefix() + m_operator + u'.' + value;
}

} // namespace hl::backend
