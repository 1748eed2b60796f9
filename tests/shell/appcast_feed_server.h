#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QUrl>

#include <memory>
#include <vector>

// The update feed's web host on loopback: serves whatever appcast the test sets at the feed's path,
// answers with an error status, or holds the request without ever answering.
class AppcastFeedServer
{
public:
    enum class Mode { Serve, Fail, Hang };

    AppcastFeedServer();
    ~AppcastFeedServer();

    void serve(QByteArray appcast);
    void setMode(Mode mode) { m_mode = mode; }

    QUrl host() const;
    int requestCount() const { return m_requests; }

private:
    QHttpServer m_server;
    quint16 m_port = 0;
    Mode m_mode = Mode::Serve;
    QByteArray m_appcast;
    int m_requests = 0;
    std::vector<std::unique_ptr<QHttpServerResponder>> m_held;
};
