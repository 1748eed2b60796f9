#pragma once

#include <QString>
#include <QUrl>

namespace hl::localbackend {

// Where a mailed link may send the browser. Only the app's own deep links and pages on this
// machine are honoured; anything else falls back to the site URL, so a crafted request cannot send
// a recovery code or tokens to somebody else's page.
class RedirectTarget
{
public:
    static RedirectTarget choose(const QString &requested, const QUrl &siteUrl);

    const QUrl &url() const { return m_url; }
    // The target with `code` added to its query (PKCE).
    QUrl withCode(const QString &code) const;
    // The target with the given fragment (implicit flow: tokens; errors).
    QUrl withFragment(const QString &fragment) const;

private:
    explicit RedirectTarget(QUrl url);

    QUrl m_url;
};

} // namespace hl::localbackend
