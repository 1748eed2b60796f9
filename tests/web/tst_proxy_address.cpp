/*
 * Checks two small parsers used for web searches. The first reads a proxy address, with or without
 * credentials, into an optional QNetworkProxy that is empty when the address cannot be used. The
 * second takes a link from a DuckDuckGo results page and returns the address it leads to.
 */
#include "support/test_registry.h"
#include "web/search/duckduckgo_results_page.h"
#include "web/search/proxy_address.h"

#include <QTest>

class ProxyAddressTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");

        QTest::addRow("full") << "user:secret@proxy.example:12321" << true << "proxy.example" << 12321
                              << "user"
                              << "secret";
        // The last @ ends the credentials and the first colon ends the user name, so the password
        // may hold both signs: "u:p@ss:w@rd" gives u and "p@ss:w@rd".
        QTest::addRow("password with @ and :")
            << "u:p@ss:w@rd@10.0.0.1:8080" << true << "10.0.0.1" << 8080 << "u"
            << "p@ss:w@rd";
        // The scheme stands after the credentials; it and the trailing slash are dropped from the
        // host.
        QTest::addRow("scheme in front of the host")
            << "u:p@http://proxy.example:80/" << true << "proxy.example" << 80 << "u"
            << "p";
        QTest::addRow("no credentials") << "proxy.example:3128" << true << "proxy.example" << 3128 << ""
                                        << "";
        // No default port is assumed, so an address without one is rejected.
        QTest::addRow("no port") << "u:p@proxy.example" << false << "" << 0 << ""
                                 << "";
        // Ports are 16 bits wide and end at 65535. The value must be refused, not wrapped around
        // to another port.
        QTest::addRow("port out of range") << "u:p@proxy.example:70000" << false << "" << 0 << ""
                                           << "";
        QTest::addRow("empty") << "" << false << "" << 0 << ""
                               << "";
    }

    void parse()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        const std::optional<QNetworkProxy> proxy = hl::web::parseProxyAddress(address);
        QCOMPARE(proxy.has_value(), valid);
        // An empty optional must not be dereferenced, so the remaining columns of invalid rows are
        // only fillers.
        if (!valid)
            return;
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QCOMPARE(proxy->type(), QNetworkProxy::HttpProxy);
        QCOMPARE(proxy->hostName(), host);
        QCOMPARE(int(proxy->port()), port);
        QCOMPARE(proxy->user(), user);
        QCOMPARE(proxy->password(), password);
    }

    void redirectLinksAreUnwrapped_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("target");

        // The target is the uddg parameter, percent-decoded. An encoded %26 becomes an & inside
        // the target, while the plain & ends the parameter, so "rut=x" is left out.
        QTest::addRow("redirect")
            << "//duckduckgo.com/l/?uddg=https%3A%2F%2Fa.example%2Fp%3Fq%3D1%26r%3D2&rut=x"
            << "https://a.example/p?q=1&r=2";
        QTest::addRow("direct") << "https://b.example/"
                                << "https://b.example/";
        // A link that starts with // and is no redirect gets https in front.
        QTest::addRow("protocol-relative") << "//c.example/x"
                                           << "https://c.example/x";
    }

    void redirectLinksAreUnwrapped()
    {
        QFETCH(QString, href);
        QFETCH(QString, target);
        QCOMPARE(hl::web::DuckDuckGoResultsPage::unwrapRedirect(href), target);
    }
};

HL_REGISTER_TEST(ProxyAddressTest);
#include "tst_proxy_address.moc"
