/*
 * Runs two sets of table cases against the board code: which posts a tab lists for a given search
 * text, and which stored image addresses may be drawn for a given backend. The helpers build posts
 * and reduce the returned pointers to ids, so a case can state its expected order as a plain list.
 * The `_data` slots fill the columns that the slot of the same name without the suffix fetches,
 * once per row. No backend or window is involved.
 */
#include "features/board/models/board_image_address.h"
#include "features/board/view_models/board_listing.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrl>

using hl::BoardListing;
using hl::BoardModel;

namespace {

// A post of the gallery `tabs[gallery]` whose body is `body` (a text, or an image embed when it
// starts with "image:").
BoardModel post(const QString &id, int gallery, const QString &title, const QString &body = {})
{
    QJsonArray content;
    if (body.startsWith(u"image:"))
        content.append(
            QJsonObject{{QStringLiteral("insert"), QJsonObject{{QStringLiteral("image"), body.mid(6)}}}});
    else if (!body.isEmpty())
        content.append(QJsonObject{{QStringLiteral("insert"), body}});
    // `gallery` must be a valid index of `hl::tabs`, since `at` does not tolerate one out of
    // range.
    return BoardModel{.id = id, .title = title, .boardName = hl::tabs.at(gallery), .content = content};
}

QStringList idsOf(const QList<const BoardModel *> &posts)
{
    // The pointers must still refer to living posts, which is why the caller keeps its lists in
    // named locals. Each id must be set, because it is dereferenced without a check.
    QStringList ids;
    for (const BoardModel *p : posts)
        ids << *p->id;
    return ids;
}

} // namespace

// Which posts each tab shows, with and without a search.
class BoardListingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tabs_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");

        // Newest first: f2 (free), s2 (stock), h1 (허언증), r1 (real estate), s1 (stock), f1 (free), x
        // (none).
        QTest::newRow("home joins the galleries, stock first")
            << 0 << QString() << QStringList{"s2", "s1", "r1", "h1", "f2", "f1"};
        // Neither popular post contains "zzz", yet both are expected, in the order of the popular
        // list itself.
        QTest::newRow("popular is never searched") << 1 << QStringLiteral("zzz") << QStringList{"x", "s1"};
        QTest::newRow("free gallery") << 2 << QString() << QStringList{"f2", "f1"};
        QTest::newRow("stock gallery") << 3 << QString() << QStringList{"s2", "s1"};
        QTest::newRow("real estate gallery") << 4 << QString() << QStringList{"r1"};
        QTest::newRow("허언증 gallery") << 5 << QString() << QStringList{"h1"};
        // The two hits are the titles "Apple earnings" and "apple pie", so differing case matches
        // in both directions.
        QTest::newRow("search ignores case") << 0 << QStringLiteral("APPLE") << QStringList{"s2", "f1"};
        QTest::newRow("search finds body text") << 0 << QStringLiteral("dividend") << QStringList{"s1"};
        // "cat.png" occurs only in the image address of f2, which therefore must not count as
        // text.
        QTest::newRow("search skips image embeds") << 0 << QStringLiteral("cat.png") << QStringList{};
        QTest::newRow("search in one gallery") << 3 << QStringLiteral("apple") << QStringList{"s2"};
        QTest::newRow("no match shows none") << 0 << QStringLiteral("nothing like it") << QStringList{};
        // The word does occur in s1, but that is a stock post; the search must not reach beyond
        // the chosen gallery.
        QTest::newRow("no match in a gallery shows none") << 2 << QStringLiteral("dividend") << QStringList{};
    }

    void tabs()
    {
        QFETCH(int, tab);
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        // The posts carry no times, so their place in this list is the only sign of which is
        // newer.
        const QList<BoardModel> posts{
            post("f2", 2, "Weekend", "image:https://example.com/cat.png"),
            post("s2", 3, "Apple earnings"),
            post("h1", 5, "I own the moon"),
            post("r1", 4, "Flat prices"),
            post("s1", 3, "Rates", "a dividend story"),
            post("f1", 2, "apple pie"),
            post("x", 0, "Not in a gallery"),
        };
        const QList<BoardModel> popular{post("x", 0, "Not in a gallery"), post("s1", 3, "Rates")};
        QCOMPARE(idsOf(BoardListing::forTab(tab, posts, popular, query)), shown);
    }

    void imageAddresses_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("drawn");
        const QString local = QStringLiteral("http://127.0.0.1:54321");
        // The trailing slash and the path matter: an address under "/base/storage/..." must be
        // accepted although the backend address ends in "/".
        const QString hosted = QStringLiteral("https://abc.project.example/base/");
        const QString objects = QStringLiteral("/storage/v1/object/public/");
        QTest::newRow("own storage") << local << QString(local + objects + "board_images/a.png") << true;
        QTest::newRow("own avatars") << local << QString(local + objects + "avatars/avatar_1") << true;
        QTest::newRow("own storage under a path")
            << hosted
            << QString(QStringLiteral("https://abc.project.example/base") + objects + "board_images/a")
            << true;
        QTest::newRow("same path on another host")
            << local << QString(QStringLiteral("http://198.51.100.7:54321") + objects + "board_images/a.png")
            << false;
        QTest::newRow("same host, another port")
            << local << QString(QStringLiteral("http://127.0.0.1:8080") + objects + "board_images/a.png")
            << false;
        QTest::newRow("https elsewhere") << local << QStringLiteral("https://cdn.example.com/a.png") << false;
        QTest::newRow("own host, not storage") << local << QString(local + "/rest/v1/users") << false;
        // The four ".." steps undo public, object, v1 and storage, so the path resolves to
        // /rest/v1/users. The raw text still begins with the storage prefix, so comparing prefixes
        // without resolving the path would accept it.
        QTest::newRow("climbing out of storage")
            << local << QString(local + objects + "../../../../rest/v1/users") << false;
        QTest::newRow("other path prefix")
            << hosted << QString(QStringLiteral("https://abc.project.example/other") + objects + "a")
            << false;
        // Host, port and path all match here; the user name before the host is the sole reason to
        // refuse.
        QTest::newRow("user info") << local
                                   << QString(QStringLiteral("http://me@127.0.0.1:54321") + objects +
                                              "board_images/a")
                                   << false;
        QTest::newRow("local path") << local << QStringLiteral("/home/someone/.ssh/id_rsa") << false;
        QTest::newRow("file address") << local << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("windows share") << local << QStringLiteral("\\\\server\\share\\a.png") << false;
        QTest::newRow("undefined") << local << QStringLiteral("undefined") << false;
    }

    void imageAddresses()
    {
        QFETCH(QString, backend);
        QFETCH(QString, stored);
        QFETCH(bool, drawn);
        // An empty result means the address is refused. For accepted rows just the presence of an
        // address is checked, not its exact text.
        QCOMPARE(hl::drawableImageAddress(stored, QUrl(backend)).isEmpty(), !drawn);
    }
};

HL_REGISTER_TEST(BoardListingTest);
#include "tst_board_listing.moc"
