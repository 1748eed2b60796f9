#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QMutex>

#include <optional>

namespace hl::localbackend {

// Tokens whose signature has checked out, with their claims, so that a client sending the same
// token with every request (the API key, an access token until it expires) pays for the HMAC and
// the JSON once. Only the signature is remembered: a token's expiry is judged afresh each time.
// A token that failed a check is never kept. Shared by the worker threads and the event loop.
class AcceptedTokens
{
public:
    std::optional<QJsonObject> claimsOf(const QByteArray &token) const;
    void remember(const QByteArray &token, const QJsonObject &claims);

private:
    // Far more than the keys and signed-in users of one backend; past it the memo starts over.
    static constexpr qsizetype maxTokens = 1024;

    mutable QMutex m_mutex;
    QHash<QByteArray, QJsonObject> m_claims;
};

} // namespace hl::localbackend
