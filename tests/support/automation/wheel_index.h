#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace hl::test {

// A package index on loopback that pip can install from: a wheel of the package "hl-sample-tool"
// 1.0 (module hl_sample_tool, whose greeting() says "hello from the wheel"), built here by python3
// and served by python3's own HTTP server under /simple/.
class WheelIndex
{
public:
    WheelIndex();
    ~WheelIndex();

    // False when building or serving failed; then error() says why.
    bool isReady() const { return m_ready; }
    QString error() const { return m_error; }
    QUrl simpleUrl() const;
    // How many requests the server has answered so far.
    int requestCount();

private:
    QTemporaryDir m_folder;
    QProcess m_server;
    QByteArray m_serverLog;
    int m_port = 0;
    bool m_ready = false;
    QString m_error;
};

} // namespace hl::test
