/*
 * Feeds small RSS documents to parseAppcast() and checks the releases that come out, then checks
 * which of a list newestUpdate() picks. The parser tests wrap item fragments in a common channel,
 * so each shows just the markup it is about. The selection tests skip XML and build their releases
 * directly. Unusable items or links are expected to be left out quietly, while a broken document
 * has to throw.
 */
#include "base/error/app_exception.h"
#include "features/shell/services/appcast_parser.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

// Wraps raw item markup in a complete feed. The sparkle and dc prefixes are declared here, so
// items can use them; the text is inserted without escaping and has to be valid XML already.
QByteArray feed(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"urn:test:appcast\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
           "<channel><title>Releases</title><link>https://example.org</link>\n" +
           items + "</channel></rss>\n";
}

// Builds a release with just the fields that the selection tests set. An empty operating system
// stands for an item that names none, and such a release is open to every system.
hl::UpdateInfo release(const QString &version, const QString &os = QString())
{
    hl::UpdateInfo info;
    info.version = version;
    info.displayVersion = version;
    info.operatingSystem = os;
    return info;
}

} // namespace

class AppcastParserTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsAnItem()
    {
        const QList<hl::UpdateInfo> releases = hl::parseAppcast(feed(
            "<item>\n"
            "  <title>Version 1.4.0</title>\n"
            "  <pubDate>Tue, 03 Mar 2026 10:15:00 +0900</pubDate>\n"
            "  <sparkle:releaseNotesLink>https://example.org/notes/1.4.0</sparkle:releaseNotesLink>\n"
            "  <description><![CDATA[<h2>새 기능</h2><ul><li>노트 검색</li><li>Faster &amp; safer</li></ul>"
            "<script>alert(1)</script>]]></description>\n"
            "  <dc:creator>build bot</dc:creator>\n"
            "  <enclosure url=\"https://example.org/download/app-1.4.0.tar.gz\" length=\"1024\"\n"
            "             type=\"application/octet-stream\" sparkle:version=\"1.4.0.17\"\n"
            "             sparkle:shortVersionString=\"1.4\" sparkle:os=\"linux\"/>\n"
            "</item>\n"));
        QCOMPARE(releases.size(), 1);
        const hl::UpdateInfo &info = releases.first();
        QCOMPARE(info.title, QStringLiteral("Version 1.4.0"));
        QCOMPARE(info.version, QStringLiteral("1.4.0.17"));
        QCOMPARE(info.displayVersion, QStringLiteral("1.4"));
        QCOMPARE(info.operatingSystem, QStringLiteral("linux"));
        // 10:15 at +0900 is 01:15 UTC on the same day, so this fails if the offset is dropped.
        QCOMPARE(info.publishedAt.toUTC(), QDateTime(QDate(2026, 3, 3), QTime(1, 15), Qt::UTC));
        QCOMPARE(info.downloadUrl, QUrl(QStringLiteral("https://example.org/download/app-1.4.0.tar.gz")));
        QCOMPARE(info.releaseNotesUrl, QUrl(QStringLiteral("https://example.org/notes/1.4.0")));
        QVERIFY2(info.releaseNotes.contains(QStringLiteral("새 기능")), qPrintable(info.releaseNotes));
        // Inside CDATA the XML reader leaves "&amp;" alone, so the plain ampersand shows that the
        // notes were also decoded as HTML.
        QVERIFY(info.releaseNotes.contains(QStringLiteral("Faster & safer")));
        // The notes come out as plain text: neither the list markup nor the script element may
        // leave a tag behind.
        QVERIFY(!info.releaseNotes.contains(u'<'));
    }

    // Version numbers can stand in elements of the item or in attributes of its enclosure. The
    // rows fix which source wins, and that a single number serves as both version and display
    // version.
    void versionSources_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("displayVersion");
        QTest::addRow("item elements win over the enclosure")
            << QByteArray("<sparkle:version>2.0.1</sparkle:version>"
                          "<sparkle:shortVersionString>2.0 beta</sparkle:shortVersionString>"
                          "<enclosure url=\"https://e.org/a\" sparkle:version=\"1.0\"/>")
            << "2.0.1"
            << "2.0 beta";
        QTest::addRow("only the short version")
            << QByteArray("<enclosure url=\"https://e.org/a\" sparkle:shortVersionString=\"3.1\"/>") << "3.1"
            << "3.1";
        QTest::addRow("only the version") << QByteArray("<sparkle:version>4</sparkle:version>") << "4"
                                          << "4";
    }

    void versionSources()
    {
        QFETCH(QByteArray, item);
        QFETCH(QString, version);
        QFETCH(QString, displayVersion);
        const QList<hl::UpdateInfo> releases = hl::parseAppcast(feed("<item>" + item + "</item>"));
        QCOMPARE(releases.size(), 1);
        QCOMPARE(releases.first().version, version);
        QCOMPARE(releases.first().displayVersion, displayVersion);
    }

    // An item without a version is dropped, but one with unusable links is kept with those links
    // empty. Three items go in and two come out, so index 0 is version 2.0 and index 1 is version
    // 2.1.
    void leavesOutWhatCannotBeUsed()
    {
        const QList<hl::UpdateInfo> releases = hl::parseAppcast(
            feed("<item><title>no version</title><enclosure url=\"https://e.org/x\"/></item>"
                 "<item><sparkle:version>2.0</sparkle:version>"
                 "  <link>javascript:alert(1)</link>"
                 "  <sparkle:releaseNotesLink>file:///etc/passwd</sparkle:releaseNotesLink>"
                 "  <enclosure url=\"ftp://e.org/app.tar.gz\"/></item>"
                 "<item><sparkle:version>2.1</sparkle:version><link>https://e.org/download</link></item>"));
        QCOMPARE(releases.size(), 2);
        // Neither the ftp enclosure nor the javascript link may become the download address, so
        // refusing the first must not fall back to the second.
        QVERIFY(releases[0].downloadUrl.isEmpty());
        QVERIFY(releases[0].releaseNotesUrl.isEmpty());
        // With no enclosure, the item's own web link is used for the download.
        QCOMPARE(releases[1].downloadUrl, QUrl(QStringLiteral("https://e.org/download")));
    }

    void plainNotesStayAsWritten()
    {
        const QList<hl::UpdateInfo> releases = hl::parseAppcast(
            feed("<item><sparkle:version>2.0</sparkle:version>"
                 "<description sparkle:format=\"markdown\">## 새 기능\n- a &lt; b</description></item>"));
        // The XML reader turns "&lt;" into "<", and nothing may treat the result as HTML
        // afterwards: the lone "<" and the line break both have to survive.
        QCOMPARE(releases.first().releaseNotes, QStringLiteral("## 새 기능\n- a < b"));
    }

    void refusesBrokenFeeds_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addRow("empty") << QByteArray();
        QTest::addRow("not XML") << QByteArray("<html><body>502 Bad Gateway");
        // The feed's closing part is 17 characters long, so cutting 30 also takes 13 from the
        // version's end tag and leaves "</spa" as the last text.
        QTest::addRow("unclosed item") << feed("<item><sparkle:version>2.0</sparkle:version>").chopped(30);
        QTest::addRow("undeclared prefix")
            << QByteArray("<rss><channel><item><x:version>1</x:version></item></channel></rss>");
        // This is well-formed XML, so it is refused only if the root element is checked as well.
        QTest::addRow("not RSS") << QByteArray("<feed xmlns=\"http://www.w3.org/2005/Atom\"></feed>");
        // The first document is complete and valid; the parser has to read on past its end to
        // notice the second root element.
        QTest::addRow("junk after the document") << feed("") + "<rss/>";
    }

    void refusesBrokenFeeds()
    {
        QFETCH(QByteArray, xml);
        QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::parseAppcast(xml));
    }

    void newestUpdate_data()
    {
        QTest::addColumn<QList<hl::UpdateInfo>>("releases");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected"); // empty: no update

        QTest::addRow("newer found") << QList{release("0.1.0"), release("0.2.0")} << "0.1.0"
                                     << "0.2.0";
        // The newest comes first here and by number, not by text, so taking the last item or
        // sorting strings would fail.
        QTest::addRow("the newest of several, in any order")
            << QList{release("1.10.0"), release("1.9.5"), release("1.2")} << "1.0"
            << "1.10.0";
        QTest::addRow("same version") << QList{release("0.1")} << "0.1.0"
                                      << "";
        QTest::addRow("older only") << QList{release("0.0.9")} << "0.1.0"
                                    << "";
        // 0.1.0-rc1 comes before 0.1.0, so offering it would be a downgrade.
        QTest::addRow("pre-release of the running version") << QList{release("0.1.0-rc1")} << "0.1.0"
                                                            << "";
        QTest::addRow("release of the running pre-release") << QList{release("0.1.0")} << "0.1.0-rc1"
                                                            << "0.1.0";
        // Two higher versions belong to other systems, which leaves 2.0. Its "Linux" differs in
        // case from the "linux" used in the item test and still has to match.
        QTest::addRow("other systems passed over")
            << QList{release("3.0", "windows"), release("2.0", "Linux"), release("2.5", "macos")} << "1.0"
            << "2.0";
        // A version that cannot be parsed is skipped without an error and does not hide the
        // readable one beside it.
        QTest::addRow("unreadable versions passed over") << QList{release("next"), release("1.1")} << "1.0"
                                                         << "1.1";
        QTest::addRow("no releases") << QList<hl::UpdateInfo>() << "1.0"
                                     << "";
    }

    void newestUpdate()
    {
        QFETCH(QList<hl::UpdateInfo>, releases);
        QFETCH(QString, current);
        QFETCH(QString, expected);
        const std::optional<hl::UpdateInfo> update = hl::newestUpdate(releases, current);
        // No update becomes a null string, which compares equal to the empty string in the table.
        QCOMPARE(update ? update->version : QString(), expected);
    }
};

HL_REGISTER_TEST(AppcastParserTest);
#include "tst_appcast_parser.moc"
