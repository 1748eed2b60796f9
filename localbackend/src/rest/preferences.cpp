/*
 * Reads the request's Prefer headers into flags by splitting each on commas, trimming the pieces
 * and comparing them exactly, case included. A later value of the same kind overrides an earlier
 * one, while every recognised value is collected once in applied.
 */
#include "rest/preferences.h"

namespace hl::localbackend::rest {

Preferences Preferences::from(const HttpRequest &request)
{
    Preferences preferences;
    // Walked as const lists: a non-const walk would detach them, which allocates even for none.
    const QByteArrayList headers = request.headerValues(QByteArrayLiteral("prefer"));
    for (const QByteArray &header : headers) {
        const QByteArrayList values = header.split(',');
        for (const QByteArray &raw : values) {
            const QByteArray value = raw.trimmed();
            // Cleared only by the last branch, so a new preference added to the chain is echoed
            // without further code.
            bool known = true;
            if (value == "return=minimal")
                preferences.returning = Return::Minimal;
            else if (value == "return=representation")
                preferences.returning = Return::Representation;
            else if (value == "return=headers-only")
                preferences.returning = Return::HeadersOnly;
            else if (value == "count=exact" || value == "count=planned" || value == "count=estimated")
                preferences.count = true;
            else if (value == "resolution=merge-duplicates")
                preferences.resolution = Resolution::MergeDuplicates;
            else if (value == "resolution=ignore-duplicates")
                preferences.resolution = Resolution::IgnoreDuplicates;
            else if (value == "missing=default")
                preferences.missingDefault = true;
            else if (value == "tx=rollback")
                preferences.rollback = true;
            else
                known = false;
            // For 'return=minimal, return=representation, return=minimal' the result is Minimal,
            // and applied holds the two distinct values in the order first seen.
            if (known && !preferences.applied.contains(value))
                preferences.applied << value;
        }
    }
    return preferences;
}

} // namespace hl::localbackend::rest
