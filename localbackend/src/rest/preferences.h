#pragma once

#include "http/http_request.h"

#include <QByteArrayList>

namespace hl::localbackend::rest {

// The Prefer header(s): values may come comma-joined in one header or in several headers.
// Unknown preferences are ignored; the applied ones are echoed in Preference-Applied.
struct Preferences
{
    enum class Return { Minimal, Representation, HeadersOnly };
    enum class Resolution { None, MergeDuplicates, IgnoreDuplicates };

    Return returning = Return::Minimal;
    bool count = false;
    Resolution resolution = Resolution::None;
    bool missingDefault = false;
    bool rollback = false; // tx=rollback
    QByteArrayList applied;

    static Preferences from(const HttpRequest &request);
};

} // namespace hl::localbackend::rest
