/*
 * Lowers a header name by looking for it in a fixed table first, and builds a new string only when
 * nothing there matches.
 */
#include "http/header_names.h"

namespace hl::localbackend {

namespace {

// What browsers, the client libraries and the app send; the rest is made as it comes.
const QByteArray commonNames[] = {
    QByteArrayLiteral("host"),
    QByteArrayLiteral("apikey"),
    QByteArrayLiteral("authorization"),
    QByteArrayLiteral("accept"),
    QByteArrayLiteral("accept-encoding"),
    QByteArrayLiteral("accept-language"),
    QByteArrayLiteral("accept-profile"),
    QByteArrayLiteral("connection"),
    QByteArrayLiteral("content-length"),
    QByteArrayLiteral("content-profile"),
    QByteArrayLiteral("content-type"),
    QByteArrayLiteral("prefer"),
    QByteArrayLiteral("range"),
    QByteArrayLiteral("user-agent"),
    QByteArrayLiteral("x-client-info"),
    QByteArrayLiteral("origin"),
    QByteArrayLiteral("referer"),
    QByteArrayLiteral("cache-control"),
    QByteArrayLiteral("expect"),
    QByteArrayLiteral("transfer-encoding"),
};

} // namespace

QByteArray lowerCaseHeaderName(QByteArrayView name)
{
    // A hit shares the entry's static data instead of allocating. Entries must be in lower case:
    // the comparison folds only the incoming name, so one with a capital would never match.
    for (const QByteArray &common : commonNames) {
        if (equalsLowerCase(name, common))
            return common;
    }
    // Only A to Z change: X-Trace becomes x-trace, digits and other bytes stay.
    QByteArray lowered = name.toByteArray();
    for (char &c : lowered)
        c = asciiLower(c);
    return lowered;
}

} // namespace hl::localbackend
