#pragma once

#include <QString>

#include <optional>

namespace hl::localbackend {

// How a socket's text frames are laid out, chosen by the `vsn` query parameter of its URL:
// "1.0.0" (or none) sends JSON objects, "2.0.0" JSON arrays [join_ref, ref, topic, event, payload].
enum class SerializerVersion { V1, V2 };

// Empty for a version the endpoint does not speak.
std::optional<SerializerVersion> serializerVersionFrom(const QString &vsn);

} // namespace hl::localbackend
