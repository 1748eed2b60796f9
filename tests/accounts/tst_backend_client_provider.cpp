/*
 * Checks that repositories act as the user of the container they are read from. Two signed-in
 * accounts live side by side in one process, and a follow made through one container is looked up
 * both in the database and through the two repositories. A container that was given no client has
 * to throw on the first read.
 */
#include "backend/backend_client_provider.h"
#include "base/error/app_exception.h"
#include "features/accounts/repo/authentication_repository.h"
#include "features/accounts/repo/user_repository.h"
#include "signed_in_account.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QTest>

using hl::test::LocalBackend;

class BackendClientProviderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    // Two users' containers side by side: each one's repositories speak with that container's client.
    void repositoriesUseTheirContainersClient()
    {
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        SignedInAccount bob(QStringLiteral("bob@example.com"));
        alice.createProfile(QStringLiteral("alice"));
        bob.createProfile(QStringLiteral("bob"));

        QCOMPARE(alice.providers().read(hl::autRepo)->user()->id(), alice.userId());
        QCOMPARE(bob.providers().read(hl::autRepo)->user()->id(), bob.userId());

        hl::test::waitFor(alice.providers().read(hl::userRepo)->followUser(bob.userId()));
        // followUser is not told who follows, so the stored follower_id shows whose session the
        // request carried.
        QCOMPARE(LocalBackend::instance().sqlValue(
                     QStringLiteral("select follower_id from public.user_follows where following_id = $1"),
                     {bob.userId()}),
                 alice.userId());
        QVERIFY(hl::test::waitFor(alice.providers().read(hl::userRepo)->isFollowing(bob.userId())));
        // The edge has one direction: alice follows bob, so the same question asked the other way
        // round has to give false.
        QVERIFY(!hl::test::waitFor(bob.providers().read(hl::userRepo)->isFollowing(alice.userId())));
    }

    void aContainerWithoutAClientRefuses()
    {
        hl::ProviderContainer providers;
        // The repository provider has to pass the refusal on, not just the client provider below
        // it.
        QVERIFY_THROWS_EXCEPTION(hl::AppException, providers.read(hl::userRepo));
        QVERIFY_THROWS_EXCEPTION(hl::AppException, providers.read(hl::backendClientProvider));
    }
};

HL_REGISTER_TEST(BackendClientProviderTest);
#include "tst_backend_client_provider.moc"
