/*
 * Tests the image store against a local fake web site and files in a temporary folder. One call,
 * picture(), both starts a load and reports its state, so the tests ask once, wait for
 * pictureChanged and ask again for the outcome. Each spy is created before the request that starts
 * a load, so that the signal cannot be missed. The signal's first argument is the source that was
 * asked for.
 */
#include "png_bytes.h"
#include "support/test_registry.h"
#include "support/web_fakes/fake_web_site.h"
#include "ui/richtext/image_store.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using hl::richtext::ImageStore;
using Status = hl::richtext::ImageStore::Status;

class ImageStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void downloadsOnceForEveryViewer();
    void failedDownloadsFail_data();
    void failedDownloadsFail();
    void readsOnlyFilesDroppedThisSession();
    void droppedFileIsReadOffTheEditorsThread_data();
    void droppedFileIsReadOffTheEditorsThread();
};

void ImageStoreTest::downloadsOnceForEveryViewer()
{
    hl::test::FakeWebSite site;
    site.setPage(QStringLiteral("/a.png"), hl::test::pngBytes(QSize(40, 20), Qt::red), "image/png");
    ImageStore store;
    const QString url = site.url(QStringLiteral("/a.png")).toString();
    QSignalSpy changed(&store, &ImageStore::pictureChanged);
    QCOMPARE(store.picture(url).status, Status::Loading);
    // The event loop has not run since the first request, so this one meets a download still under
    // way, as a second viewer would.
    QCOMPARE(store.picture(url).status, Status::Loading);
    QVERIFY(changed.wait(5000));
    QCOMPARE(changed.first().first().toString(), url);
    const ImageStore::Picture picture = store.picture(url);
    QCOMPARE(picture.status, Status::Ready);
    QCOMPARE(picture.image.size(), QSize(40, 20));
    // Three calls to picture() have been made by now, two while loading and one when ready, yet
    // the site saw one request.
    QCOMPARE(site.requests().size(), 1);
}

void ImageStoreTest::failedDownloadsFail_data()
{
    QTest::addColumn<QString>("path");
    // No page is set for this path, unlike the next two, where the site returns HTML or stays
    // silent.
    QTest::addRow("not found") << "/missing.png";
    QTest::addRow("not a picture") << "/page.png";
    QTest::addRow("no answer within the time limit") << "/silent.png";
}

void ImageStoreTest::failedDownloadsFail()
{
    QFETCH(QString, path);
    hl::test::FakeWebSite site;
    site.setPage(QStringLiteral("/page.png"), "<html>not an image</html>");
    site.setSilent(QStringLiteral("/silent.png"));
    // The limit is far below the 5000 ms the spy waits, so the silent page fails by the store's
    // own timeout and not by the test's.
    ImageStore store(std::chrono::milliseconds(300));
    const QString url = site.url(path).toString();
    QSignalSpy changed(&store, &ImageStore::pictureChanged);
    // The result is ignored; the call is what starts the download.
    store.picture(url);
    QVERIFY(changed.wait(5000));
    QCOMPARE(store.picture(url).status, Status::Failed);
}

void ImageStoreTest::readsOnlyFilesDroppedThisSession()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("사진.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(hl::test::pngBytes(QSize(8, 6), Qt::blue));
    // Closing flushes the bytes to disk before the store opens the file by its path.
    file.close();

    ImageStore store;
    QCOMPARE(store.picture(path).status, Status::NotAllowed);
    // Writing the same path as a file URL must not get around the refusal.
    QCOMPARE(store.picture(QUrl::fromLocalFile(path).toString()).status, Status::NotAllowed);
    store.allowDroppedFile(path);
    QSignalSpy changed(&store, &ImageStore::pictureChanged);
    store.picture(path);
    // Polls the count, which also holds if the signal has already come, whereas wait() on the spy
    // only notices a new one.
    QTRY_COMPARE(changed.size(), 1);
    const ImageStore::Picture picture = store.picture(path);
    QCOMPARE(picture.status, Status::Ready);
    QCOMPARE(picture.image.size(), QSize(8, 6));
    // Permission covers the one dropped file, not its folder: a neighbour is still refused.
    QCOMPARE(store.picture(folder.filePath(QStringLiteral("other.png"))).status, Status::NotAllowed);
    // "http" that is no web address is no reason to look anywhere.
    store.picture(QStringLiteral("httpfoo:") + path);
    // The path behind the prefix was allowed above, but the whole string is what counts, so the
    // request fails.
    QCOMPARE(store.picture(QStringLiteral("httpfoo:") + path).status, Status::Failed);
}

void ImageStoreTest::droppedFileIsReadOffTheEditorsThread_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QSize>("size");
    QTest::addRow("a picture") << hl::test::pngBytes(QSize(30, 10), Qt::green) << Status::Ready
                               << QSize(30, 10);
    // A file that does not decode still ends, as a failure the editor shows, not as a picture that
    // never arrives.
    QTest::addRow("not a picture") << QByteArray("<html>not an image</html>") << Status::Failed << QSize(0, 0);
}

void ImageStoreTest::droppedFileIsReadOffTheEditorsThread()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);
    QFETCH(QSize, size);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("dropped.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    ImageStore store;
    store.allowDroppedFile(path);
    QSignalSpy changed(&store, &ImageStore::pictureChanged);
    // A read inside the call would already return the final status; Loading shows that the work
    // has been put off.
    QCOMPARE(store.picture(path).status, Status::Loading);
    // Asked again while it is read: one read.
    store.picture(path);
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toString(), path);
    const ImageStore::Picture picture = store.picture(path);
    QCOMPARE(picture.status, status);
    // A null QImage reports 0 by 0, which the failing row expects. A default QSize is -1 by -1 and
    // would not match.
    QCOMPARE(picture.image.size(), size);
}

HL_REGISTER_TEST(ImageStoreTest);

#include "tst_image_store.moc"
