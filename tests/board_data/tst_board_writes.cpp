/*
 * Checks what the database and the file storage hold after members write posts, comments, likes
 * and pictures. Writes go through the view models or, where a client without them is imitated,
 * straight to the REST and storage endpoints with a user's token. Results are then read with SQL
 * or from the list of stored objects, independently of what the clients show. The helpers find a
 * new row's id by its title or text, which works because the backend is reset before each test and
 * each test uses a text once.
 */
#include "support/board/board_user.h"

#include "features/board/models/board_model.h"
#include "features/board/repo/board_image_repository.h"
#include "features/board/repo/board_repository.h"
#include "features/board/view_models/board_view_model.h"
#include "features/board/view_models/comment_view_model.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using hl::BoardModel;
using hl::test::BoardUser;
using hl::test::LocalBackend;

namespace {

// Limit for a single polled check, not for a whole test.
constexpr int writesTimeoutMs = 20000;

// Inserts a post without an id through the author's view model and returns the id the database
// holds for that title. The title must therefore be unique within the test.
QString insertPost(BoardUser &author, const QString &title, const QJsonArray &content = {})
{
    // One value serves as both creation and update time, so the new post starts with the two
    // equal.
    const QDateTime now = QDateTime::currentDateTime();
    const BoardModel post{.id = std::nullopt,
                          .title = title,
                          .boardName = hl::tabs.at(3),
                          .content = content,
                          .creatorId = author.id(),
                          .createdAt = now,
                          .updatedAt = now};
    hl::test::waitFor(author.providers().notifier(hl::boardProvider)->insertBoardData(post));
    return LocalBackend::instance().sqlValue(QStringLiteral("select id from public.boards where title = $1"),
                                             {title});
}

// Adds a comment, or a reply when parentId is given, and looks its id up by the text across all
// posts, so the text must be unique within the test. Exceptions pass through to the caller, which
// the refused late reply relies on.
QString addComment(BoardUser &author, const QString &postId, const QString &text,
                   const std::optional<QString> &parentId = std::nullopt)
{
    hl::test::waitFor(author.providers()
                          .notifier(hl::commentProvider(postId))
                          ->addComment(text, author.id(), false, std::nullopt, parentId));
    return LocalBackend::instance().sqlValue(
        QStringLiteral("select id from public.comments where content = $1"), {text});
}

// Runs a query with the id as $1 and returns its single value as text, which is why counts are
// compared with strings such as "2".
QString stored(const QString &query, const QString &id)
{
    return LocalBackend::instance().sqlValue(query, {id});
}

} // namespace

