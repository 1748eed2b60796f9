#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "features/accounts/repo/authentication_repository.h"
#include "features/accounts/repo/user_repository.h"
#include "features/accounts/view_models/user_view_model.h"
#include "signed_in_account.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/console_capture.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QTest>

using hl::UserProfileModel;
using hl::test::LocalBackend;

namespace {

UserProfileModel loadedProfile(hl::ProviderContainer &providers, const QString &userId)
{
    return hl::test::waitFor(providers.future(hl::usersProvider(userId)));
}

hl::UserViewModel &viewModel(hl::ProviderContainer &providers, const QString &userId)
{
    return *providers.notifier(hl::usersProvider(userId));
}

} // namespace

class UserProfilesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    void ownRowIsReadWholeAndOtherRowsWithoutSecrets()
    {
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        SignedInAccount bob(QStringLiteral("bob@example.com"));
        alice.createProfile(QStringLiteral("alice"));
        bob.createProfile(QStringLiteral("bob"));
        loadedProfile(alice.providers(), alice.userId());
        hl::test::waitFor(viewModel(alice.providers(), alice.userId()).updateMessageLock(true, 4821));
        hl::test::waitFor(viewModel(alice.providers(), alice.userId())
                              .updateGoogleCalendarStatus(true, QStringLiteral("g-token")));

        const UserProfileModel own = loadedProfile(alice.providers(), alice.userId());
        QCOMPARE(own.messageLockNumber, 4821);
        QCOMPARE(own.googleRefreshToken, QStringLiteral("g-token"));
        QCOMPARE(own.openaiApiKey, QStringLiteral("undefined"));

        const UserProfileModel seenByBob = loadedProfile(bob.providers(), alice.userId());
        QCOMPARE(seenByBob.userName, QStringLiteral("alice"));
        QVERIFY(seenByBob.hasMessageLock);
        QCOMPARE(seenByBob.messageLockNumber, std::nullopt);
        QCOMPARE(seenByBob.googleRefreshToken, std::nullopt);
        QCOMPARE(seenByBob.openaiApiKey, std::nullopt);

        const QList<UserProfileModel> everyone = hl::test::waitFor(bob.repository().fetchAllUser());
        QCOMPARE(everyone.size(), 2);
        for (const UserProfileModel &profile : everyone) {
            const bool isBob = profile.id == bob.userId();
            QCOMPARE(profile.openaiApiKey.has_value(), isBob);
            QCOMPARE(profile.messageLockNumber.has_value(), isBob);
        }
    }

    void profileWithoutRowOrSignedInUserIsEmpty()
    {
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        QCOMPARE(loadedProfile(alice.providers(), alice.userId()), UserProfileModel::empty());

        alice.createProfile(QStringLiteral("alice"));
        hl::test::waitFor(alice.client().auth().signOut());
        hl::ProviderContainer signedOut;
        hl::useBackendClient(signedOut, alice.client());
        QCOMPARE(loadedProfile(signedOut, alice.userId()), UserProfileModel::empty());
    }

    void createdProfileIsTheStoredRow()
    {
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        hl::UserViewModel &profile = viewModel(alice.providers(), alice.userId());
        hl::test::waitFor(
            profile.createUserProfile(*alice.client().auth().currentUser(), QStringLiteral("앨리스")));

        QCOMPARE(profile.state().value().userName, QStringLiteral("앨리스"));
        QCOMPARE(UserProfileModel::fromJson(alice.storedRow()), profile.state().value());
        hl::test::waitFor(profile.refreshProfile());
        QCOMPARE(profile.state().value().email, QStringLiteral("alice@example.com"));
    }

    void failedProfileCreationIsNotASuccess()
    {
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        SignedInAccount bob(QStringLiteral("bob@example.com"));
        alice.createProfile(QStringLiteral("taken"));
        hl::UserViewModel &profile = viewModel(bob.providers(), bob.userId());
        hl::test::ConsoleCapture console;

        QVERIFY_THROWS_EXCEPTION(
            hl::AppException, hl::test::waitFor(profile.createUserProfile(*bob.client().auth().currentUser(),
                                                                          QStringLiteral("taken"))));

        QVERIFY(profile.state().hasError());
        QVERIFY(bob.storedRow().isEmpty());
        const QStringList lines = console.lines();
        QVERIFY2(lines.filter(QStringLiteral("Create User Profile Error: ")).size() == 1,
                 qPrintable(lines.join('\n')));
        QVERIFY(!lines.contains(QStringLiteral("User profile created successfully")));
    }

    void profileEditReportsItsOutcome_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("avatarUrl"); // null: none
        QTest::addColumn<QString>("message");
        QTest::addColumn<QJsonObject>("expected");
        const QString saved = hl::UserRepository::profileSavedMessage;
        QTest::newRow("new name and picture")
            << "kim"
            << "https://cdn.example/avatar_1.png" << saved
            << QJsonObject{{"user_name", "kim"},
                           {"avatar_url", "https://cdn.example/avatar_1.png"},
                           {"has_avatar", true}};
        QTest::newRow("no picture") << "kim"
                                    << "undefined" << saved
                                    << QJsonObject{{"avatar_url", "undefined"}, {"has_avatar", false}};
        QTest::newRow("picture removed")
            << "kim" << QString() << saved
            << QJsonObject{{"avatar_url", QJsonValue::Null}, {"has_avatar", true}};
        QTest::newRow("name of another user")
            << "bob"
            << "https://cdn.example/avatar_1.png" << hl::UserRepository::profileSaveFailedMessage
            << QJsonObject{{"user_name", "alice"}, {"avatar_url", "undefined"}, {"has_avatar", false}};
    }

    void profileEditReportsItsOutcome()
    {
        QFETCH(QString, userName);
        QFETCH(QString, avatarUrl);
        QFETCH(QString, message);
        QFETCH(QJsonObject, expected);
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        SignedInAccount bob(QStringLiteral("bob@example.com"));
        alice.createProfile(QStringLiteral("alice"));
        bob.createProfile(QStringLiteral("bob"));

        QStringList messages;
        hl::test::waitFor(viewModel(alice.providers(), alice.userId())
                              .userProfileUpdate(
                                  avatarUrl.isNull() ? std::nullopt : std::optional(avatarUrl),
                                  [&messages](const QString &text) { messages << text; },
                                  QStringLiteral("010-1234-5678"), QStringLiteral("Alice Kim"), userName));

        QCOMPARE(messages, QStringList{message});
        const QJsonObject row = alice.storedRow();
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(row.value(it.key()), it.value());
    }

    void presenceFollowsTheHeldProfile()
    {
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        hl::UserViewModel &profile = viewModel(alice.providers(), alice.userId());
        hl::test::ConsoleCapture console;
        loadedProfile(alice.providers(), alice.userId());
        hl::test::waitFor(profile.goOnline());
        QVERIFY(console.lines().contains(QStringLiteral("User does not exist in the database")));
        QVERIFY(!profile.state().value().isOnline);

        alice.createProfile(QStringLiteral("alice"));
        hl::test::waitFor(profile.refreshProfile());
        hl::test::waitFor(profile.goOffline());
        QCOMPARE(alice.storedRow().value(QStringLiteral("is_online")), false);
        hl::test::waitFor(profile.goOnline());
        QVERIFY(profile.state().value().isOnline);
        QCOMPARE(alice.storedRow().value(QStringLiteral("is_online")), true);
        QVERIFY(console.lines().contains(QStringLiteral("Update is Online State..true")));
    }

    void settingsOperationsWriteTheirColumns()
    {
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        alice.createProfile(QStringLiteral("alice"));
        hl::UserViewModel &profile = viewModel(alice.providers(), alice.userId());
        loadedProfile(alice.providers(), alice.userId());

        hl::test::waitFor(profile.updateGoogleCalendarStatus(true, QStringLiteral("refresh-1")));
        QCOMPARE(alice.storedRow().value(QStringLiteral("google_calendar_refresh_token")),
                 QStringLiteral("refresh-1"));
        hl::test::waitFor(profile.updateGoogleCalendarStatus(false, std::nullopt));
        QVERIFY(alice.storedRow().value(QStringLiteral("google_calendar_refresh_token")).isNull());
        // The held profile keeps its token: only a given one replaces it.
        QCOMPARE(profile.state().value().googleRefreshToken, QStringLiteral("refresh-1"));

        hl::test::waitFor(profile.updateDonationSettings(QStringLiteral("alicekim"), true));
        hl::test::waitFor(profile.updateMessageLock(true, 1234));
        const QJsonObject row = alice.storedRow();
        QCOMPARE(row.value(QStringLiteral("buy_me_a_coffee_name")), QStringLiteral("alicekim"));
        QCOMPARE(row.value(QStringLiteral("has_buy_me_a_coffee")), true);
        QCOMPARE(row.value(QStringLiteral("message_lock_number")).toInteger(), 1234);
        QVERIFY(profile.state().value().hasMessageLock);
    }
};

HL_REGISTER_TEST(UserProfilesTest);
#include "tst_user_profiles.moc"
