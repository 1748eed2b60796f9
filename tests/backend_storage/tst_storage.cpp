/*
 * Runs the storage client, and in places plain HTTP requests, against a local backend, then
 * compares what the API answers with the object rows in SQL and the files on disk. Before each
 * test the backend is reset, two users are created and a fresh connection is built. That
 * connection takes its access token from m_token through a callback, so signInAs() changes who
 * later requests act as. Tests that expect a refusal check the error and then that no row or file
 * was left behind or changed.
 */
#include "backend/backend_exception.h"
#include "backend/client/backend_connection.h"
#include "backend/storage/storage_client.h"
#include "raw_http.h"
#include "support/async_wait.h"
#include "support/backend/backend_failure.h"
#include "support/backend/local_backend.h"
#include "support/backend/members.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>

#include <memory>
#include <optional>
#include <stdexcept>

using hl::backend::BackendConnection;
using hl::backend::BackendException;
using hl::backend::FileObject;
using hl::backend::StorageClient;
using hl::test::failureOf;
using hl::test::LocalBackend;

namespace {

// Flattens a listing into strings that QCOMPARE can show, keeping the order so that sorting is
// tested too. A folder gets a trailing slash: a folder "sub" becomes "sub/" and can't be mistaken
// for a file of that name.
QStringList names(const QList<FileObject> &objects)
{
    QStringList out;
    for (const FileObject &object : objects)
        out.append(object.isFolder() ? object.name + u'/' : object.name);
    return out;
}

// The tests compare this with "bucket/name" strings, so an unexpected extra file fails them just
// as a missing one does.
QStringList storedFiles()
{
    return LocalBackend::instance().storedObjects();
}

} // namespace

class StorageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function and again before every data row, so rows can't
    // see each other's objects. The users must exist before signInAs() can mint a token for alice,
    // who is the signed-in user at the start of each test.
    void init()
    {
        LocalBackend &backend = LocalBackend::instance();
        backend.reset();
        m_alice = backend.createUser(QStringLiteral("alice@example.com"));
        m_bob = backend.createUser(QStringLiteral("bob@example.com"));
        m_connection = std::make_shared<BackendConnection>(&m_network, backend.url(), backend.anonKey());
        // The lambda reads m_token when it is called, not now, so the connection can be set up
        // before anyone is signed in.
        m_connection->setAccessTokenSource([this] { return m_token; });
        signInAs(m_alice);
    }

    // Qt Test fills the data table before init() runs, so alice's id isn't known here. The rows
    // carry %1 instead, and the test body puts the id in.
    void uploadThenDownload_data()
    {
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QString>("path"); // %1 = alice's id
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<bool>("isPublic");
        QTest::newRow("avatar") << "avatars"
                                << "avatar_%1"
                                << "image/png" << true;
        // Both %1 are replaced: for an id "abc" the path is "abc/abc_meeting notes (1).pdf".
        QTest::newRow("pdf in own folder, blanks and brackets")
            << "pdf-documents" << QStringLiteral("%1/%1_meeting notes (1).pdf") << "application/pdf" << false;
        QTest::newRow("note image with reserved characters") << "note-images"
                                                             << "1734163200000 &1+2?=;.png"
                                                             << "image/png" << true;
    }

    void uploadThenDownload()
    {
        QFETCH(QString, bucket);
        QFETCH(QString, path);
        QFETCH(QString, contentType);
        QFETCH(bool, isPublic);
        // Unlike arg(), replace() leaves a path without %1 as it is and doesn't warn about a
        // missing placeholder.
        path.replace(QLatin1String("%1"), m_alice);
        // The length is given because the data holds a zero byte: without it the array would end
        // after the first six bytes. The 15 takes in the literal's closing zero as well, so zeros
        // are tested both inside and at the end.
        const QByteArray bytes("\x89PNG\r\n\x00\x01 bytes", 15);

        const QString key =
            hl::test::waitFor(storage().from(bucket).upload(path, bytes, {.contentType = contentType}));
        QCOMPARE(key, bucket + u'/' + path);
        QCOMPARE(hl::test::waitFor(storage().from(bucket).download(path)), bytes);

        // The public address works without any key or token, in a public bucket only.
        const hl::test::HttpReply open = LocalBackend::instance().request(
            "GET", QUrl(storage().from(bucket).getPublicUrl(path)).path(QUrl::FullyEncoded), {}, {},
            {{"apikey", {}}, {"Authorization", {}}});
        // For a public bucket the stored content type has to come back too. For a private one any
        // error status will do here; privateBucketFollowsTheSpace() pins down the exact answer.
        if (isPublic) {
            QCOMPARE(open.status, 200);
            QCOMPARE(open.body, bytes);
            QCOMPARE(open.header("Content-Type"), contentType.toUtf8());
        } else {
            QVERIFY(open.status >= 400);
            QVERIFY(open.body != bytes);
            // Being signed in isn't enough either: bob has a valid token, but the folder carries
            // alice's id.
            signInAs(m_bob);
            QVERIFY_THROWS_EXCEPTION(hl::backend::BackendException,
                                     hl::test::waitFor(storage().from(bucket).download(path)));
        }
        QCOMPARE(storedFiles(), QStringList{bucket + u'/' + path});
    }

    // Upload without the upsert option must fail on a name that is taken. The final download shows
    // that the refusal came before the stored bytes were touched.
    void uploadWithoutUpsertKeepsTheFirst()
    {
        const QString path = QStringLiteral("%1/a.pdf").arg(m_alice);
        hl::test::waitFor(storage().from("pdf-documents").upload(path, "first"));
        const auto error = failureOf(storage().from("pdf-documents").upload(path, "second"));
        // QVERIFY returns from the test when it fails, so the lines below dereference error only
        // when there is one.
        QVERIFY(error);
        QCOMPARE(error->status(), 409);
        QCOMPARE(error->code(), QStringLiteral("ResourceAlreadyExists"));
        QCOMPARE(hl::test::waitFor(storage().from("pdf-documents").download(path)), QByteArray("first"));
    }

    // The first upload has nothing to overwrite, so this also shows that upsert creates a missing
    // object. The second must reuse both the row and the file: one of each is left, not two.
    void upsertOverwrites()
    {
        const QString path = u"avatar_" + m_alice;
        hl::test::waitFor(storage().from("avatars").upload(path, "old", {.upsert = true}));
        hl::test::waitFor(storage().from("avatars").upload(path, "new", {.upsert = true}));
        QCOMPARE(hl::test::waitFor(storage().from("avatars").download(path)), QByteArray("new"));
        QCOMPARE(
            LocalBackend::instance().sqlValue(
                "select count(*) from storage.objects where bucket_id = 'avatars' and name = $1", {path}),
            QStringLiteral("1"));
        QCOMPARE(storedFiles(), QStringList{u"avatars/" + path});
    }

    void updateReplacesOnlyWhatExists()
    {
        const QString path = u"avatar_" + m_alice;
        hl::test::waitFor(storage().from("avatars").upload(path, "old"));
        hl::test::waitFor(storage().from("avatars").update(path, "new"));
        QCOMPARE(hl::test::waitFor(storage().from("avatars").download(path)), QByteArray("new"));

        // The reset removes the object while m_token stays as it was, so the same call now meets a
        // missing name. It must answer 404 and not create the object, which is where update
        // differs from an upsert.
        LocalBackend::instance().reset();
        const auto error = failureOf(storage().from("avatars").update(path, "new"));
        QVERIFY(error);
        QCOMPARE(error->status(), 404);
    }

    // The bucket's policies decide; a refused upload leaves neither a row nor a file.
    void refusedUploadWritesNothing_data()
    {
        QTest::addColumn<QString>("who"); // alice, bob or anon
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QString>("path"); // %1 = alice's id
        QTest::addColumn<int>("status");
        QTest::newRow("someone else's avatar") << "bob"
                                               << "avatars"
                                               << "avatar_%1" << 403;
        QTest::newRow("someone else's pdf folder") << "bob"
                                                   << "pdf-documents"
                                                   << "%1/x.pdf" << 403;
        // A signed-out upload gets the same 403 as a signed-in user without the right.
        QTest::newRow("signed out") << "anon"
                                    << "note-images"
                                    << "1.png" << 403;
        // Alice is signed in here, so the 404 comes from the bucket's absence and not from a
        // missing login.
        QTest::newRow("no such bucket") << "alice"
                                        << "nothing-here"
                                        << "x" << 404;
    }

    void refusedUploadWritesNothing()
    {
        QFETCH(QString, who);
        QFETCH(QString, bucket);
        QFETCH(QString, path);
        QFETCH(int, status);
        // "anon" matches neither name and falls through to an empty id, which signInAs() turns
        // into an empty token.
        signInAs(who == u"alice" ? m_alice : who == u"bob" ? m_bob : QString());

        const auto error = failureOf(
            storage().from(bucket).upload(QString(path).replace(QLatin1String("%1"), m_alice), "bytes"));
        QVERIFY(error);
        QCOMPARE(error->status(), status);
        QVERIFY(!error->message().isEmpty());
        // Row and file are checked separately, since either could be left behind without the
        // other.
        QCOMPARE(LocalBackend::instance().sqlValue("select count(*) from storage.objects"),
                 QStringLiteral("0"));
        QCOMPARE(storedFiles(), QStringList());
    }

    // The disk refuses the bytes: the row must not stay either.
    void failedFileWriteLeavesNoRow()
    {
        // The objects folder is replaced by an ordinary file of the same name. Nothing can be
        // created below a file, so the backend's write fails although the request itself is valid
        // and allowed.
        const QString objects = QDir(LocalBackend::instance().dataDir()).filePath(QStringLiteral("objects"));
        QDir(objects).removeRecursively();
        QFile blocker(objects);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const auto error = failureOf(storage().from("pdf-documents").upload(m_alice + u"/x.pdf", "bytes"));
        // The blocker goes before the checks: a failing QVERIFY would return at once and leave it
        // in the data folder.
        QFile::remove(objects);
        QVERIFY(error);
        // The upload must report the server's own failure and take back the object row, or a
        // listing would show an object without bytes.
        QCOMPARE(error->status(), 500);
        QCOMPARE(LocalBackend::instance().sqlValue("select count(*) from storage.objects"),
                 QStringLiteral("0"));
    }

    // Names live only in the object rows: no name can block, shadow or break another's bytes.
    void namesNeverCollide_data()
    {
        // If names were used as disk paths, each of the first three pairs would need one path to
        // be a file and a folder at once, in one order of creation or the other.
        QTest::addColumn<QString>("first");  // written by bob; %1 = alice's id
        QTest::addColumn<QString>("second"); // written by alice
        QTest::newRow("a user's id, then that user's file below it") << "%1"
                                                                     << "%1/pic.png";
        QTest::newRow("an object, then one below it") << "coll-x"
                                                      << "coll-x/child";
        QTest::newRow("an object below a name, then the name") << "coll-y/child"
                                                               << "coll-y";
        // The first name is 304 characters in a single segment, more than the 255 that common file
        // systems allow for one file name, yet far below the length refused in
        // overlongNameIsRefused().
        QTest::newRow("a long segment") << QString(300, u'n') + u".png" << QString(240, u'm') + u"/a.png";
    }

    void namesNeverCollide()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        first.replace(QLatin1String("%1"), m_alice);
        second.replace(QLatin1String("%1"), m_alice);
        // One bucket handle serves both users: the token is looked up through the connection, so
        // signing in as someone else needs no new handle.
        auto images = storage().from("note-images");

        signInAs(m_bob);
        hl::test::waitFor(images.upload(first, "bob's"));
        signInAs(m_alice);
        hl::test::waitFor(images.upload(second, "alice's"));

        // Each read by its uploader: the bucket's objects are listed and read by their owners only.
        QCOMPARE(hl::test::waitFor(images.download(second)), QByteArray("alice's"));
        signInAs(m_bob);
        QCOMPARE(hl::test::waitFor(images.download(first)), QByteArray("bob's"));
        QStringList both{u"note-images/" + first, u"note-images/" + second};
        // storedFiles() is expected in sorted order, while the pair is in upload order;
        // "coll-y/child" comes before "coll-y" there, for example.
        both.sort();
        QCOMPARE(storedFiles(), both);
    }

    // These names mark the other side of the limit from the "reserved characters" row of
    // uploadThenDownload_data(), where a space and & + ? = ; are accepted. An unencoded '#' would
    // start a URL fragment, so that row also depends on the client encoding the name.
    void namesHostedStorageRefusesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("hangul") << QStringLiteral("회의 자료.png");
        QTest::newRow("accented letter") << QStringLiteral("café.png");
        QTest::newRow("hash") << QStringLiteral("1#2.png");
        QTest::newRow("percent") << QStringLiteral("100%.png");
        QTest::newRow("tilde") << QStringLiteral("~a.png");
        QTest::newRow("tab") << QStringLiteral("a\tb.png");
    }

    // A hosted project's storage takes ASCII names of a few characters only; so does this one, so a
    // name that uploads here uploads there too.
    void namesHostedStorageRefusesAreRefused()
    {
        QFETCH(QString, name);
        // Alice may upload to this bucket, as other tests show, so the name is the only reason
        // left for a refusal. That is why the answer is 400 with InvalidKey and not 403.
        const auto error = failureOf(storage().from("note-images").upload(name, "bytes"));
        QVERIFY(error);
        QCOMPARE(error->status(), 400);
        QCOMPARE(error->code(), QStringLiteral("InvalidKey"));
        QCOMPARE(LocalBackend::instance().sqlValue("select count(*) from storage.objects"),
                 QStringLiteral("0"));
        QCOMPARE(storedFiles(), QStringList());
    }

    void publicBucketsAreListedToTheirOwnersOnly_data()
    {
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QString>("name");   // %1: alice's id
        QTest::addColumn<QString>("reader"); // "bob", or empty for a signed-out caller
        QTest::newRow("note image, another user") << "note-images"
                                                  << "1734163200000.png"
                                                  << "bob";
        QTest::newRow("note image, signed out") << "note-images"
                                                << "1734163200000.png" << QString();
        QTest::newRow("avatar, another user") << "avatars"
                                              << "avatar_%1"
                                              << "bob";
        QTest::newRow("avatar, signed out") << "avatars"
                                            << "avatar_%1" << QString();
    }

    // Listing a public bucket named every object in it (every picture of every note, private ones
    // too); its pictures are fetched by their public addresses, which need no listing.
    void publicBucketsAreListedToTheirOwnersOnly()
    {
        QFETCH(QString, bucket);
        QFETCH(QString, name);
        QFETCH(QString, reader);
        name.replace(QLatin1String("%1"), m_alice);
        // Alice lists her own upload first. This proves that the object is there and that listing
        // works, so the empty list below can only come from the change of reader.
        hl::test::waitFor(storage().from(bucket).upload(name, "picture", {.contentType = "image/png"}));
        QCOMPARE(names(hl::test::waitFor(storage().from(bucket).list())), QStringList{name});

        signInAs(reader.isEmpty() ? QString() : m_bob);
        // The policy hides rows and doesn't refuse the call: the reader gets an empty list, not an
        // error.
        QCOMPARE(names(hl::test::waitFor(storage().from(bucket).list())), QStringList());
        // The same listing is asked for without the client, so the name is looked for in the raw
        // reply, where it would show even if the client dropped the entry while parsing.
        const hl::test::HttpReply listed = LocalBackend::instance().request(
            "POST", u"/storage/v1/object/list/" + bucket, R"({"prefix": ""})",
            reader.isEmpty() ? QString() : LocalBackend::instance().mintToken(m_bob));
        QVERIFY2(!listed.body.contains(name.toUtf8()), listed.body.constData());

        // Hiding the list must not break the pictures themselves. Only the path of the public
        // address is passed on, and FullyEncoded keeps its percent escapes, so a space would stay
        // %20.
        const hl::test::HttpReply open = LocalBackend::instance().request(
            "GET", QUrl(storage().from(bucket).getPublicUrl(name)).path(QUrl::FullyEncoded), {}, {},
            {{"apikey", {}}, {"Authorization", {}}});
        QCOMPARE(open.status, 200);
        QCOMPARE(open.body, QByteArray("picture"));
    }

    void overlongNameIsRefused()
    {
        // The name consists of one permitted letter, so its length of 1025 is the only thing that
        // can be refused.
        const auto error = failureOf(storage().from("note-images").upload(QString(1025, u'x'), "bytes"));
        QVERIFY(error);
        QCOMPARE(error->status(), 400);
        QCOMPARE(error->code(), QStringLiteral("InvalidKey"));
        QCOMPARE(LocalBackend::instance().sqlValue("select count(*) from storage.objects"),
                 QStringLiteral("0"));
    }

    // A data folder of an earlier version kept each object's bytes at <bucket>/<name> below storage/.
    void bytesOfAnEarlierLayoutStayReadable()
    {
        LocalBackend &backend = LocalBackend::instance();
        const QDir earlier(QDir(backend.dataDir()).filePath(QStringLiteral("storage/note-images")));
        for (const QString &name : {QStringLiteral("old-1.png"), QStringLiteral("dir/old-2.png")}) {
            // The row is written in SQL because an upload would store the bytes in today's layout.
            // $2 is used twice, as a uuid for owner and as text for owner_id, and makes alice the
            // owner so that her downloads are allowed.
            backend.sql(
                "insert into storage.objects (bucket_id, name, owner, owner_id, metadata) "
                "values ('note-images', $1, $2::uuid, $2, '{\"mimetype\": \"image/png\", \"size\": 3}')",
                {name, m_alice});
            // Creates the file's parent folder: the bucket folder for old-1.png, and "dir" below
            // it for dir/old-2.png.
            QVERIFY(earlier.mkpath(QFileInfo(earlier.filePath(name)).path()));
            QFile file(earlier.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Each file holds its own name, so bytes that end up under the wrong object show in
            // the comparison.
            file.write(name.toUtf8());
        }
        // The old files are taken over across this restart, so they must be complete before it;
        // each QFile has closed at the end of its loop pass. The requests below still use the
        // connection from init(), so the backend has to come back at the same address.
        backend.restart();

        auto images = storage().from("note-images");
        QCOMPARE(hl::test::waitFor(images.download("old-1.png")), QByteArray("old-1.png"));
        QCOMPARE(hl::test::waitFor(images.download("dir/old-2.png")), QByteArray("dir/old-2.png"));
        QCOMPARE(storedFiles(), (QStringList{"note-images/dir/old-2.png", "note-images/old-1.png"}));
        // The old folder must be gone, which shows that the bytes were moved and not just read
        // from their old place.
        QVERIFY(!QFileInfo::exists(QDir(backend.dataDir()).filePath(QStringLiteral("storage"))));
    }

    // Names that could leave the bucket's folder never reach the disk, whatever their encoding.
    void escapingNamesAreRefused_data()
    {
        // The target is raw bytes because the spelling is what is tested: %2E is a dot, %2F a
        // slash, %5C a backslash and %00 a zero byte. A URL class could decode or tidy these
        // before sending.
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("encoded dot-dot")
            << QByteArray("/storage/v1/object/note-images/%2E%2E/%2E%2E/escape.txt");
        QTest::newRow("encoded slashes") << QByteArray("/storage/v1/object/note-images/..%2F..%2Fescape.txt");
        QTest::newRow("dot-dot inside")
            << QByteArray("/storage/v1/object/note-images/a/%2E%2E/%2E%2E/escape.txt");
        QTest::newRow("single dot") << QByteArray("/storage/v1/object/note-images/./escape.txt");
        QTest::newRow("backslash") << QByteArray("/storage/v1/object/note-images/..%5C..%5Cescape.txt");
        QTest::newRow("nul byte") << QByteArray("/storage/v1/object/note-images/escape%00.txt");
        QTest::newRow("empty segment") << QByteArray("/storage/v1/object/note-images/a//escape.txt");
        QTest::newRow("absolute") << QByteArray("/storage/v1/object/note-images//etc/escape.txt");
        // Here the bucket's place in the path holds the dot-dot, so the bucket name needs the same
        // check as the object name.
        QTest::newRow("bucket dot-dot") << QByteArray("/storage/v1/object/%2E%2E/escape.txt");
    }

    void escapingNamesAreRefused()
    {
        QFETCH(QByteArray, target);
        LocalBackend &backend = LocalBackend::instance();
        // A valid token keeps a missing login from being the reason for the refusal. The block
        // must end with a line break, since rawHttp() adds only the blank line that closes the
        // headers.
        const QByteArray headers = "Authorization: Bearer " + backend.mintToken(m_alice).toUtf8() +
                                   "\r\nContent-Type: text/plain\r\n";
        const RawHttpReply reply = rawHttp(backend.url(), "POST", target, headers, "escaped");
        QCOMPARE(reply.status, 400);
        QVERIFY2(reply.body.contains("InvalidKey"), reply.body.constData());
        QCOMPARE(storedFiles(), QStringList());
        // This is where a climb would land: in the older layout,
        // storage/note-images/../../escape.txt is escape.txt directly in the data folder.
        QVERIFY(!QFileInfo::exists(QDir(backend.dataDir()).filePath(QStringLiteral("escape.txt"))));
        QCOMPARE(backend.sqlValue("select count(*) from storage.objects"), QStringLiteral("0"));
    }

    void listsOneLevelWithFolders()
    {
        auto bucket = storage().from("pdf-documents");
        for (const char *name : {"b.pdf", "A.pdf", "sub/c.pdf", "sub/deeper/d.pdf"})
            hl::test::waitFor(bucket.upload(m_alice + u'/' + QLatin1String(name), "x"));

        const QList<FileObject> all = hl::test::waitFor(bucket.list(m_alice));
        // Four objects give three entries: sub/c.pdf and sub/deeper/d.pdf both fold into the
        // single entry "sub/".
        QCOMPARE(names(all), (QStringList{"A.pdf", "b.pdf", "sub/"}));
        QVERIFY(!all.first().id.isEmpty());
        // The size is 1 because each upload holds just "x". A folder has no object row of its own,
        // so its metadata is empty.
        QCOMPARE(all.first().metadata.value("size").toInt(), 1);
        QVERIFY(all.last().metadata.isEmpty());

        // A trailing slash on the prefix changes nothing, and names come back relative to the
        // prefix, as "c.pdf" and not "sub/c.pdf".
        QCOMPARE(names(hl::test::waitFor(bucket.list(m_alice + u'/'))), names(all));
        QCOMPARE(names(hl::test::waitFor(bucket.list(m_alice + u"/sub"))), (QStringList{"c.pdf", "deeper/"}));
        // Offset 1 skips A.pdf and limit 1 stops after b.pdf, so paging counts entries in the
        // sorted order.
        QCOMPARE(names(hl::test::waitFor(bucket.list(m_alice, {.limit = 1, .offset = 1}))),
                 QStringList{"b.pdf"});
        QCOMPARE(names(hl::test::waitFor(bucket.list(m_alice, {.ascending = false}))),
                 (QStringList{"sub/", "b.pdf", "A.pdf"}));
        // The search ignores case: "a" finds A.pdf, while neither "b.pdf" nor "sub" contains that
        // letter.
        QCOMPARE(names(hl::test::waitFor(bucket.list(m_alice, {.search = "a"}))), QStringList{"A.pdf"});
        QCOMPARE(names(hl::test::waitFor(bucket.list())), QStringList{m_alice + u'/'});
    }

    void privateBucketFollowsTheSpace()
    {
        LocalBackend &backend = LocalBackend::instance();
        const QString storageId = u"user_" + m_alice + u"_1";
        hl::test::createProfile(m_alice, "alice");
        hl::test::createProfile(m_bob, "bob");
        // The space row ties the storage id to alice as its owner. The files below go into a
        // folder named after that id, so access depends on the space and not on a user id at the
        // start of the path.
        backend.sql("insert into public.spaces (title, storage_id, owner_id) values ('s', $1, $2)",
                    {storageId, m_alice});
        auto files = storage().from("space_files");
        hl::test::waitFor(files.upload(storageId + u"/f1", "secret"));
        QCOMPARE(hl::test::waitFor(files.download(storageId + u"/f1")), QByteArray("secret"));

        signInAs(m_bob);
        const auto hidden = failureOf(files.download(storageId + u"/f1"));
        QVERIFY(hidden);
        // A read that isn't allowed answers 404, as if the object didn't exist, and the listing is
        // just empty. Only the attempt to write is openly refused with 403.
        QCOMPARE(hidden->status(), 404);
        QCOMPARE(hl::test::waitFor(files.list(storageId)).size(), 0);
        const auto refused = failureOf(files.upload(storageId + u"/f2", "mine"));
        QVERIFY(refused);
        QCOMPARE(refused->status(), 403);

        const hl::test::HttpReply open =
            backend.request("GET", QUrl(files.getPublicUrl(storageId + u"/f1")).path(QUrl::FullyEncoded));
        // The public address of a private bucket answers with HTTP status 400, while the JSON body
        // gives the code 404, as a string. A caller that looks at the HTTP status alone sees a
        // different number.
        QCOMPARE(open.status, 400);
        QCOMPARE(open.json().object().value("statusCode").toString(), QStringLiteral("404"));
    }

    void removeTakesOnlyWhatThePolicyAllows()
    {
        auto bucket = storage().from("pdf-documents");
        const QString mine = m_alice + u"/mine.pdf";
        hl::test::waitFor(bucket.upload(mine, "x"));

        signInAs(m_bob);
        // Removing someone else's object isn't an error: the call succeeds and returns an empty
        // list, so a caller must look at the result to know what was deleted. The stored file
        // shows that nothing was.
        QCOMPARE(hl::test::waitFor(bucket.remove({mine})).size(), 0);
        QCOMPARE(storedFiles(), QStringList{u"pdf-documents/" + mine});

        signInAs(m_alice);
        // A missing name in the list is skipped and doesn't fail the whole call; only objects
        // really removed are returned.
        const QList<FileObject> removed = hl::test::waitFor(bucket.remove({mine, m_alice + u"/missing.pdf"}));
        // Unlike list(), remove() returns full names within the bucket. The replacement turns
        // "mine.pdf" into alice's id, a slash and "mine.pdf", which is the path in mine.
        QCOMPARE(names(removed), QStringList{"mine.pdf"}.replaceInStrings("mine", m_alice + u"/mine"));
        QCOMPARE(removed.first().bucketId, QStringLiteral("pdf-documents"));
        QCOMPARE(storedFiles(), QStringList());
        QCOMPARE(failureOf(bucket.download(mine))->status(), 404);
    }

    // Like the hosted storage schema, the tables refuse deletes from anyone but the storage service,
    // once per statement, so even a delete that matches nothing fails.
    void rowsAreDeletedOnlyThroughTheApi_data()
    {
        QTest::addColumn<QString>("statement");
        // Only this statement matches a row. The other two match none and must fail all the same.
        QTest::newRow("the object") << "delete from storage.objects where bucket_id = 'pdf-documents'";
        QTest::newRow("nothing") << "delete from storage.objects where false";
        QTest::newRow("a bucket") << "delete from storage.buckets where id = 'no-such-bucket'";
    }

    void rowsAreDeletedOnlyThroughTheApi()
    {
        QFETCH(QString, statement);
        LocalBackend &backend = LocalBackend::instance();
        const QString path = m_alice + u"/kept.pdf";
        hl::test::waitFor(storage().from("pdf-documents").upload(path, "x"));
        // Shows that the row exists before the delete is tried and that the upload recorded alice
        // as its owner.
        QCOMPARE(backend.sqlValue("select owner_id from storage.objects where name = $1", {path}), m_alice);

        try {
            // A refusal arrives as an exception, so coming back normally from this call is the
            // failure. The message is checked as well, so that an unrelated SQL error doesn't pass
            // for the refusal.
            backend.sql(statement);
            QFAIL("a delete in SQL went through");
        } catch (const std::runtime_error &refused) {
            QVERIFY2(QString::fromUtf8(refused.what()).contains(QLatin1String("Use the Storage API")),
                     refused.what());
        }
        QCOMPARE(storedFiles(), QStringList{u"pdf-documents/" + path});

        // The same object can be removed through the API, so the block applies to the route and
        // not to the object.
        hl::test::waitFor(storage().from("pdf-documents").remove({path}));
        QCOMPARE(storedFiles(), QStringList());
    }

    void multipartFormUpload()
    {
        LocalBackend &backend = LocalBackend::instance();
        // The first part is a form field, the second the file, whose field name is empty. The line
        // break before the closing boundary belongs to the boundary, so the stored bytes end at
        // "line two", while the one between the two lines is kept.
        const QByteArray body = "--XyZ\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n60\r\n"
                                "--XyZ\r\nContent-Disposition: form-data; name=\"\"; filename=\"c.txt\"\r\n"
                                "Content-Type: text/plain\r\n\r\nline one\r\nline two\r\n--XyZ--\r\n";
        const QString path = m_alice + u"/c.txt";
        const hl::test::HttpReply reply = backend.request(
            "POST", u"/storage/v1/object/pdf-documents/" + path, body, backend.mintToken(m_alice),
            {{"Content-Type", "multipart/form-data; boundary=XyZ"}});
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().object().value("Key").toString(), u"pdf-documents/" + path);

        const hl::test::HttpReply open = backend.request("GET", u"/storage/v1/object/pdf-documents/" + path,
                                                         {}, backend.mintToken(m_alice));
        QCOMPARE(open.body, QByteArray("line one\r\nline two"));
        // The stored type is that of the file part, not the multipart type of the request, and the
        // cacheControl field of 60 comes back as max-age=60.
        QCOMPARE(open.header("Content-Type"), QByteArray("text/plain"));
        QCOMPARE(open.header("Cache-Control"), QByteArray("max-age=60"));
    }

    void expiredTokenIsRefused()
    {
        // The token is set directly because signInAs() would mint a valid one; the negative third
        // argument makes it already expired. The path is alice's own avatar, so only the token can
        // be at fault.
        m_token = LocalBackend::instance().mintToken(m_alice, {}, -60);
        const auto error = failureOf(storage().from("avatars").upload(u"avatar_" + m_alice, "x"));
        QVERIFY(error);
        QCOMPARE(error->status(), 400);
        QCOMPARE(error->code(), QStringLiteral("InvalidJWT"));
        QCOMPARE(storedFiles(), QStringList());
    }

private:
    // Every call returns a new client on the shared connection. Tests keep the result of from()
    // after this temporary client is gone, so that result must not depend on the client staying
    // alive.
    StorageClient storage() const { return StorageClient(m_connection); }

    // An empty id signs out by clearing the token. Nothing is sent to the backend's API here; the
    // change shows with the next request.
    void signInAs(const QString &userId)
    {
        m_token = userId.isEmpty() ? QString() : LocalBackend::instance().mintToken(userId);
    }

    // Declared before m_connection, which is given a pointer to it: members are destroyed in
    // reverse order, so the manager outlives this class's hold on the connection.
    QNetworkAccessManager m_network;
    std::shared_ptr<BackendConnection> m_connection;
    QString m_alice;
    QString m_bob;
    // The token of the current user, or empty when signed out.
    QString m_token;
};

HL_REGISTER_TEST(StorageTest);
#include "tst_storage.moc"
