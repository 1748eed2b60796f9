#pragma once

#include "core/caller.h"

#include <QByteArray>
#include <QHash>

namespace hl::localbackend::rest {

// The claims of each token as the JSON text the policies read, made once per token: the same
// token always carries the same claims, and a client sends the same one with every request (the
// API key, an access token until it is renewed). Keyed by the whole token, so no caller is ever
// given another's claims. For the event-loop thread only.
class ClaimsTexts
{
public:
    QByteArray of(const QByteArray &token, const Caller &caller);

private:
    // Far more than the keys and signed-in users of one backend; past it the memo starts over.
    static constexpr qsizetype maxTokens = 1024;

    QHash<QByteArray, QByteArray> m_texts;
};

} // namespace hl::localbackend::rest
