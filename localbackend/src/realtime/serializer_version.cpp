/*
 * Maps the version text a client asks for to a frame layout by exact match, with none meaning
 * 1.0.0.
 */
#include "realtime/serializer_version.h"

namespace hl::localbackend {

std::optional<SerializerVersion> serializerVersionFrom(const QString &vsn)
{
    if (vsn.isEmpty() || vsn == QLatin1String("1.0.0"))
        return SerializerVersion::V1;
    if (vsn == QLatin1String("2.0.0"))
        return SerializerVersion::V2;
    return std::nullopt;
}

} // namespace hl::localbackend
