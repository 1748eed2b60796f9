/*
 * Builds the web address of an account's donation page from a configured or built-in base, and
 * decides which links may be opened. The one-argument donationPageUrl() looks up the base and
 * hands it to the two-argument form, which does the encoding.
 */
#include "features/accounts/view_models/donation_link.h"

#include "base/config/configured_web_address.h"

namespace hl {

namespace {

const QUrl defaultDonationBase(QStringLiteral("https://buymeacoffee.com/"));

} // namespace

QUrl donationServiceHome()
{
    return configuredWebAddress(QStringLiteral("HL_DONATION_BASE_URL"), QStringLiteral("donation/baseUrl"))
        .value_or(defaultDonationBase);
}

QUrl donationPageUrl(const QString &accountName)
{
    return donationPageUrl(donationServiceHome(), accountName);
}

QUrl donationPageUrl(const QUrl &base, const QString &accountName)
{
    const QString name = accountName.trimmed();
    if (name.isEmpty())
        return {};
    QString path = base.path(QUrl::FullyEncoded);
    if (!path.endsWith(u'/'))
        path += u'/';
    QUrl url = base;
    url.setQuery(QString());
    url.setFragment(QString());
    // The name is already percent-encoded and StrictMode takes it as it is: "a/b" stays the single
    // segment "a%2Fb".
    url.setPath(path + QString::fromLatin1(QUrl::toPercentEncoding(name)), QUrl::StrictMode);
    return url;
}

bool isOpenableLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto");
}

} // namespace hl
