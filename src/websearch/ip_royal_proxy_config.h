#pragma once

#include <QString>

#include <optional>

namespace hl {

// The web search's proxy: "user:password" and "host:port". Secrets: never print or store them.
struct IpRoyalProxyConfig
{
    std::optional<QString> proxyAuth;
    std::optional<QString> proxyEndpoint;
};

} // namespace hl
