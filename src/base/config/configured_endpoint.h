#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace hl {

// The address of one outside service. The first of these that is set and is an http(s) URL wins:
//   1. setUrl() on this object (tests point it at a loopback fake);
//   2. the environment variable, in the process environment or the app's `.env`;
//   3. the QSettings key;
//   4. the default (which may be empty: a service of the deployment's own has no public address).
// Held by a provider, so each app or test has its own and nothing is set process-wide.
class ConfiguredEndpoint
{
public:
    ConfiguredEndpoint(QString variable, QString settingsKey, QUrl defaultUrl = {});

    QUrl url() const;
    void setUrl(const QUrl &url);
    void resetUrl();

    const QString &environmentVariable() const { return m_variable; }
    const QString &settingsKey() const { return m_settingsKey; }
    const QUrl &defaultUrl() const { return m_defaultUrl; }

private:
    QString m_variable;
    QString m_settingsKey;
    QUrl m_defaultUrl;
    std::optional<QUrl> m_override;
};

} // namespace hl
