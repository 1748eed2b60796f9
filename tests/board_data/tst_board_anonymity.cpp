/*
 * Checks against a local backend that anonymous posts and comments do not reveal their author to
 * another user. Signed-in users write rows and then read them back through plain REST requests,
 * the app's repositories, live lists, the change feed and reply notices. What others receive is
 * searched for the author's id, and mostly the name too, while the author's own client must still
 * recognise its rows. Positive checks stand beside the searches, because an empty or failed answer
 * would contain no name either.
 */
#include "support/board/board_user.h"
#include "support/board/board_writes.h"

#include "backend/realtime/realtime_channel.h"
#include "backend/realtime/realtime_stream.h"
#include "backend/realtime/stream_builder.h"
#include "features/board/models/board_model.h"
#include "features/board/models/comment_model.h"
#include "features/board/repo/board_repository.h"
#include "features/board/repo/comment_repository.h"
#include "features/board/view_models/board_view_model.h"
#include "features/board/view_models/comment_view_model.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>

using hl::BoardModel;
using hl::CommentModel;
using hl::test::BoardUser;
using hl::test::commentAs;
using hl::test::draftPost;
using hl::test::LocalBackend;
using hl::test::postAs;

namespace {

// An upper limit only: the `QTRY` macros poll and go on as soon as the condition holds.
constexpr int liveTimeoutMs = 20000;

// Requests with the reader's own token, so the backend answers as it would for that user. Status
// and body are joined, as in `200 [...]`, which lets a caller test the start for the status and
// search the rest, error bodies included.
QByteArray getAs(const BoardUser &reader, const QString &pathAndQuery)
{
    const hl::test::HttpReply reply =
        LocalBackend::instance().request("GET", pathAndQuery, {}, reader.token());
    return QByteArray::number(reply.status) + ' ' + reply.body;
}

} // namespace

