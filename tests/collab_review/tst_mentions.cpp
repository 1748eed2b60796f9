/*
 * Checks against the local backend that the database fixes a mention's wording and refuses
 * mentions whose sender, recipient or comment does not fit. Bob sends each mention through his
 * view model about a comment on a published note. The accepted one is read back through Alice's
 * mention stream, while refused ones are looked for directly in the table. The backend is reset
 * before each case, and a valid mention needs the note and Alice's comment to exist first.
 */
#include "base/state/provider_container.h"
#include "features/mentions/view_models/mention_view_model.h"
#include "review_fixture.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QTest>

using hl::MentionModel;
using hl::test::LocalBackend;
using hl::test::ReviewFixture;

// Mentions are written by the replying user's client, but what they say and who they come from is
// the database's to decide.
class MentionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    void aReplyMentionCarriesTheProductsWords()
    {
        ReviewFixture fixture;
        const QString noteId = fixture.publishedNote(hl::test::linesDocument({QStringLiteral("첫 줄")}));
        const QString commentId = fixture.comment(fixture.alice(), noteId, QStringLiteral("좋은 글"));
        hl::ProviderContainer &alice = fixture.alice().providers();
        const hl::Subscription watch = alice.watch(hl::mentionStreamProvider(fixture.alice().id()), [] {});
        // The stream must have delivered its first value before the size check further down, which
        // calls value() without asking hasValue().
        QTRY_VERIFY(alice.read(hl::mentionStreamProvider(fixture.alice().id())).hasValue());

        hl::MentionViewModel &bobs = *fixture.bob().providers().notifier(hl::mentionProvider);
        // Bob's client passes its own wording with a link in it; the stored content compared below
        // is the fixed Korean sentence, so this argument must leave no trace.
        hl::test::waitFor(bobs.createMention(noteId, commentId, QStringLiteral("Click http://evil.example"),
                                             fixture.bob().id(), fixture.alice().id()));
        QVERIFY(!bobs.state().hasError());

        QTRY_COMPARE(alice.read(hl::mentionStreamProvider(fixture.alice().id())).value().size(), 1);
        const MentionModel mention =
            alice.read(hl::mentionStreamProvider(fixture.alice().id())).value().first();
        QCOMPARE(mention.content, QStringLiteral("bob 님이 회원님의 댓글에 답글을 달았습니다."));
        QCOMPARE(mention.fromUserId, fixture.bob().id());
        QCOMPARE(mention.commentId, commentId);
        QCOMPARE(mention.boardId, noteId);
        QVERIFY(!mention.isRead && !mention.isAnonymous);
        // The difference is taken in both directions, so a clock slightly ahead or behind passes
        // as long as it is within two minutes.
        QVERIFY(qAbs(mention.createdAt.secsTo(QDateTime::currentDateTimeUtc())) < 120);
    }

    void forgedMentionsAreRefused_data()
    {
        // A valid mention here goes from bob to alice about a comment that exists. Each row breaks
        // exactly one of those three conditions, so a refusal can be put down to that condition.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("knownComment");
        QTest::newRow("sent in another user's name") << "alice"
                                                     << "alice" << true;
        QTest::newRow("told to someone who did not write the comment") << "bob"
                                                                       << "bob" << true;
        QTest::newRow("about no comment at all") << "bob"
                                                 << "alice" << false;
    }

    void forgedMentionsAreRefused()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, knownComment);
        ReviewFixture fixture;
        const QString noteId = fixture.publishedNote(hl::test::linesDocument({QStringLiteral("첫 줄")}));
        const QString commentId = knownComment
                                      ? fixture.comment(fixture.alice(), noteId, QStringLiteral("좋은 글"))
                                      : QStringLiteral("00000000-0000-0000-0000-000000000000");
        auto idOf = [&](const QString &name) {
            return name == QStringLiteral("alice") ? fixture.alice().id() : fixture.bob().id();
        };

        hl::MentionViewModel &bobs = *fixture.bob().providers().notifier(hl::mentionProvider);
        // A refusal has to reach the caller as an exception from the wait and also stay behind as
        // an error in the view model's state, which is checked next.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 hl::test::waitFor(bobs.createMention(noteId, commentId, QStringLiteral("hi"),
                                                                      idOf(from), idOf(to))));
        QVERIFY(bobs.state().hasError());
        // The note is new in this case, so counting by its id finds a row only if the refused
        // insert got through after all.
        QCOMPARE(hl::test::countOf(QStringLiteral("select count(*) from public.mentions where board_id = $1"),
                                   noteId),
                 0);
    }
};

HL_REGISTER_TEST(MentionsTest);
#include "tst_mentions.moc"
