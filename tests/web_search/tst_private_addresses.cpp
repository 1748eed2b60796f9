#include "support/async_wait.h"
#include "support/test_registry.h"
#include "support/web_fakes/fake_web_site.h"
#include "support/web_fakes/private_addresses_allowed.h"
#include "web/net/private_addresses.h"
#include "web/net/web_fetch_error.h"
#include "web/net/web_fetcher.h"

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <optional>

using hl::web::PrivateAddresses;
using hl::web::WebFetcher;
using hl::web::WebFetchError;

namespace {

std::optional<WebFetchError> fetchFailure(WebFetcher &fetcher, const QUrl &url)
{
    hl::web::WebRequest request;
    request.url = url;
    try {
        hl::test::waitFor(fetcher.fetch(request));
    } catch (const WebFetchError &error) {
        return error;
    }
    return std::nullopt;
}

// An HTTP proxy on 127.0.0.1 that answers every request itself, with a redirect to `target`.
class RedirectingProxy
{
public:
    explicit RedirectingProxy(const QUrl &target)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(
            &m_server, &QTcpServer::newConnection, &m_server, [this, location = target.toEncoded()] {
                while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, location] {
                        m_buffer += socket->readAll();
                        if (!m_buffer.contains("\r\n\r\n"))
                            return;
                        m_buffer.clear();
                        ++m_requests;
                        socket->write("HTTP/1.1 302 Found\r\nLocation: " + location +
                                      "\r\nContent-Length: 0\r\n\r\n");
                    });
                }
            });
    }

    quint16 port() const { return m_server.serverPort(); }
    int requests() const { return m_requests; }

private:
    QTcpServer m_server;
    QByteArray m_buffer;
    int m_requests = 0;
};

// `url` with its host replaced.
QUrl withHost(QUrl url, const QString &host)
{
    url.setHost(host);
    return url;
}

} // namespace

// Page fetching never reaches this computer or a private network, not even by a redirect, unless the
// setting allows it.
class PrivateAddressesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_site = std::make_unique<hl::test::FakeWebSite>();
        m_site->setPage(QStringLiteral("/page"), QByteArrayLiteral("<html><body>secret</body></html>"));
    }

    void recognisesPrivateAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isPrivate");
        QTest::newRow("loopback") << "127.0.0.1" << true;
        QTest::newRow("loopback range end") << "127.255.255.254" << true;
        QTest::newRow("10/8") << "10.1.2.3" << true;
        QTest::newRow("172.16/12 start") << "172.16.0.1" << true;
        QTest::newRow("172.16/12 end") << "172.31.255.255" << true;
        QTest::newRow("just below 172.16/12") << "172.15.255.255" << false;
        QTest::newRow("just above 172.16/12") << "172.32.0.1" << false;
        QTest::newRow("192.168/16") << "192.168.1.1" << true;
        QTest::newRow("next to 192.168/16") << "192.169.0.1" << false;
        QTest::newRow("link-local, cloud metadata") << "169.254.169.254" << true;
        QTest::newRow("unspecified") << "0.0.0.0" << true;
        QTest::newRow("IPv6 loopback") << "::1" << true;
        QTest::newRow("IPv6 unspecified") << "::" << true;
        QTest::newRow("unique local fc00::/7") << "fc00::1" << true;
        QTest::newRow("unique local fd") << "fd12:3456::1" << true;
        QTest::newRow("IPv6 link-local") << "fe80::1" << true;
        QTest::newRow("IPv4 loopback written as IPv6") << "::ffff:127.0.0.1" << true;
        QTest::newRow("IPv4 private written as IPv6") << "::ffff:10.0.0.1" << true;
        QTest::newRow("public IPv4") << "8.8.8.8" << false;
        QTest::newRow("public next to 10/8") << "11.0.0.1" << false;
        QTest::newRow("public IPv6") << "2001:4860:4860::8888" << false;
        QTest::newRow("public IPv4 written as IPv6") << "::ffff:8.8.8.8" << false;
    }

    void recognisesPrivateAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, isPrivate);
        QCOMPARE(PrivateAddresses::contains(QHostAddress(address)), isPrivate);
    }

    // Only addresses of this computer are tried here: the refusal must come before any connection.
    void refusesPagesOnThisComputer_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("why");
        QTest::newRow("127.0.0.1") << "127.0.0.1"
                                   << "it is";
        QTest::newRow("elsewhere in 127/8") << "127.3.2.1"
                                            << "it is";
        QTest::newRow("0.0.0.0") << "0.0.0.0"
                                 << "it is";
        QTest::newRow("::1") << "::1"
                             << "it is";
        QTest::newRow("IPv4 loopback written as IPv6") << "::ffff:127.0.0.1"
                                                       << "it is";
        QTest::newRow("a name that resolves to loopback") << "localhost"
                                                          << "the name leads to";
    }

    void refusesPagesOnThisComputer()
    {
        QFETCH(QString, host);
        QFETCH(QString, why);
        WebFetcher fetcher;

        const std::optional<WebFetchError> failure =
            fetchFailure(fetcher, withHost(m_site->url("/page"), host));

        QVERIFY(failure);
        QCOMPARE(failure->kind(), WebFetchError::Kind::Refused);
        QVERIFY2(failure->message().startsWith(QLatin1String("Pages on ")), qPrintable(failure->message()));
        QVERIFY2(failure->message().contains(u" are not fetched: " + why), qPrintable(failure->message()));
        QVERIFY2(
            failure->message().endsWith(QLatin1String("an address of this computer or of a private network")),
            qPrintable(failure->message()));
        QCOMPARE(m_site->requests().size(), 0);
    }

    void theSettingAllowsThem()
    {
        hl::test::PrivateAddressesAllowed allowed;
        WebFetcher fetcher;
        hl::web::WebRequest request;
        request.url = m_site->url("/page");
        const hl::web::WebResponse response = hl::test::waitFor(fetcher.fetch(request));
        QCOMPARE(response.status, 200);
        QVERIFY(response.body.contains("secret"));
    }

    // A proxy resolves names itself, yet this computer's name and addresses are still refused; and a
    // redirect to this computer is refused before it is followed, here through a proxy that answers a
    // page elsewhere with a redirect.
    void checksEveryRedirect()
    {
        RedirectingProxy redirector(m_site->url("/page"));
        WebFetcher fetcher(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), redirector.port()));

        const std::optional<WebFetchError> redirected =
            fetchFailure(fetcher, QUrl(QStringLiteral("http://pages.example/start")));
        const std::optional<WebFetchError> named =
            fetchFailure(fetcher, QUrl(QStringLiteral("http://localhost/start")));

        QVERIFY(redirected);
        QCOMPARE(redirected->kind(), WebFetchError::Kind::Refused);
        QVERIFY2(redirected->message().startsWith(QLatin1String("Pages on 127.0.0.1 are not fetched")),
                 qPrintable(redirected->message()));
        QCOMPARE(redirector.requests(), 1);
        QCOMPARE(m_site->requests().size(), 0);
        QVERIFY(named);
        QCOMPARE(named->kind(), WebFetchError::Kind::Refused);
    }

private:
    std::unique_ptr<hl::test::FakeWebSite> m_site;
    // Refused here whatever the machine's own setting says.
    hl::test::PrivateAddressesAllowed m_refused{false};
};

HL_REGISTER_TEST(PrivateAddressesTest);
#include "tst_private_addresses.moc"