// An anonymous post or comment never tells anyone but its author who wrote it, whichever way it is
// read; the author's own client still knows it is theirs.
class BoardAnonymityTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this before each data row too, so every case starts from a reset backend, and
    // totals such as the single notice counted further down depend on nothing earlier.
    void init() { LocalBackend::instance().reset(); }

    // The ids exist only once the test body has created the users and the post, so the paths hold
    // `%POST%` and `%ALICE%` as markers to be filled in there.
    void restReadsNeverNameTheAnonymousAuthor_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("list") << QStringLiteral("/rest/v1/board_posts?select=*") << 200;
        QTest::newRow("by id") << QStringLiteral("/rest/v1/board_posts?select=*&id=eq.%POST%") << 200;
        QTest::newRow("filtered by author")
            << QStringLiteral("/rest/v1/board_posts?select=id&creator_id=eq.%ALICE%") << 200;
        // The list offers no relationship to the profiles at all.
        QTest::newRow("embedded users")
            << QStringLiteral("/rest/v1/board_posts?select=*,users(id,user_name)") << 400;
        QTest::newRow("table itself") << QStringLiteral("/rest/v1/boards?select=*") << 200;
        QTest::newRow("table by author")
            << QStringLiteral("/rest/v1/boards?select=id&creator_id=eq.%ALICE%") << 200;
        // Unlike the list above, the table does accept the embedded profile, so here the absence
        // of the name rests on what the answer holds and not on a refusal.
        QTest::newRow("table with users")
            << QStringLiteral("/rest/v1/boards?select=*,users(id,user_name)") << 200;
        QTest::newRow("comments") << QStringLiteral("/rest/v1/board_comments?select=*") << 200;
        QTest::newRow("comments by author")
            << QStringLiteral("/rest/v1/board_comments?select=id&creator_id=eq.%ALICE%") << 200;
        QTest::newRow("comments table") << QStringLiteral("/rest/v1/comments?select=*") << 200;
    }

    void restReadsNeverNameTheAnonymousAuthor()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        const QString post = postAs(alice, QStringLiteral("secret"), true);
        commentAs(alice, post, QStringLiteral("me again"), true);
        // Paths without a marker pass through unchanged.
        path.replace(QStringLiteral("%POST%"), post).replace(QStringLiteral("%ALICE%"), alice.id());

        const QByteArray seenByBob = getAs(bob, path);
        // The status is checked before the searches, because an unexpected error would hold no
        // name and pass them. The space after the number makes the whole status match.
        QVERIFY2(seenByBob.startsWith(QByteArray(QByteArray::number(status) + ' ')), seenByBob.constData());
        QVERIFY2(!seenByBob.contains(alice.id().toUtf8()), seenByBob.constData());
        QVERIFY2(!seenByBob.contains("alice"), seenByBob.constData());

        // Counted by author, the post is not there either.
        const hl::test::HttpReply counted = LocalBackend::instance().request(
            "GET", QStringLiteral("/rest/v1/board_posts?select=id&creator_id=eq.") + alice.id(), {},
            bob.token(), {{"Prefer", "count=exact"}});
        QCOMPARE(counted.header("Content-Range"), QByteArray("*/0"));
    }

    void authorsSeeTheirOwnAnonymousRows()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        const QString post = postAs(alice, QStringLiteral("secret"), true);

        const std::optional<BoardModel> own =
            hl::test::waitFor(alice.providers().read(hl::boardRepo)->getBoardById(post));
        QVERIFY(own.has_value());
        // The author's own client gets the id back, which is what lets it mark the post as its
        // own.
        QCOMPARE(own->creatorId, std::optional<QString>(alice.id()));
        QVERIFY(own->isMine);
        // The label stays `ghost` even when the author's real name is passed in, so the author
        // sees the post as others do.
        QCOMPARE(own->authorLabel(QStringLiteral("alice")), QStringLiteral("ghost"));

        const std::optional<BoardModel> others =
            hl::test::waitFor(bob.providers().read(hl::boardRepo)->getBoardById(post));
        QVERIFY(others.has_value());
        QCOMPARE(others->creatorId, std::nullopt);
        QVERIFY(!others->isMine);
        // The title shows that bob received the post itself and that only its author was held
        // back.
        QCOMPARE(others->title, QStringLiteral("secret"));
    }

    void liveListsCarryNoAnonymousAuthor()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        hl::ProviderContainer &providers = bob.providers();
        const hl::Subscription posts = providers.watch(hl::boardStreamProvider, [] {});
        // The list must finish loading before alice writes; otherwise her posts could come with
        // the first load and the live path would go untested.
        QTRY_VERIFY_WITH_TIMEOUT(providers.read(hl::boardStreamProvider).hasValue(), liveTimeoutMs);
        // The table itself, followed live: bob may only ever see his own rows there.
        const std::unique_ptr<hl::backend::RealtimeStream> rawTable =
            bob.client().from(QStringLiteral("boards")).stream({QStringLiteral("id")}).listen();
        // Emissions are appended, not replaced, so an id that showed up only briefly is still
        // found at the end.
        QByteArray rawSeen;
        bool rawLoaded = false;
        connect(rawTable.get(), &hl::backend::RealtimeStream::rowsChanged, this, [&](const QJsonArray &rows) {
            rawLoaded = true;
            rawSeen += QJsonDocument(rows).toJson(QJsonDocument::Compact);
        });
        QTRY_VERIFY_WITH_TIMEOUT(rawLoaded, liveTimeoutMs);

        const QString open = postAs(alice, QStringLiteral("signed"), false);
        const QString hidden = postAs(alice, QStringLiteral("secret"), true);
        // Maps each title to its author, or to `<hidden>` when there is none, which tells a post
        // without an author from a post that has not arrived. While the list has no value the map
        // is empty, so the polling comparison simply tries again. Titles are the keys, so the
        // posts need distinct ones.
        const auto authors = [&] {
            QMap<QString, QString> out;
            const auto state = providers.read(hl::boardStreamProvider);
            if (state.hasValue()) {
                for (const BoardModel &post : state.value())
                    out.insert(post.title, post.creatorId.value_or(QStringLiteral("<hidden>")));
            }
            return out;
        };
        // The signed post must show alice's id, which proves that the list does carry authors and
        // leaves out only the anonymous one.
        const QMap<QString, QString> expected{{QStringLiteral("signed"), alice.id()},
                                              {QStringLiteral("secret"), QStringLiteral("<hidden>")}};
        QTRY_COMPARE_WITH_TIMEOUT(authors(), expected, liveTimeoutMs);

        // An edit travels live too, still without its author.
        BoardModel edited = draftPost(alice, QStringLiteral("secret, edited"), true);
        // The draft is a new model, so it takes the id of the stored post for the update to reach
        // that post.
        edited.id = hidden;
        hl::test::waitFor(alice.providers().read(hl::boardRepo)->updateBoard(edited));
        // The old title must be gone: the edit replaces the entry and the map still holds two
        // posts.
        const QMap<QString, QString> afterEdit{
            {QStringLiteral("signed"), alice.id()},
            {QStringLiteral("secret, edited"), QStringLiteral("<hidden>")}};
        QTRY_COMPARE_WITH_TIMEOUT(authors(), afterEdit, liveTimeoutMs);
        // Alice's id must be missing from the raw stream altogether, even for her signed post,
        // because bob gets only his own rows of that table.
        Q_UNUSED(open)
        QVERIFY2(!rawSeen.contains(alice.id().toUtf8()), rawSeen.constData());

        // Comments likewise.
        commentAs(alice, hidden, QStringLiteral("whisper"), true);
        // This comment is written before the watch begins, so it can arrive with the first load,
        // unlike the posts above.
        const hl::Subscription comments = providers.watch(hl::commentStreamProvider(hidden), [] {});
        // `hasValue` is tested first so that `value` is read only once there is one, and the size
        // of one makes `first` valid below.
        QTRY_VERIFY_WITH_TIMEOUT(providers.read(hl::commentStreamProvider(hidden)).hasValue() &&
                                     providers.read(hl::commentStreamProvider(hidden)).value().size() == 1,
                                 liveTimeoutMs);
        const CommentModel whisper = providers.read(hl::commentStreamProvider(hidden)).value().first();
        QCOMPARE(whisper.creatorId, std::nullopt);
        QVERIFY(!whisper.isMine);
        QCOMPARE(whisper.authorLabel(QString()), QStringLiteral("ghost"));
    }

    // The published table that tells live lists which post changed holds the post and the time alone:
    // neither its rows nor its events name anyone, however the post and its comments are written.
    void changeFeedCarriesNoAuthor()
    {
        auto &backend = LocalBackend::instance();
        // Any column added to the table changes this string and fails the test. Ordering by
        // position keeps the joined names in a fixed sequence.
        QCOMPARE(backend.sqlValue(
                     QStringLiteral("select string_agg(column_name, ',' order by ordinal_position) from "
                                    "information_schema.columns "
                                    "where table_schema = 'public' and table_name = 'board_changes'")),
                 QStringLiteral("post_id,changed_at"));

        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        QByteArray heard;
        int deletes = 0;
        bool joined = false;
        hl::backend::RealtimeChannel *channel = bob.client().channel(QStringLiteral("feed"));
        // The handler is attached before `subscribe`, so no event can arrive while nobody listens.
        // It gathers the new record, the old record and the column descriptions, since a name
        // could travel in any of them.
        channel->onPostgresChanges(
            hl::backend::PostgresChangeEvent::All, QStringLiteral("public"), QStringLiteral("board_changes"),
            std::nullopt, [&](const hl::backend::PostgresChangePayload &change) {
                heard += QJsonDocument(change.newRecord).toJson(QJsonDocument::Compact);
                heard += QJsonDocument(change.oldRecord).toJson(QJsonDocument::Compact);
                heard += QJsonDocument(change.columns).toJson(QJsonDocument::Compact);
                if (change.eventType == hl::backend::PostgresChangeEvent::Delete)
                    ++deletes;
            });
        // Once set, `joined` stays set, even if a later status differs.
        channel->subscribe([&joined](hl::backend::RealtimeSubscribeStatus status, const QString &) {
            joined = joined || status == hl::backend::RealtimeSubscribeStatus::Subscribed;
        });
        // Writing starts only after the join; changes made earlier might not be sent to this
        // channel.
        QTRY_VERIFY_WITH_TIMEOUT(joined, liveTimeoutMs);

        const QString post = postAs(alice, QStringLiteral("secret"), true);
        const QString comment = commentAs(alice, post, QStringLiteral("whisper"), true);
        hl::test::waitFor(alice.providers().read(hl::boardRepo)->toggleLike(post));
        // Read while the post still exists, because the deletion below is expected to remove its
        // row from the feed table.
        const QByteArray rows = getAs(bob, QStringLiteral("/rest/v1/board_changes?select=*"));
        QVERIFY2(rows.startsWith("200 ") && rows.contains(post.toUtf8()), rows.constData());
        // The comment goes while its post is still there, so its deletion is a write of its own
        // and not a side effect of the post's.
        hl::test::waitFor(alice.providers().notifier(hl::commentProvider(post))->deleteComment(comment));
        hl::test::waitFor(alice.providers().notifier(hl::boardProvider)->deleteBoard(post, alice.id()));
        // Events arrive some time after the calls return, so the deletion is awaited before
        // `heard` is judged.
        QTRY_COMPARE_WITH_TIMEOUT(deletes, 1, liveTimeoutMs);

        // The feed must have named the post; an empty buffer would pass every search below.
        QVERIFY2(heard.contains(post.toUtf8()), heard.constData());
        // The list covers the author's id and name, the label, both texts and the comment's id, so
        // the feed may not even tell which comment caused a change.
        for (const QByteArray &hidden : {alice.id().toUtf8(), QByteArray("alice"), QByteArray("ghost"),
                                         QByteArray("secret"), QByteArray("whisper"), comment.toUtf8()}) {
            QVERIFY2(!heard.contains(hidden), heard.constData());
            QVERIFY2(!rows.contains(hidden), rows.constData());
        }
    }

    void replyNoticeNeverTiesAnAnonymousCommentToItsAuthor()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        const QString post = postAs(bob, QStringLiteral("question"), false);
        const QString hidden = commentAs(alice, post, QStringLiteral("anonymous answer"), true);
        const QString reply = commentAs(bob, post, QStringLiteral("@ghost thanks"), false, hidden);
        Q_UNUSED(reply)

        // Bob does not know whom to tell; the backend addresses the notice itself.
        auto &backend = LocalBackend::instance();
        // `to_user_id` holds bob's own id on purpose. If the backend stored the notice as sent,
        // the query below would return bob; it must return alice, whom the backend can find
        // through `comment_id`.
        const QJsonObject notice{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                 {QStringLiteral("comment_id"), hidden},
                                 {QStringLiteral("from_user_id"), bob.id()},
                                 {QStringLiteral("to_user_id"), bob.id()},
                                 {QStringLiteral("board_id"), post},
                                 {QStringLiteral("content"), QStringLiteral("x")}};
        const hl::test::HttpReply sent = backend.request("POST", QStringLiteral("/rest/v1/mentions"),
                                                         QJsonDocument(notice).toJson(), bob.token());
        QVERIFY2(sent.status == 201, sent.body.constData());
        QCOMPARE(backend.sqlValue(QStringLiteral("select to_user_id::text from public.mentions")),
                 alice.id());
        // Bob cannot read back whom it reached; alice reads it.
        const QByteArray bobsView = getAs(bob, QStringLiteral("/rest/v1/mentions?select=*"));
        QVERIFY2(!bobsView.contains(alice.id().toUtf8()), bobsView.constData());
        // The receiver does learn the sender, since bob's reply was signed.
        QVERIFY2(getAs(alice, QStringLiteral("/rest/v1/mentions?select=*")).contains(bob.id().toUtf8()), "");

        // A notice sent anonymously would name its sender to the receiver: refused.
        QJsonObject anonymous = notice;
        // A fresh id is needed, or the request could fail as a duplicate of the first notice and
        // prove nothing about anonymity.
        anonymous.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        anonymous.insert(QStringLiteral("is_anonymous"), true);
        const hl::test::HttpReply refused = backend.request("POST", QStringLiteral("/rest/v1/mentions"),
                                                            QJsonDocument(anonymous).toJson(), bob.token());
        QVERIFY2(refused.status >= 400, refused.body.constData());
        // The refusal must leave no trace: the first notice is still the only one.
        QCOMPARE(backend.sqlValue(QStringLiteral("select count(*) from public.mentions")),
                 QStringLiteral("1"));
    }

    void replyNoticeStaysHiddenOnceItsCommentIsGone_data()
    {
        QTest::addColumn<bool>("postDeleted"); // else the anonymous comment alone
        QTest::newRow("the post deleted by its author") << true;
        QTest::newRow("the comment deleted by its author") << false;
    }

    // Whom a notice reached stays hidden from its sender after the replied-to anonymous comment is
    // gone, with its post or by itself: nothing the sender can read ties the two together then either.
    void replyNoticeStaysHiddenOnceItsCommentIsGone()
    {
        // The roles differ from the test above: bob writes the anonymous comment, and carol, who
        // owns the post, sends the notice.
        QFETCH(bool, postDeleted);
        BoardUser carol(QStringLiteral("carol"));
        BoardUser bob(QStringLiteral("bob"));
        const QString post = postAs(carol, QStringLiteral("question"), false);
        const QString hidden = commentAs(bob, post, QStringLiteral("anonymous answer"), true);
        commentAs(carol, post, QStringLiteral("@ghost thanks"), false, hidden);
        auto &backend = LocalBackend::instance();
        const QJsonObject notice{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                 {QStringLiteral("comment_id"), hidden},
                                 {QStringLiteral("from_user_id"), carol.id()},
                                 {QStringLiteral("to_user_id"), carol.id()},
                                 {QStringLiteral("board_id"), post},
                                 {QStringLiteral("content"), QStringLiteral("x")}};
        const hl::test::HttpReply sent = backend.request("POST", QStringLiteral("/rest/v1/mentions"),
                                                         QJsonDocument(notice).toJson(), carol.token());
        QVERIFY2(sent.status == 201, sent.body.constData());
        // The notice must have reached bob to begin with, or there would be nothing for the later
        // reads to hide.
        QCOMPARE(backend.sqlValue(QStringLiteral("select to_user_id::text from public.mentions")), bob.id());

        // Each deletion is made by the owner of what is deleted: carol removes her post, bob his
        // comment.
        if (postDeleted)
            hl::test::waitFor(carol.providers().notifier(hl::boardProvider)->deleteBoard(post, carol.id()));
        else
            hl::test::waitFor(bob.providers().notifier(hl::commentProvider(post))->deleteComment(hidden));
        // In both cases the comment must really be gone before the reads start. When the post is
        // deleted, this also shows that its comments go with it.
        QCOMPARE(
            backend.sqlValue(QStringLiteral("select count(*) from public.comments where id = $1"), {hidden}),
            QStringLiteral("0"));

        // The receiver is asked for in three ways: as a named column, among all columns, and as a
        // filter on bob's id.
        const QStringList paths{QStringLiteral("/rest/v1/mentions?select=to_user_id"),
                                QStringLiteral("/rest/v1/mentions?select=*"),
                                QStringLiteral("/rest/v1/mentions?select=id&to_user_id=eq.") + bob.id()};
        for (const QString &path : paths) {
            const QByteArray seenByCarol = getAs(carol, path);
            QVERIFY2(seenByCarol.startsWith("200 "), seenByCarol.constData());
            QVERIFY2(!seenByCarol.contains(bob.id().toUtf8()), seenByCarol.constData());
            QVERIFY2(!seenByCarol.contains("bob"), seenByCarol.constData());
        }
        // Its receiver still has it.
        QVERIFY2(
            getAs(bob, QStringLiteral("/rest/v1/mentions?select=from_user_id")).contains(carol.id().toUtf8()),
            "the receiver lost the notice");
    }
};

HL_REGISTER_TEST(BoardAnonymityTest);
#include "tst_board_anonymity.moc"
