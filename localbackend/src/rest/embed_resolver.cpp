/*
 * Turns an embed named in a select list into a join by scanning the snapshot's foreign keys. Each
 * key touching the parent is tried in each direction the parent can take, and kept as a Candidate
 * when its name and hint fit; exactly one must remain, otherwise a RestError is thrown. The
 * survivor gives the target relation, the column pairs to join on and whether the embed yields a
 * list. When several remain, the error spells out each of them.
 */
#include "rest/embed_resolver.h"

#include "rest/rest_error.h"

#include <QJsonArray>
#include <QJsonObject>

namespace hl::localbackend::rest {

namespace {

// One foreign key read in one direction; the pointer refers into the snapshot's relationships, so
// a candidate holds only while that snapshot does.
struct Candidate
{
    const Relationship *relationship;
    bool manyToOne; // the parent holds the key
    QString target;
};

// An empty hint fits every key; a column name fits only a single-column key, on either side of it.
bool matchesHint(const Relationship &relationship, const QString &hint)
{
    if (hint.isEmpty())
        return true;
    return hint == relationship.constraint ||
           (relationship.columns.size() == 1 && hint == relationship.columns.first()) ||
           (relationship.foreignColumns.size() == 1 && hint == relationship.foreignColumns.first()) ||
           hint == relationship.table || hint == relationship.foreignTable;
}

QString cardinality(const Candidate &candidate)
{
    if (candidate.relationship->oneToOne)
        return QStringLiteral("one-to-one");
    return candidate.manyToOne ? QStringLiteral("many-to-one") : QStringLiteral("one-to-many");
}

} // namespace

ResolvedEmbed resolveEmbed(const SchemaSnapshot &schema, const Relation &parent, const SelectItem &embed)
{
    QList<Candidate> candidates;
    for (const Relationship &relationship : schema.relationships) {
        const bool fromParent = relationship.table == parent.name;
        const bool toParent = relationship.foreignTable == parent.name;
        if (!fromParent && !toParent)
            continue;
        // A key from a table to itself passes both ways. With employees.manager_id referencing
        // employees.id, embedding 'employees' gives two candidates and so a 300, while embedding
        // 'manager_id' matches only the many-to-one side.
        for (const bool manyToOne : {true, false}) {
            if ((manyToOne && !fromParent) || (!manyToOne && !toParent))
                continue;
            const QString target = manyToOne ? relationship.foreignTable : relationship.table;
            const bool byName = target == embed.relation || relationship.constraint == embed.relation;
            const bool byColumn = manyToOne && relationship.columns.size() == 1 &&
                                  relationship.columns.first() == embed.relation;
            if ((byName || byColumn) && matchesHint(relationship, embed.hint))
                candidates.append({&relationship, manyToOne, target});
        }
    }

    if (candidates.isEmpty())
        throw RestError::unknownName(
            400, QStringLiteral("PGRST200"),
            QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache")
                .arg(parent.name, embed.relation),
            QStringLiteral("Searched for a foreign key relationship between '%1' and '%2'%3 in the schema "
                           "'%4', but no matches were found.")
                .arg(parent.name, embed.relation,
                     embed.hint.isEmpty() ? QString()
                                          : QStringLiteral(" using the hint '%1'").arg(embed.hint),
                     schema.name));
    if (candidates.size() > 1) {
        QJsonArray details;
        QStringList hints;
        for (const Candidate &candidate : candidates) {
            details.append(
                QJsonObject{{QStringLiteral("cardinality"), cardinality(candidate)},
                            {QStringLiteral("embedding"),
                             QStringLiteral("%1 with %2").arg(parent.name, candidate.target)},
                            {QStringLiteral("relationship"),
                             QStringLiteral("%1 using %2(%3) and %4(%5)")
                                 .arg(candidate.relationship->constraint, candidate.relationship->table,
                                      candidate.relationship->columns.join(QStringLiteral(", ")),
                                      candidate.relationship->foreignTable,
                                      candidate.relationship->foreignColumns.join(QStringLiteral(", ")))}});
            // Each hint is an embed name the client can send back: target customers with
            // constraint orders_customer_fk becomes 'customers!orders_customer_fk', which
            // matchesHint accepts by its constraint.
            hints << QStringLiteral("'%1!%2'").arg(candidate.target, candidate.relationship->constraint);
        }
        throw RestError(
            300, QStringLiteral("PGRST201"),
            QStringLiteral("Could not embed because more than one relationship was found for '%1' "
                           "and '%2'")
                .arg(parent.name, embed.relation),
            QJsonValue(details),
            QStringLiteral("Try changing '%1' to one of the following: %2. Find the desired "
                           "relationship in the 'details' key.")
                .arg(embed.relation, hints.join(QStringLiteral(", "))));
    }

    const Candidate &chosen = candidates.first();
    ResolvedEmbed resolved;
    resolved.target = &schema.relations.find(chosen.target).value();
    // Many rows can come back only when the target holds the key and the key is not one-to-one.
    resolved.toMany = !chosen.manyToOne && !chosen.relationship->oneToOne;
    const Relationship &key = *chosen.relationship;
    // Pairs are parent column first, and the two lists are walked in step, so they must be equally
    // long. For orders.customer_id referencing customers.id, parent orders gives (customer_id, id)
    // and parent customers gives (id, customer_id).
    for (qsizetype i = 0; i < key.columns.size(); ++i) {
        if (chosen.manyToOne)
            resolved.joinColumns.append({key.columns[i], key.foreignColumns[i]});
        else
            resolved.joinColumns.append({key.foreignColumns[i], key.columns[i]});
    }
    return resolved;
}

} // namespace hl::localbackend::rest
