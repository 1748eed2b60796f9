#pragma once

#include "base/net/http_client.h"
#include "jwt/key_set.h"

#include <QElapsedTimer>
#include <QObject>
#include <QUrl>

#include <QCoroTask>

#include <chrono>

namespace hl::localbackend {

// A project's published signing keys as last fetched from their address. They are fetched when a
// token first needs them and kept for `keepFor`; a token naming a key the set does not hold (a
// newly rotated one) has them fetched again, but not before `refetchAfter` has passed since the last
// fetch, so that tokens naming made-up keys cannot make every request fetch. Callers that arrive
// while a fetch is on its way wait for that one. A failed fetch keeps the keys held before.
// Lives on the event loop's thread.
class KeySetCache : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        std::chrono::milliseconds keepFor = std::chrono::minutes(10);
        std::chrono::milliseconds refetchAfter = std::chrono::seconds(30);
    };

    KeySetCache(QUrl url, Timing timing);

    // The keys as known once any fetch that `keyId` calls for is done.
    QCoro::Task<KeySet> keysFor(QString keyId);

Q_SIGNALS:
    void fetchEnded();

private:
    bool needsFetch(const QString &keyId) const;
    QCoro::Task<void> fetch();

    QUrl m_url;
    Timing m_timing;
    HttpClient m_http;
    KeySet m_keys;
    QElapsedTimer m_sinceFetch;
    bool m_fetching = false;
};

} // namespace hl::localbackend
