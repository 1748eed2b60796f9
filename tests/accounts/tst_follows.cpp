/*
 * Follows and unfollows users through the view model and the repository, and checks that the
 * watched providers, the console and the stored edges agree. The helpers turn provider states into
 * plain values that can be compared, and count edges in the table itself. Failures are brought
 * about in two ways, by signing out and by refusing a database privilege. In both cases the error
 * has to reach the caller and the edges have to stay as they were.
 */
#include "backend/auth/auth_client.h"
#include "base/error/app_exception.h"
#include "features/accounts/view_models/user_view_model.h"
#include "signed_in_account.h"
#include "support/async_wait.h"
#include "support/backend/backend_failure.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/console_capture.h"
#include "support/logged_warnings.h"
#include "support/test_registry.h"

#include <QTest>

#include <optional>

using hl::UserProfileModel;
using hl::test::LocalBackend;

namespace {

// The ids of the followed profiles the stream shows now; "loading" before its first list.
QStringList followedIds(hl::ProviderContainer &providers, const QString &userId)
{
    const hl::AsyncValue<QList<UserProfileModel>> state =
        providers.read(hl::followUserStreamProvider(userId));
    // A value of its own for loading keeps it apart from an empty list, so a comparison with an
    // empty list holds only once a list has come.
    if (!state.hasValue())
        return {QStringLiteral("loading")};
    QStringList ids;
    for (const UserProfileModel &profile : state.value())
        ids << profile.id;
    return ids;
}

// Looks at the error before the value, because an AsyncValue can hold both at once, as the refused
// toggle below shows; asked the other way round, a failure could pass for an old answer.
QString followingState(hl::ProviderContainer &providers, const QString &targetId)
{
    const hl::AsyncValue<bool> state = providers.read(hl::isFollowingProvider(targetId));
    if (state.hasError())
        return QStringLiteral("error");
    if (!state.hasValue())
        return QStringLiteral("loading");
    return state.value() ? QStringLiteral("following") : QStringLiteral("not following");
}

// Asks the table directly and not through a user's client, so the count can still be taken after
// that user has signed out.
qsizetype storedEdges(const QString &followerId)
{
    return LocalBackend::instance()
        .sqlValue(QStringLiteral("select count(*) from public.user_follows where follower_id = $1"),
                  {followerId})
        .toLongLong();
}

} // namespace

class FollowsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    void followStreamShowsEveryToggle()
    {
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        SignedInAccount bob(QStringLiteral("bob@example.com"));
        SignedInAccount carol(QStringLiteral("carol@example.com"));
        alice.createProfile(QStringLiteral("alice"));
        bob.createProfile(QStringLiteral("bob"));
        carol.createProfile(QStringLiteral("carol"));
        hl::ProviderContainer &providers = alice.providers();
        // Both watches are held to the end of the test. Their callbacks do nothing, as the states
        // are read where they are compared.
        const hl::Subscription follows = providers.watch(hl::followUserStreamProvider(alice.userId()), [] {});
        const hl::Subscription followingBob = providers.watch(hl::isFollowingProvider(bob.userId()), [] {});
        // QTRY_COMPARE keeps the event loop running and tries again until the first list is in;
        // until then the helper gives "loading", which is not equal to the empty list.
        QTRY_COMPARE(followedIds(providers, alice.userId()), QStringList());
        QCOMPARE(followingState(providers, bob.userId()), QStringLiteral("not following"));

        hl::UserViewModel &profile = *providers.notifier(hl::usersProvider(alice.userId()));
        hl::test::waitFor(profile.toggleFollowUser(bob.userId()));
        hl::test::waitFor(profile.toggleFollowUser(carol.userId()));
        // The comparison minds the order: bob was followed first and has to come first.
        QTRY_COMPARE(followedIds(providers, alice.userId()), QStringList({bob.userId(), carol.userId()}));
        QCOMPARE(followingState(providers, bob.userId()), QStringLiteral("following"));
        QVERIFY(hl::test::waitFor(alice.repository().isFollowing(bob.userId())));

        // The same call as for following: with the edge in place, the toggle takes it away.
        hl::test::waitFor(profile.toggleFollowUser(bob.userId()));
        QTRY_COMPARE(followedIds(providers, alice.userId()), QStringList{carol.userId()});
        QCOMPARE(followingState(providers, bob.userId()), QStringLiteral("not following"));
        // Two edges were made and one was taken away, so one is left, the one to carol.
        QCOMPARE(storedEdges(alice.userId()), 1);
        // The followed profiles are other users' rows: no secrets.
        QCOMPARE(providers.read(hl::followUserStreamProvider(alice.userId())).value().first().openaiApiKey,
                 std::nullopt);
    }

    void followOperationsPassTheirFailuresOn()
    {
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        SignedInAccount bob(QStringLiteral("bob@example.com"));
        alice.createProfile(QStringLiteral("alice"));
        bob.createProfile(QStringLiteral("bob"));
        // Made while alice is still signed in. Without this edge, the refused unfollow below would
        // have nothing it could wrongly remove.
        hl::test::waitFor(alice.repository().followUser(bob.userId()));
        hl::test::ConsoleCapture console;
        const hl::test::LoggedWarnings warnings;

        hl::test::waitFor(alice.client().auth().signOut());
        QVERIFY_THROWS_EXCEPTION(hl::AppException,
                                 hl::test::waitFor(alice.repository().isFollowing(bob.userId())));
        QVERIFY_THROWS_EXCEPTION(hl::AppException,
                                 hl::test::waitFor(alice.repository().followUser(bob.userId())));
        QVERIFY_THROWS_EXCEPTION(hl::AppException,
                                 hl::test::waitFor(alice.repository().unFollowUser(bob.userId())));

        // Ending the capture first, so that a failed comparison below is seen.
        const QStringList lines = console.text().split(u'\n');
        // Each on the console, and at warning level, so that a log tells them from ordinary work.
        for (const QString &failure :
             {QStringLiteral("팔로우 상태 확인에 실패했습니다: "), QStringLiteral("Follow 실패 : "),
              QStringLiteral("팔로우 취소에 실패했습니다 : ")}) {
            QCOMPARE(lines.filter(failure).size(), 1);
            // The warning has the category name in front of the same text, so the filter matches
            // both together.
            QCOMPARE(warnings.lines().filter(QStringLiteral("hl.accounts ") + failure).size(), 1);
        }
        // Still the edge from the start: the refused follow added none and the refused unfollow
        // removed none.
        QCOMPARE(storedEdges(alice.userId()), 1);
    }

    // A refused follow must not look done: the toggle fails, its profile keeps what it showed and
    // carries the error, and nothing is reloaded as if the follow had happened.
    void refusedToggleIsAFailure_data()
    {
        // The columns are whether alice already follows bob, the privilege taken away, and the
        // start of the console line expected for that direction.
        QTest::addColumn<bool>("following");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("line");
        QTest::addRow("follow") << false << QStringLiteral("insert") << QStringLiteral("Follow 실패 : ");
        QTest::addRow("unfollow") << true << QStringLiteral("delete")
                                  << QStringLiteral("팔로우 취소에 실패했습니다 : ");
    }

    void refusedToggleIsAFailure()
    {
        QFETCH(bool, following);
        QFETCH(QString, refused);
        QFETCH(QString, line);
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        SignedInAccount bob(QStringLiteral("bob@example.com"));
        alice.createProfile(QStringLiteral("alice"));
        bob.createProfile(QStringLiteral("bob"));
        // Goes through the repository and comes before the profile is read, so that the toggle has
        // an edge to remove and needs the delete privilege.
        if (following)
            hl::test::waitFor(alice.repository().followUser(bob.userId()));
        hl::ProviderContainer &providers = alice.providers();
        // Waits for the loaded profile before the watch starts: it is what the state is compared
        // with later, and its loading must not count as a change.
        const UserProfileModel shown = hl::test::waitFor(providers.future(hl::usersProvider(alice.userId())));
        hl::UserViewModel &profile = *providers.notifier(hl::usersProvider(alice.userId()));
        int changes = 0;
        const hl::Subscription watch =
            providers.watch(hl::usersProvider(alice.userId()), [&changes] { ++changes; });
        hl::test::ConsoleCapture console;

        // Kept in an optional so that the refusal can end right after the toggle, before the
        // checks, and not at the end of the test.
        std::optional<hl::test::RefusedPrivilege> refusal;
        refusal.emplace(refused, QStringLiteral("public.user_follows"));
        const auto failure = hl::test::failureOf(profile.toggleFollowUser(bob.userId()));
        refusal.reset();

        QVERIFY(failure);
        // PostgreSQL's code for insufficient privilege: the toggle failed because of the refusal
        // set up above and not for some other reason.
        QCOMPARE(failure->code(), QStringLiteral("42501"));
        QCOMPARE(console.lines().filter(line).size(), 1);
        // The count from before the toggle: a refused insert leaves 0 edges, a refused delete
        // leaves 1.
        QCOMPARE(storedEdges(alice.userId()), following ? 1 : 0);
        QVERIFY(profile.state().hasError());
        QVERIFY(!profile.state().isLoading());
        // The error comes on top of the old value and does not replace it, so hasError() and
        // value() both hold here.
        QCOMPARE(profile.state().value(), shown);
        // Only the error: no reload started.
        QCOMPARE(changes, 1);
    }

    void isFollowingFailsWhileNobodyIsSignedIn()
    {
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        hl::test::waitFor(alice.client().auth().signOut());
        // Any user id will do as the target, so alice's own saves a second account; what is
        // missing is the session.
        const hl::Subscription watch =
            alice.providers().watch(hl::isFollowingProvider(alice.userId()), [] {});
        QTRY_COMPARE(followingState(alice.providers(), alice.userId()), QStringLiteral("error"));
    }
};

HL_REGISTER_TEST(FollowsTest);
#include "tst_follows.moc"
