#pragma once

#include <QStringList>
#include <QtGlobal>

namespace hl::localbackend {

// How the backend was asked to behave, from its command line.
struct BackendOptions
{
    // Sign-up leaves the address unconfirmed and mails a link to confirm it, as a hosted project
    // does by default; until then the account cannot sign in.
    bool confirmEmail = false;
    // The data folder is scratch (tests): the cluster skips flushing writes to disk, which is faster
    // but may leave it unreadable after an operating-system crash or a power cut.
    bool throwawayData = false;
    // The most rows one REST read answers with, as a hosted project's default: a longer result is
    // cut silently and only `Content-Range` tells. Clients page to read more.
    qint64 maxRows = 1000;
    // The schemas REST serves, as a hosted project's exposed schemas: the first unless a request
    // names another with `Accept-Profile` (reads) or `Content-Profile` (writes and calls).
    QStringList exposedSchemas{QStringLiteral("public")};
};

} // namespace hl::localbackend
