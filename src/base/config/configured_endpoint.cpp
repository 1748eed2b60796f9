/*
 * Works the address out anew on each url() call, so a changed setting or override counts from the
 * next call on.
 */
#include "base/config/configured_endpoint.h"

#include "base/config/configured_web_address.h"

namespace hl {

ConfiguredEndpoint::ConfiguredEndpoint(QString variable, QString settingsKey, QUrl defaultUrl)
    : m_variable(std::move(variable))
    , m_settingsKey(std::move(settingsKey))
    , m_defaultUrl(std::move(defaultUrl))
{
}

QUrl ConfiguredEndpoint::url() const
{
    if (m_override)
        return *m_override;
    // The default steps in only when neither the variable nor the settings key gives a usable
    // address.
    return configuredWebAddress(m_variable, m_settingsKey).value_or(m_defaultUrl);
}

void ConfiguredEndpoint::setUrl(const QUrl &url)
{
    m_override = url;
}

void ConfiguredEndpoint::resetUrl()
{
    m_override.reset();
}

} // namespace hl
