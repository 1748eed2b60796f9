#pragma once

#include "jwt/token_claims.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMutex>

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace hl::localbackend {

// Tokens whose signature has checked out, with their claims, so that a client sending the same
// token with every request (the API key, an access token until it expires) pays for the HMAC and
// the JSON once. Only the signature is remembered: a token's expiry is judged afresh each time.
// A token that failed a check is never kept. Shared by the worker threads and the event loop.
class AcceptedTokens
{
public:
    // The token judged at `nowSecs`, when it was accepted before.
    std::optional<VerifiedToken> judge(QByteArrayView token, qint64 nowSecs) const;
    void remember(const QByteArray &token, TokenClaims claims);

private:
    // Far more than the keys and signed-in users of one backend; past it the memo starts over.
    static constexpr size_t maxTokens = 1024;

    // Looked up by the bytes where they lie: the header's copy of a token is never made. Only the
    // end is hashed: it is the signature, which tells the accepted tokens apart as well as the whole.
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(QByteArrayView token) const
        {
            const QByteArrayView end = token.last(std::min<qsizetype>(token.size(), 32));
            return std::hash<std::string_view>()(std::string_view(end.data(), size_t(end.size())));
        }
    };
    struct Equal
    {
        using is_transparent = void;
        bool operator()(QByteArrayView a, QByteArrayView b) const { return a == b; }
    };

    mutable QMutex m_mutex;
    std::unordered_map<QByteArray, TokenClaims, Hash, Equal> m_claims;
};

} // namespace hl::localbackend
