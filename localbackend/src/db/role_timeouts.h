#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QString>

#include <chrono>
#include <optional>

namespace hl::localbackend {

// The `statement_timeout` each request role was given (`alter role ... set`), as the last
// transaction that read it from the catalog found it. That read costs the database more than all
// the rest of a small read's settings, so a value found is used again for a short while: a change
// made with ALTER ROLE reaches requests within `lifetime`. For the event-loop thread only.
class RoleTimeouts
{
public:
    explicit RoleTimeouts(std::chrono::milliseconds lifetime = std::chrono::seconds(1));

    // The role's value, unless it was never read or was read too long ago.
    std::optional<QByteArray> known(const QString &role) const;
    void remember(const QString &role, const QByteArray &timeout);

private:
    struct Entry
    {
        QByteArray timeout;
        QDeadlineTimer freshUntil;
    };

    const std::chrono::milliseconds m_lifetime;
    QHash<QString, Entry> m_entries; // a handful: only the request roles
};

} // namespace hl::localbackend
