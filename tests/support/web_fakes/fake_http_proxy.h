#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace hl::test {

// A forwarding HTTP proxy on 127.0.0.1 for plain-HTTP targets (absolute-form requests; CONNECT is not
// spoken). It asks for Basic credentials with 407 until the right ones come, then forwards the request
// and relays the answer.
class FakeHttpProxy
{
public:
    FakeHttpProxy(QString user, QString password);
    FakeHttpProxy(const FakeHttpProxy &) = delete;
    FakeHttpProxy &operator=(const FakeHttpProxy &) = delete;

    // "127.0.0.1:<port>"
    QString endpoint() const;
    // The targets of the requests forwarded, in order.
    QList<QUrl> forwarded() const { return m_forwarded; }
    // Requests answered with 407.
    int challenged() const { return m_challenged; }

private:
    void accept();
    void read(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const QByteArray &head, const QByteArray &body);

    QString m_user;
    QString m_password;
    // Before the server: its sockets still report their end while it goes.
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QTcpServer m_server;
    QNetworkAccessManager m_upstream;
    QList<QUrl> m_forwarded;
    int m_challenged = 0;
};

} // namespace hl::test
