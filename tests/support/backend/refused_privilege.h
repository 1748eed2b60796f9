#pragma once

#include "support/backend/local_backend.h"

#include <QString>
#include <QtGlobal>

#include <exception>

namespace hl::test {

// A privilege on a table taken from signed-in users for as long as this lives, then given back even
// when the test fails midway: what a client sees when the database refuses its request (42501).
//
//     const RefusedPrivilege refused(QStringLiteral("update"), QStringLiteral("public.users"));
class RefusedPrivilege
{
public:
    RefusedPrivilege(const QString &privilege, const QString &table)
        : m_grant(QStringLiteral("grant %1 on %2 to authenticated").arg(privilege, table))
    {
        LocalBackend::instance().sql(
            QStringLiteral("revoke %1 on %2 from authenticated").arg(privilege, table));
    }

    ~RefusedPrivilege()
    {
        try {
            LocalBackend::instance().sql(m_grant);
        } catch (const std::exception &error) {
            qWarning("Could not give the privilege back (%s): %s", qPrintable(m_grant), error.what());
        }
    }

    RefusedPrivilege(const RefusedPrivilege &) = delete;
    RefusedPrivilege &operator=(const RefusedPrivilege &) = delete;

private:
    QString m_grant;
};

} // namespace hl::test
