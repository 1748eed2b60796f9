/*
 * Splits a proxy address from its right end, credentials first and then the port, so that the
 * password may contain the separators.
 */
#include "web/search/proxy_address.h"

namespace hl::web {

namespace {

QString withoutScheme(QString text)
{
    if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        text.remove(0, 7);
    return text;
}

} // namespace

std::optional<QNetworkProxy> parseProxyAddress(const QString &address)
{
    QString rest = withoutScheme(address.trimmed());
    QString user;
    QString password;
    if (const qsizetype at = rest.lastIndexOf(u'@'); at >= 0) {
        const QString credentials = withoutScheme(rest.left(at));
        rest = withoutScheme(rest.mid(at + 1));
        const qsizetype colon = credentials.indexOf(u':');
        user = colon < 0 ? credentials : credentials.left(colon);
        password = colon < 0 ? QString() : credentials.mid(colon + 1);
    }
    if (rest.endsWith(u'/'))
        rest.chop(1);
    const qsizetype colon = rest.lastIndexOf(u':');
    // Covers both a missing colon and an empty host, as in ":8080".
    if (colon <= 0)
        return std::nullopt;
    bool numeric = false;
    const uint port = rest.mid(colon + 1).toUInt(&numeric);
    // The range is checked before the port is narrowed to 16 bits, where 65537 would become 1.
    if (!numeric || port == 0 || port > 65535)
        return std::nullopt;
    return QNetworkProxy(QNetworkProxy::HttpProxy, rest.left(colon), quint16(port), user, password);
}

} // namespace hl::web
