/*
 * Checks the provider that holds fetched web page contents as a list: additions keep their order,
 * removal goes by url, and watchers hear of an operation even when it changes nothing. The tests
 * change the list through the notifier, read it back through the container and count callbacks in
 * between. Each test builds its own container, so no list carries over.
 */
#include "base/state/provider_container.h"
#include "features/ai/view_models/web_content_notifier.h"
#include "support/test_registry.h"

#include <QTest>

using hl::WebPageContent;

namespace {

WebPageContent page(const QString &url, const QString &title = QStringLiteral("t"))
{
    return {url, title, QStringLiteral("content"), QStringLiteral("markdown")};
}

// Joins url and title, so one comparison checks the order and also tells two entries with the same
// url apart.
QStringList urlsAndTitles(const QList<WebPageContent> &pages)
{
    QStringList out;
    for (const WebPageContent &content : pages)
        out << content.url + u' ' + content.title;
    return out;
}

} // namespace

class WebContentStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void operationsKeepOrderAndNotifyEveryTime()
    {
        hl::ProviderContainer container;
        int changes = 0;
        // Watching alone does not call back: the count below is 3 after three additions.
        const hl::Subscription watching = container.watch(hl::webContentProvider, [&changes] { ++changes; });
        hl::WebContentNotifier *store = container.notifier(hl::webContentProvider);
        QVERIFY(container.read(hl::webContentProvider).isEmpty());

        store->addWebContent(page("https://a.example/", "A"));
        store->addWebContent(page("https://b.example/", "B"));
        store->addWebContent(page("https://a.example/", "A again"));
        QCOMPARE(urlsAndTitles(container.read(hl::webContentProvider)),
                 QStringList({"https://a.example/ A", "https://b.example/ B", "https://a.example/ A again"}));
        QCOMPARE(changes, 3);

        store->removeWebContentByUrl(QStringLiteral("https://A.example/")); // exact text only
        QCOMPARE(container.read(hl::webContentProvider).size(), 3);
        QCOMPARE(changes, 4);

        // One call removes both entries with this url, yet notifies once: the count goes from 4 to
        // 5.
        store->removeWebContentByUrl(QStringLiteral("https://a.example/"));
        QCOMPARE(urlsAndTitles(container.read(hl::webContentProvider)), QStringList{"https://b.example/ B"});
        QCOMPARE(changes, 5);

        // The second clear finds an empty list and still notifies, so 5 becomes 7.
        store->clearWebContents();
        store->clearWebContents();
        QVERIFY(container.read(hl::webContentProvider).isEmpty());
        QCOMPARE(changes, 7);
    }

    void listOutlivesItsWatchers()
    {
        hl::ProviderContainer container;
        {
            const hl::Subscription screen = container.watch(hl::webContentProvider, [] {});
            container.notifier(hl::webContentProvider)->addWebContent(page("https://a.example/"));
        }
        QCOMPARE(container.read(hl::webContentProvider).size(), 1);
    }
};

HL_REGISTER_TEST(WebContentStoreTest);
#include "tst_web_content_store.moc"
