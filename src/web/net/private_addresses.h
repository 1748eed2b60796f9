#pragma once

#include <QHostAddress>
#include <QString>

namespace hl::web {

// The addresses page fetching keeps away from: this computer's own and those of the private networks
// around it, which a page named by a search result or an answer must never reach.
class PrivateAddresses
{
public:
    PrivateAddresses() = delete;

    // The setting that lets fetches reach them after all (tests serve their pages on loopback): the
    // variable HL_WEB_ALLOW_PRIVATE_ADDRESSES (process environment, then `.env`), then the QSettings key
    // "web/allowPrivateAddresses"; "1", "true", "yes" or "on" allow. Read at every fetch.
    static const QString allowVariable;
    static const QString allowSettingsKey;
    static bool allowed();

    // 0.0.0.0/8, 127.0.0.0/8, 10.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16, 169.254.0.0/16, ::, ::1,
    // fc00::/7 and fe80::/10; an IPv4 address written as IPv6 (::ffff:127.0.0.1) counts as itself.
    static bool contains(const QHostAddress &address);
};

} // namespace hl::web
