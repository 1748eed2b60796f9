#pragma once

#include "base/realtime/postgres_change_filter.h"
#include "realtime/serializer_version.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace hl::localbackend {

// One postgres_changes entry of a joined channel, resolved against the catalog: the published table
// the subscriber named and who the subscriber is.
struct Subscription
{
    quint64 key = 0; // unique in this process
    quint64 sessionId = 0;
    QString topic;
    qint64 wireId = 0; // the id the join reply gave the client for this entry
    QString event;     // "*", "INSERT", "UPDATE" or "DELETE"
    QString relationOid;
    QString schema;
    QString table;
    std::optional<PostgresChangeFilter> filter;
    QString role;
    QJsonObject claims;
    QByteArray claimsJson; // the claims as the database is handed them; set by the registry
    SerializerVersion serializer = SerializerVersion::V1; // how the session lays its frames out
};

} // namespace hl::localbackend