// Writes of posts, comments and likes, and what the backend keeps consistent around them.
class BoardWritesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function. Counts over whole tables and the lookups by title or text
    // depend on starting without older rows.
    void init() { LocalBackend::instance().reset(); }

    void likesFromTwoClientsEndAtTheRightCount()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        const QString post = insertPost(alice, QStringLiteral("liked"));
        // Each user keeps one view model for the whole test, so later toggles come from the same
        // client as the first.
        hl::BoardViewModel &aliceBoard = *alice.providers().notifier(hl::boardProvider);
        hl::BoardViewModel &bobBoard = *bob.providers().notifier(hl::boardProvider);
        const QString countQuery = QStringLiteral("select like_count from public.boards where id = $1");

        // Both at once, then alice twice more at once: one like each, whatever the order.
        auto first = aliceBoard.toggleLike(post);
        // Started before the first toggle is awaited, so the two requests can overlap; waiting in
        // between would only test them one after the other.
        auto second = bobBoard.toggleLike(post);
        hl::test::waitFor(std::move(first));
        hl::test::waitFor(std::move(second));
        // The count kept on the post and the number of like rows are checked separately, as either
        // could be wrong alone: two users, so 2 in both.
        QCOMPARE(stored(countQuery, post), QStringLiteral("2"));
        QCOMPARE(stored(QStringLiteral("select count(*) from public.like_boards where board_id = $1"), post),
                 QStringLiteral("2"));

        // Alice already likes the post, so this toggle takes her like back and the count goes from
        // 2 to 1.
        hl::test::waitFor(aliceBoard.toggleLike(post));
        QCOMPARE(stored(countQuery, post), QStringLiteral("1"));

        // Bob's own like list follows live.
        hl::ProviderContainer &providers = bob.providers();
        // Bob's like exists before this subscription, so it has to come with the first load; the
        // later removal has to come as a change.
        const hl::Subscription liked = providers.watch(hl::boardLikeStreamProvider(bob.id()), [] {});
        // Gives false while the list has not loaded too, so the check for false further down means
        // something only after this has been true once.
        const auto bobLikes = [&] {
            const auto state = providers.read(hl::boardLikeStreamProvider(bob.id()));
            return state.hasValue() ? state.value().contains(post) : false;
        };
        // The message carries the stream's own error text, so a timeout tells why the like did not
        // show up.
        QTRY_VERIFY2_WITH_TIMEOUT(
            bobLikes(), qPrintable(providers.read(hl::boardLikeStreamProvider(bob.id())).errorText()),
            writesTimeoutMs);
        // The last like goes, which takes the count from 1 to 0.
        hl::test::waitFor(bobBoard.toggleLike(post));
        QTRY_VERIFY_WITH_TIMEOUT(!bobLikes(), writesTimeoutMs);
        QCOMPARE(stored(countQuery, post), QStringLiteral("0"));

        // A client that writes a count of its own does not change it.
        const QDateTime now = QDateTime::currentDateTime();
        // Alice edits her own post with its title and board unchanged, so the made-up count of 99
        // is the value of interest.
        BoardModel edit{.id = post,
                        .title = QStringLiteral("liked"),
                        .boardName = hl::tabs.at(3),
                        .creatorId = alice.id(),
                        .likeCount = 99,
                        .createdAt = now,
                        .updatedAt = now};
        hl::test::waitFor(aliceBoard.updateBoard(edit));
        // Still 0, the number of likes left, and not the 99 that was sent.
        QCOMPARE(stored(countQuery, post), QStringLiteral("0"));
    }

    // Each row is one raw request that bob sends against alice's post.
    void othersCannotChangeAPost_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("edit") << QByteArray("PATCH") << QByteArray(R"({"title":"defaced"})");
        // Bob's id is known only once the test function has created him, so the row carries a
        // placeholder.
        QTest::newRow("take over") << QByteArray("PATCH") << QByteArray(R"({"creator_id":"%BOB%"})");
        QTest::newRow("delete") << QByteArray("DELETE") << QByteArray();
    }

    void othersCannotChangeAPost()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        const QString post = insertPost(alice, QStringLiteral("mine"));
        // Rows without the placeholder pass through unchanged.
        body.replace("%BOB%", bob.id().toUtf8());

        // Goes straight to the REST endpoint with bob's token, past any check in the client code.
        // The reply is not examined; what counts is the stored row.
        LocalBackend::instance().request(method, QStringLiteral("/rest/v1/boards?id=eq.") + post, body,
                                         bob.token());
        // Title and creator are read as one value, so this single check covers all three rows: an
        // edit, a change of owner or a deletion would each alter the result.
        QCOMPARE(stored(QStringLiteral("select title || ' ' || creator_id from public.boards where id = $1"),
                        post),
                 QStringLiteral("mine ") + alice.id());

        // Through the repository a refused write is an error, not a quiet success.
        hl::BoardViewModel &bobBoard = *bob.providers().notifier(hl::boardProvider);
        QVERIFY_THROWS_EXCEPTION(std::exception, hl::test::waitFor(bobBoard.deleteBoard(post, bob.id())));
        // Bob may read the post though he may not change it. The dereference relies on the post
        // still being there, which the check of the stored row has just shown.
        BoardModel edit = *hl::test::waitFor(bob.providers().read(hl::boardRepo)->getBoardById(post));
        edit.title = QStringLiteral("defaced");
        // The edit names bob as the creator, so the refusal has to hold even when the sent data
        // claims the post is his.
        edit.creatorId = bob.id();
        QVERIFY_THROWS_EXCEPTION(std::exception, hl::test::waitFor(bobBoard.updateBoard(edit)));
        // The failure is both thrown to the caller and kept in the view model's state.
        QVERIFY(bobBoard.state().hasError());
        QCOMPARE(stored(QStringLiteral("select title from public.boards where id = $1"), post),
                 QStringLiteral("mine"));
    }

    // Builds a three-level thread, root, reply and reply to reply, with alternating authors, plus
    // one separate comment that has to survive.
    void deletingACommentTakesItsWholeThread()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        const QString post = insertPost(alice, QStringLiteral("thread"));
        const QString root = addComment(alice, post, QStringLiteral("root"));
        const QString reply = addComment(bob, post, QStringLiteral("reply"), root);
        addComment(alice, post, QStringLiteral("reply to reply"), reply);
        addComment(bob, post, QStringLiteral("other"));
        // Replies count at each level: three in the thread and "other" make 4.
        QCOMPARE(stored(QStringLiteral("select comment_count from public.boards where id = $1"), post),
                 QStringLiteral("4"));

        // Bob cannot delete alice's comment; alice deletes hers with everything under it.
        QVERIFY_THROWS_EXCEPTION(
            std::exception,
            hl::test::waitFor(bob.providers().notifier(hl::commentProvider(post))->deleteComment(root)));
        // Alice's delete also removes bob's reply under her comment, although bob could not delete
        // hers.
        hl::test::waitFor(alice.providers().notifier(hl::commentProvider(post))->deleteComment(root));
        // string_agg joins the texts of all comments left on the post, so "other" alone shows that
        // the whole thread is gone.
        QCOMPARE(
            stored(QStringLiteral("select string_agg(content, ',') from public.comments where board_id = $1"),
                   post),
            QStringLiteral("other"));
        // Three of four comments went, so the kept count has to fall to 1 and not just by one.
        QCOMPARE(stored(QStringLiteral("select comment_count from public.boards where id = $1"), post),
                 QStringLiteral("1"));

        // The deleted ids stay gone: no client may bring one back or answer it.
        auto &backend = LocalBackend::instance();
        // The row names alice as creator and is sent with her token, so what sets it apart is the
        // id of a deleted comment.
        const QJsonObject revived{{QStringLiteral("id"), root},
                                  {QStringLiteral("board_id"), post},
                                  {QStringLiteral("creator_id"), alice.id()},
                                  {QStringLiteral("content"), QStringLiteral("back")}};
        backend.request("POST", QStringLiteral("/rest/v1/comments"), QJsonDocument(revived).toJson(),
                        alice.token());
        // As with the raw requests on posts, the outcome is judged by the table and not by the
        // reply.
        QCOMPARE(stored(QStringLiteral("select count(*) from public.comments where id::text = $1"), root),
                 QStringLiteral("0"));
        // The parent no longer exists, so the reply must fail with an exception and not end up as
        // a comment without a thread.
        QVERIFY_THROWS_EXCEPTION(std::exception, addComment(bob, post, QStringLiteral("late reply"), root));
    }

    void deletingAPostTakesItsLikesCommentsAndImages()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        auto &backend = LocalBackend::instance();
        // Puts a file into the bucket with the owner's token. The bytes are no real picture; only
        // the content type says so.
        const auto upload = [&](const BoardUser &owner, const QString &name) {
            const hl::test::HttpReply reply =
                backend.request("POST", QStringLiteral("/storage/v1/object/board_images/") + name,
                                QByteArray("png bytes"), owner.token(), {{"Content-Type", "image/png"}});
            QVERIFY2(reply.status == 200, reply.body.constData());
        };
        upload(alice, QStringLiteral("alice/one.png"));
        upload(bob, QStringLiteral("bob/theirs.png"));
        // Posts refer to pictures by full public address, while the storage checks below use
        // bucket and path.
        const QString base =
            backend.url().toString() + QStringLiteral("/storage/v1/object/public/board_images/");
        // The content is a list of insert operations: a picture is an object with an "image"
        // address, text a plain string. It mixes alice's picture, bob's picture and text, so the
        // delete has to pick out the right one.
        const QJsonArray content{
            QJsonObject{{QStringLiteral("insert"),
                         QJsonObject{{QStringLiteral("image"), QString(base + u"alice/one.png")}}}},
            // Someone else's image named in the post is not the post's to delete.
            QJsonObject{{QStringLiteral("insert"),
                         QJsonObject{{QStringLiteral("image"), QString(base + u"bob/theirs.png")}}}},
            QJsonObject{{QStringLiteral("insert"), QStringLiteral("text\n")}}};
        const QString post = insertPost(alice, QStringLiteral("gone"), content);
        hl::test::waitFor(bob.providers().notifier(hl::boardProvider)->toggleLike(post));
        addComment(bob, post, QStringLiteral("nice"));

        // Someone else's attempt removes nothing, images included.
        QVERIFY_THROWS_EXCEPTION(
            std::exception,
            hl::test::waitFor(bob.providers().notifier(hl::boardProvider)->deleteBoard(post, bob.id())));
        // Both files must still be there, so a refused delete may not remove pictures before it
        // finds that the post has to stay.
        QCOMPARE(backend.storedObjects(), (QStringList{QStringLiteral("board_images/alice/one.png"),
                                                       QStringLiteral("board_images/bob/theirs.png")}));

        hl::test::waitFor(alice.providers().notifier(hl::boardProvider)->deleteBoard(post, alice.id()));
        // Counting whole tables is enough here, because this test creates just one post, one like
        // and one comment.
        QCOMPARE(backend.sqlValue(QStringLiteral("select count(*) from public.boards")), QStringLiteral("0"));
        QCOMPARE(backend.sqlValue(QStringLiteral("select count(*) from public.like_boards")),
                 QStringLiteral("0"));
        QCOMPARE(backend.sqlValue(QStringLiteral("select count(*) from public.comments")),
                 QStringLiteral("0"));
        // Names in this table leave out the bucket, hence "bob/theirs.png" here and the
        // "board_images/" prefix in the list of stored objects.
        QCOMPARE(backend.sqlValue(QStringLiteral("select string_agg(name, ',') from storage.objects")),
                 QStringLiteral("bob/theirs.png"));
        // The image's bytes went with its row.
        QCOMPARE(backend.storedObjects(), QStringList{QStringLiteral("board_images/bob/theirs.png")});
    }

    void picturesAreStoredUnderAsciiNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("extension"); // of the stored name; empty for none

        // An ASCII extension is kept but put in lower case: ".PNG" becomes ".png".
        QTest::newRow("Korean name") << QStringLiteral("바다 사진.PNG") << QStringLiteral(".png");
        // An extension that is not ASCII is dropped altogether, not replaced.
        QTest::newRow("Korean after the dot") << QStringLiteral("사진.사진") << QString();
        QTest::newRow("no extension") << QStringLiteral("picture") << QString();
    }

    // A hosted project's storage takes ASCII names only, whatever the picked file is called.
    void picturesAreStoredUnderAsciiNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, extension);
        BoardUser alice(QStringLiteral("alice"));
        // The upload takes a path, so the picture has to be a real file; the directory is removed
        // when the test function ends.
        QTemporaryDir dir;
        QFile picture(dir.filePath(fileName));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write("png bytes");
        // Closing writes out buffered bytes before the upload opens the file by its path.
        picture.close();

        const QString address =
            hl::test::waitFor(alice.providers().read(hl::boardImageRepo)->upload(picture.fileName()));
        // This local hides the helper function of the same name for the rest of the test.
        const QStringList stored = LocalBackend::instance().storedObjects();
        QCOMPARE(stored.size(), 1);
        // Drops the part up to the first slash, the bucket: "board_images/alice/one.png" would
        // give "alice/one.png".
        const QString name = stored.first().section(u'/', 1);
        // The returned address must lead to the object that was really stored, so it has to end in
        // the same name.
        QVERIFY2(address.endsWith(name), qPrintable(address));
        // The id takes 36 characters. Without an extension nothing follows, and the empty result
        // compares equal to the null QString in the data rows.
        QCOMPARE(name.mid(36), extension); // after the random id
        for (const QChar c : name)
            QVERIFY2(c.unicode() < 128, qPrintable(name));
    }
};

HL_REGISTER_TEST(BoardWritesTest);
#include "tst_board_writes.moc"
