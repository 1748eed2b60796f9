#pragma once

#include "support/backend/local_backend.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <exception>

namespace hl::test {

// A privilege on a table taken from signed-in users for as long as this lives, then given back even
// when the test fails midway: what a client sees when the database refuses its request (42501).
// `keptColumns` keep the privilege, so that a request touching only them still goes through.
//
//     const RefusedPrivilege refused(QStringLiteral("update"), QStringLiteral("public.users"));
class RefusedPrivilege
{
public:
    RefusedPrivilege(const QString &privilege, const QString &table, const QStringList &keptColumns = {})
        : m_restore({QStringLiteral("revoke %1 on %2 from authenticated").arg(privilege, table),
                     QStringLiteral("grant %1 on %2 to authenticated").arg(privilege, table)})
    {
        LocalBackend::instance().sql(
            QStringLiteral("revoke %1 on %2 from authenticated").arg(privilege, table));
        if (!keptColumns.isEmpty())
            LocalBackend::instance().sql(QStringLiteral("grant %1 (%2) on %3 to authenticated")
                                             .arg(privilege, keptColumns.join(QStringLiteral(", ")), table));
    }

    ~RefusedPrivilege()
    {
        // Revoking the table's privilege takes its columns' along; granting it back covers them all.
        for (const QString &statement : m_restore) {
            try {
                LocalBackend::instance().sql(statement);
            } catch (const std::exception &error) {
                qWarning("Could not give the privilege back (%s): %s", qPrintable(statement), error.what());
            }
        }
    }

    RefusedPrivilege(const RefusedPrivilege &) = delete;
    RefusedPrivilege &operator=(const RefusedPrivilege &) = delete;

private:
    QStringList m_restore;
};

} // namespace hl::test
