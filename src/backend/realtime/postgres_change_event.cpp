/*
 * Maps row change kinds to their wire names and back. The reverse lookup compares against the
 * forward one, so each name is spelled in one place.
 */
#include "backend/realtime/postgres_change_event.h"

namespace hl::backend {

QString postgresChangeEventName(PostgresChangeEvent event)
{
    switch (event) {
    case PostgresChangeEvent::All:
        return QStringLiteral("*");
    case PostgresChangeEvent::Insert:
        return QStringLiteral("INSERT");
    case PostgresChangeEvent::Update:
        return QStringLiteral("UPDATE");
    case PostgresChangeEvent::Delete:
        return QStringLiteral("DELETE");
    }
    return {};
}

std::optional<PostgresChangeEvent> postgresChangeEventFromName(const QString &name)
{
    // Upper-casing makes "insert" match as well.
    const QString upper = name.toUpper();
    // A new enumerator must be added to this list too, or its name will not be recognised.
    for (PostgresChangeEvent event : {PostgresChangeEvent::All, PostgresChangeEvent::Insert,
                                      PostgresChangeEvent::Update, PostgresChangeEvent::Delete}) {
        if (postgresChangeEventName(event) == upper)
            return event;
    }
    return std::nullopt;
}

} // namespace hl::backend
