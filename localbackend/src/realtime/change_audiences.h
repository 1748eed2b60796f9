#pragma once

#include "realtime/subscription.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <vector>

namespace hl::localbackend {

// The candidates of a kind of change (a table and a change type), grouped as the database decides
// on them: each distinct identity (role and claims) once, and each distinct entry (relation,
// identity, filter) once with every subscription that shares it, so a thousand sockets of one user
// on one table are one check. Both lists go to the database as PostgreSQL array literals, column by
// column (see realtime.match_change). Built once and kept while the subscriptions stay the same.
class ChangeAudiences
{
public:
    explicit ChangeAudiences(std::vector<Subscription> candidates);
    Q_DISABLE_COPY_MOVE(ChangeAudiences)

    bool isEmpty() const { return m_candidates.empty(); }

    // Per identity: text[] of roles, of `sub` claims, of the claims' JSON.
    QByteArray roles() const { return m_roles; }
    QByteArray subs() const { return m_subs; }
    QByteArray claims() const { return m_claims; }
    // Per entry: oid[] of relations, int[] of identities (from 0), text[] of filter columns (NULL for
    // none), operators and operands (an array literal for `in`).
    QByteArray relations() const { return m_relations; }
    QByteArray identities() const { return m_identities; }
    QByteArray filterColumns() const { return m_filterColumns; }
    QByteArray filterOps() const { return m_filterOps; }
    QByteArray filterOperands() const { return m_filterOperands; }

    // The subscriptions of one entry, by its index; empty for an index out of range.
    QList<const Subscription *> members(qsizetype audience) const;

private:
    std::vector<Subscription> m_candidates;
    QList<QList<const Subscription *>> m_members; // point into m_candidates
    QByteArray m_roles;
    QByteArray m_subs;
    QByteArray m_claims;
    QByteArray m_relations;
    QByteArray m_identities;
    QByteArray m_filterColumns;
    QByteArray m_filterOps;
    QByteArray m_filterOperands;
};

} // namespace hl::localbackend
