#pragma once

#include <QString>

#include <optional>

namespace hl::backend {

// Which row changes a realtime binding asks for; All is the wire's "*".
enum class PostgresChangeEvent { All, Insert, Update, Delete };

QString postgresChangeEventName(PostgresChangeEvent event);
std::optional<PostgresChangeEvent> postgresChangeEventFromName(const QString &name);

} // namespace hl::backend
