/*
 * Matches an address against a fixed table of subnets and reads the setting that lifts the ban.
 * The two are independent: contains() does not look at the setting, so a caller that wants to
 * honour it asks allowed() first.
 */
#include "web/net/private_addresses.h"

#include "base/config/configured_flag.h"

#include <QList>

#include <utility>

namespace hl::web {

const QString PrivateAddresses::allowVariable = QStringLiteral("HL_WEB_ALLOW_PRIVATE_ADDRESSES");
const QString PrivateAddresses::allowSettingsKey = QStringLiteral("web/allowPrivateAddresses");

bool PrivateAddresses::allowed()
{
    return configuredFlag(allowVariable, allowSettingsKey);
}

bool PrivateAddresses::contains(const QHostAddress &address)
{
    static const QList<std::pair<QHostAddress, int>> ranges{
        {QHostAddress(QStringLiteral("0.0.0.0")), 8},      {QHostAddress(QStringLiteral("127.0.0.0")), 8},
        {QHostAddress(QStringLiteral("10.0.0.0")), 8},     {QHostAddress(QStringLiteral("172.16.0.0")), 12},
        {QHostAddress(QStringLiteral("192.168.0.0")), 16}, {QHostAddress(QStringLiteral("169.254.0.0")), 16},
        {QHostAddress(QStringLiteral("::")), 128},         {QHostAddress(QStringLiteral("::1")), 128},
        {QHostAddress(QStringLiteral("fc00::")), 7},       {QHostAddress(QStringLiteral("fe80::")), 10},
    };
    QHostAddress checked = address;
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4)
        checked = QHostAddress(ipv4);
    for (const auto &[network, prefix] : ranges) {
        if (checked.isInSubnet(network, prefix))
            return true;
    }
    return false;
}

} // namespace hl::web
