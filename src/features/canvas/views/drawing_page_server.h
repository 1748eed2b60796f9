#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QObject>
#include <QUrl>

namespace hl {

// Serves the drawing page on the loopback address, at "/" and "/index.html" only; every other path,
// whatever the method, gets 404 "404 Not Found".
class DrawingPageServer : public QObject
{
    Q_OBJECT
public:
    explicit DrawingPageServer(QObject *parent = nullptr);

    // Listens on 127.0.0.1 at a port the system picks and gives it; throws AppException when it cannot.
    quint16 start(QByteArray html);
    QUrl url() const;

private:
    QHttpServer m_server;
    QByteArray m_html;
    quint16 m_port = 0;
};

} // namespace hl
