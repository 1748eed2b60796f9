#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace hl::backend {

// One filter condition, or an and/or group of them, built from typed values so that every value
// is written and quoted by the builder. Columns may be JSON paths such as `content->0->>insert`.
//   Condition::anyOf({Condition::eq("user_id", id),
//                     Condition::allOf({Condition::eq("is_public", true), Condition::neq("user_id", id)})})
class Condition
{
public:
    static Condition eq(const QString &column, const QVariant &value);
    static Condition neq(const QString &column, const QVariant &value);
    static Condition gt(const QString &column, const QVariant &value);
    static Condition gte(const QString &column, const QVariant &value);
    static Condition lt(const QString &column, const QVariant &value);
    static Condition lte(const QString &column, const QVariant &value);
    static Condition like(const QString &column, const QString &pattern);
    static Condition ilike(const QString &column, const QString &pattern);
    // IS null / true / false; a null QVariant means null.
    static Condition is(const QString &column, const QVariant &value);
    static Condition in(const QString &column, const QVariantList &values);
    // Arrays (lists), ranges or JSON (objects) containing / contained by / overlapping the value.
    static Condition contains(const QString &column, const QVariant &value);
    static Condition containedBy(const QString &column, const QVariant &value);
    static Condition overlaps(const QString &column, const QVariant &value);

    static Condition anyOf(const QList<Condition> &conditions);
    static Condition allOf(const QList<Condition> &conditions);

    // The same condition with "not." in front.
    Condition negated() const;

    bool isGroup() const { return m_kind != Kind::Leaf; }

    // As a query parameter of its own: `col=op.value` (the value verbatim) or `or=(…)`.
    QString parameterKey() const;
    QString parameterValue() const;
    // As an element of an or/and tree: `col.op.value` with the value quoted where needed.
    QString treeText() const;

private:
    enum class Kind { Leaf, Any, All };

    static Condition leaf(const QString &column, const QString &op, const QVariant &value);
    QString operatorPrefix() const;
    QString groupBody() const;

    Kind m_kind = Kind::Leaf;
    bool m_negated = false;
    QString m_column;
    QString m_operator;
    QVariant m_value;
    QList<Condition> m_children;
};

} // namespace hl::backend
