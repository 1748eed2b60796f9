#include "jwt/key_set_cache.h"

#include "base/error/error_text.h"
#include "base/log/console.h"

#include <QCoroSignal>

namespace hl::localbackend {

namespace {

constexpr std::chrono::seconds fetchTimeLimit(10);

} // namespace

KeySetCache::KeySetCache(QUrl url, Timing timing) : m_url(std::move(url)), m_timing(timing)
{
}

QCoro::Task<KeySet> KeySetCache::keysFor(QString keyId)
{
    if (m_fetching) {
        co_await qCoro(this, &KeySetCache::fetchEnded);
    } else if (needsFetch(keyId)) {
        QCoro::Task<void> fetching = fetch();
        co_await std::move(fetching);
    }
    // Copied: GCC 12 would move a member named in co_return out of the object.
    const KeySet keys = m_keys;
    co_return keys;
}

bool KeySetCache::needsFetch(const QString &keyId) const
{
    if (!m_sinceFetch.isValid())
        return true;
    const std::chrono::milliseconds age(m_sinceFetch.elapsed());
    return age >= m_timing.keepFor || (!m_keys.holds(keyId) && age >= m_timing.refetchAfter);
}

QCoro::Task<void> KeySetCache::fetch()
{
    m_fetching = true;
    hl::HttpRequest request;
    request.url = m_url;
    request.headers = {{"Accept", "application/json"}};
    request.timeout = fetchTimeLimit;
    try {
        QCoro::Task<hl::HttpResponse> sending = m_http.send(std::move(request));
        const hl::HttpResponse response = co_await std::move(sending);
        m_keys = KeySet::fromJson(response.body);
    } catch (...) {
        printWarning(u"The project's signing keys could not be fetched from " + m_url.toString() + u": " +
                     errorText(std::current_exception()));
    }
    // A failure counts as a fetch too: the next try waits as long as after a success.
    m_sinceFetch.start();
    m_fetching = false;
    Q_EMIT fetchEnded();
}

} // namespace hl::localbackend

#include "moc_key_set_cache.cpp"
