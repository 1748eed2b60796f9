/*
 * Checks account deletion from both sides: a user deletes the own account, and a user tries to
 * delete somebody else's. The outcome is read from the auth table and the profile table by direct
 * queries, not from the repository's word, and the console capture shows what was logged. Each
 * test also looks at the user who must survive.
 */
#include "backend/auth/auth_client.h"
#include "base/error/app_exception.h"
#include "signed_in_account.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/console_capture.h"
#include "support/test_registry.h"

#include <QTest>

using hl::test::LocalBackend;

namespace {

// sqlValue hands the count back as text, so it is compared with "1"; an unknown id counts 0 and
// gives false.
bool accountExists(const QString &userId)
{
    return LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from auth.users where id = $1"),
                                             {userId}) == QStringLiteral("1");
}

bool profileExists(const QString &userId)
{
    return LocalBackend::instance().sqlValue(
               QStringLiteral("select count(*) from public.users where id = $1"), {userId}) ==
           QStringLiteral("1");
}

} // namespace

class DeleteUserTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    void deletesOnlyTheCaller()
    {
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        SignedInAccount bob(QStringLiteral("bob@example.com"));
        alice.createProfile(QStringLiteral("alice"));
        bob.createProfile(QStringLiteral("bob"));
        // Leaves a follow edge behind alice's account, so that the deletion has related data to
        // deal with.
        hl::test::waitFor(alice.repository().followUser(bob.userId()));
        hl::test::ConsoleCapture console;

        try {
            hl::test::waitFor(alice.repository().deleteUser(alice.userId()));
        } catch (const hl::AppException &error) {
            QFAIL(qPrintable(error.message()));
        }

        QVERIFY(console.lines().contains(QStringLiteral("User and related data deleted successfully")));
        QVERIFY(!accountExists(alice.userId()));
        QVERIFY(!profileExists(alice.userId()));
        QVERIFY(accountExists(bob.userId()));
        QVERIFY(profileExists(bob.userId()));
    }

    void refusalCarriesTheFunctionsAnswer()
    {
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        SignedInAccount bob(QStringLiteral("bob@example.com"));
        bob.createProfile(QStringLiteral("bob"));
        hl::test::ConsoleCapture console;

        try {
            hl::test::waitFor(alice.repository().deleteUser(bob.userId()));
            // Reached when nothing was thrown. QFAIL records the failure and leaves the test, so
            // the checks below don't run on a deleted account.
            QFAIL("another user's account was deleted");
        } catch (const hl::AppException &error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Failed to delete user: ")),
                     qPrintable(error.message()));
            // The prefix is 23 characters long; a message of exactly 23 would pass the check above
            // and still say nothing about the cause.
            QVERIFY2(error.message().size() > QStringLiteral("Failed to delete user: ").size(),
                     "no answer given");
        }
        QVERIFY(console.lines().filter(QStringLiteral("Failed to delete user: ")).size() == 1);
        QVERIFY(accountExists(bob.userId()));
        QVERIFY(profileExists(bob.userId()));
    }
};

HL_REGISTER_TEST(DeleteUserTest);
#include "tst_delete_user.moc"
