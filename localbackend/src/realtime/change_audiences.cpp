/*
 * Groups subscriptions that share relation, identity (role and claims) and filter into one
 * audience, so that each distinct combination is listed once. The result is two sets of parallel
 * PostgreSQL array literals: roles, subs and claims by identity, and relations, identity numbers
 * and filter parts by audience. An audience's position in its arrays is also the number that
 * members() takes to lead back to the subscriptions.
 */
#include "realtime/change_audiences.h"

#include <QHash>

#include <optional>

namespace hl::localbackend {

namespace {

// One item of a PostgreSQL array literal: quoted, so any text (commas, braces, quotes) stays whole.
// Claims are full of quotes and a thousand of them are quoted at once, hence one allocation each.
QByteArray quotedItem(const QByteArray &text)
{
    // The exact size is counted first, since the buffer starts uninitialized and must be filled to
    // the end: a"b has 3 bytes, 1 escape and 2 outer quotes, so 6.
    const qsizetype escapes = text.count('"') + text.count('\\');
    QByteArray item(text.size() + escapes + 2, Qt::Uninitialized);
    char *out = item.data();
    *out++ = '"';
    for (const char c : text) {
        if (c == '"' || c == '\\')
            *out++ = '\\';
        *out++ = c;
    }
    *out = '"';
    return item;
}

// Collects the items of one array literal.
class ArrayLiteral
{
public:
    void append(const std::optional<QByteArray> &item)
    {
        // Empty text means no item yet, so the first one opens the brace: 7 and then 9 give {7,9
        // and text() adds the closing brace.
        m_text += m_text.isEmpty() ? '{' : ',';
        // A bare NULL is read as null, while the word NULL as a quoted item stays text.
        m_text += item ? quotedItem(*item) : QByteArrayLiteral("NULL");
    }
    void appendNumber(qint64 number)
    {
        m_text += m_text.isEmpty() ? '{' : ',';
        m_text += QByteArray::number(number);
    }
    QByteArray text() const { return m_text.isEmpty() ? QByteArrayLiteral("{}") : m_text + '}'; }

private:
    QByteArray m_text;
};

QByteArray operandOf(const PostgresChangeFilter &filter)
{
    if (filter.op != PostgresChangeFilter::Operator::In)
        return filter.values.value(0).toUtf8();
    // The list becomes one item of the operands array and is quoted a second time there: a and b
    // give {"a","b"} here, whose inner quotes are then escaped.
    ArrayLiteral list;
    for (const QString &value : filter.values)
        list.append(value.toUtf8());
    return list.text();
}

} // namespace

ChangeAudiences::ChangeAudiences(std::vector<Subscription> candidates) : m_candidates(std::move(candidates))
{
    QHash<QByteArray, qint64> identityIndex;
    QHash<QByteArray, qsizetype> audienceIndex;
    ArrayLiteral roles, subs, claims, relations, identities, filterColumns, filterOps, filterOperands;
    // Runs over the member, not the moved-from parameter, because m_members keeps pointers to its
    // elements; m_candidates must not be changed afterwards.
    for (const Subscription &subscription : m_candidates) {
        const QByteArray role = subscription.role.toUtf8();
        const QByteArray identityKey = role + '\n' + subscription.claimsJson;
        auto identity = identityIndex.constFind(identityKey);
        if (identity == identityIndex.cend()) {
            // The size is taken before the insertion, so identities count from 0, whereas
            // PostgreSQL numbers the items of such a literal from 1.
            identity = identityIndex.insert(identityKey, identityIndex.size());
            roles.append(role);
            subs.append(subscription.claims.value(QStringLiteral("sub")).toString().toUtf8());
            claims.append(subscription.claimsJson);
        }
        const QByteArray filterText =
            subscription.filter ? subscription.filter->toString().toUtf8() : QByteArray();
        // The separators keep relation 12 with identity 3 apart from relation 1 with identity 23.
        const QByteArray audienceKey =
            subscription.relationOid.toUtf8() + '\n' + QByteArray::number(*identity) + '\n' + filterText;
        auto audience = audienceIndex.constFind(audienceKey);
        if (audience == audienceIndex.cend()) {
            audience = audienceIndex.insert(audienceKey, m_members.size());
            relations.appendNumber(subscription.relationOid.toLongLong());
            identities.appendNumber(*identity);
            if (subscription.filter) {
                filterColumns.append(subscription.filter->column.toUtf8());
                filterOps.append(PostgresChangeFilter::operatorName(subscription.filter->op).toUtf8());
                filterOperands.append(operandOf(*subscription.filter));
            } else {
                // Nulls hold the place of an absent filter, so the arrays stay equally long.
                filterColumns.append(std::nullopt);
                filterOps.append(std::nullopt);
                filterOperands.append(std::nullopt);
            }
            m_members.emplaceBack();
        }
        m_members[*audience].append(&subscription);
    }
    m_roles = roles.text();
    m_subs = subs.text();
    m_claims = claims.text();
    m_relations = relations.text();
    m_identities = identities.text();
    m_filterColumns = filterColumns.text();
    m_filterOps = filterOps.text();
    m_filterOperands = filterOperands.text();
}

// A number out of range gives an empty list. The pointers are good only as long as the candidates
// held here.
QList<const Subscription *> ChangeAudiences::members(qsizetype audience) const
{
    return m_members.value(audience);
}

} // namespace hl::localbackend
