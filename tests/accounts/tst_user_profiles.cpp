/*
 * Runs user profiles end to end against the local backend. A test signs accounts in, gives them
 * rows, then acts through a view model, a repository or a plain HTTP request. It compares up to
 * three things afterwards: the profile the container holds, the row the backend stored and the
 * lines printed to the console. Who is asking depends on the account whose container or token is
 * used, and whose profile is meant depends on the user id passed, so one id read through two
 * accounts can give two results. Most failure cases put the fault in an inner block, so that the
 * backend works again when the stored rows are read.
 */
#include "backend/auth/auth_client.h"
#include "backend/backend_client_provider.h"
#include "base/error/app_exception.h"
#include "base/error/failure_cause.h"
#include "base/error/notice.h"
#include "base/state/subscription.h"
#include "features/accounts/repo/authentication_repository.h"
#include "features/accounts/repo/user_repository.h"
#include "features/accounts/view_models/user_view_model.h"
#include "signed_in_account.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/backend/stopped_backend.h"
#include "support/console_capture.h"
#include "support/test_registry.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using hl::UserProfileModel;
using hl::test::LocalBackend;

namespace {

// Blocks until the provider's future for this id is done. The container decides who reads and the
// id decides who is read: Bob's container with Alice's id gives Alice as Bob sees her.
UserProfileModel loadedProfile(hl::ProviderContainer &providers, const QString &userId)
{
    return hl::test::waitFor(providers.future(hl::usersProvider(userId)));
}

// Uses the same provider key as loadedProfile(), so what is done through the returned view model
// acts on the profile that loadedProfile() loads in the same container.
hl::UserViewModel &viewModel(hl::ProviderContainer &providers, const QString &userId)
{
    return *providers.notifier(hl::usersProvider(userId));
}

} // namespace

// A slot named with _data fills the table for the slot of the same name without it, which Qt Test
// then runs once for each row.
class UserProfilesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test and each table row, so accounts and rows of one case
    // never reach the next. The fixed e-mail addresses and the count of exactly two profiles below
    // depend on it.
    void init() { LocalBackend::instance().reset(); }

    // Alice stores a PIN and a calendar token in her own row; then she and Bob each read that row,
    // and Bob also reads the list of all profiles.
    void ownRowIsReadWholeAndOtherRowsWithoutSecrets()
    {
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        SignedInAccount bob(QStringLiteral("bob@example.com"));
        alice.createProfile(QStringLiteral("alice"));
        bob.createProfile(QStringLiteral("bob"));
        // Loaded before the writes, so that the container already holds Alice's profile when the
        // calendar update changes it.
        loadedProfile(alice.providers(), alice.userId());
        hl::test::waitFor(alice.client()
                              .rpc(QStringLiteral("set_message_lock"),
                                   {{QStringLiteral("enabled"), true}, {QStringLiteral("pin"), "4821"}})
                              .execute());
        hl::test::waitFor(viewModel(alice.providers(), alice.userId())
                              .updateGoogleCalendarStatus(true, QStringLiteral("g-token")));

        const UserProfileModel own = loadedProfile(alice.providers(), alice.userId());
        // The PIN is kept only as a hash: not even its owner reads it back.
        QCOMPARE(own.messageLockNumber, std::nullopt);
        QCOMPARE(own.googleRefreshToken, QStringLiteral("g-token"));
        // No key was set, yet the owner reads the text "undefined" and not null. The loop below
        // uses this difference to tell a column that may be read from one that is withheld.
        QCOMPARE(own.openaiApiKey, QStringLiteral("undefined"));

        const UserProfileModel seenByBob = loadedProfile(bob.providers(), alice.userId());
        QCOMPARE(seenByBob.userName, QStringLiteral("alice"));
        // Others may learn that a lock exists, though not its number.
        QVERIFY(seenByBob.hasMessageLock);
        QCOMPARE(seenByBob.messageLockNumber, std::nullopt);
        QCOMPARE(seenByBob.googleRefreshToken, std::nullopt);
        QCOMPARE(seenByBob.openaiApiKey, std::nullopt);

        const QList<UserProfileModel> everyone = hl::test::waitFor(bob.repository().fetchAllUser());
        QCOMPARE(everyone.size(), 2);
        // Of the two profiles only Bob's own has a key with a value; Alice's comes back as null in
        // the list just as it did when asked for alone. The PIN is null in both.
        for (const UserProfileModel &profile : everyone) {
            const bool isBob = profile.id == bob.userId();
            QCOMPARE(profile.openaiApiKey.has_value(), isBob);
            QCOMPARE(profile.messageLockNumber, std::nullopt);
        }
    }

    void personalColumnsOfOthers_data()
    {
        QTest::addColumn<QString>("reader"); // "owner", "follower", "stranger"
        QTest::addColumn<QString>("realName");
        QTest::addColumn<QString>("phoneNumber"); // empty: read as null
        QTest::newRow("the owner reads both") << "owner"
                                              << "Alice Kim"
                                              << "010-1234-5678";
        // The calendar offers followed users by their real names.
        QTest::newRow("a follower reads the real name") << "follower"
                                                        << "Alice Kim" << QString();
        QTest::newRow("anybody else reads neither") << "stranger" << QString() << QString();
    }

    // A phone number is read by its owner alone, a real name also by those who follow its owner,
    // however the profile is asked for.
    void personalColumnsOfOthers()
    {
        QFETCH(QString, reader);
        QFETCH(QString, realName);
        QFETCH(QString, phoneNumber);
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        SignedInAccount carol(QStringLiteral("carol@example.com"));
        SignedInAccount bob(QStringLiteral("bob@example.com"));
        alice.createProfile(QStringLiteral("alice"));
        carol.createProfile(QStringLiteral("carol"));
        bob.createProfile(QStringLiteral("bob"));
        // The edit below works on a profile that has been loaded.
        loadedProfile(alice.providers(), alice.userId());
        // The arguments are the picture address, the phone number, the real name and the user
        // name, in that order. The middle two are the columns under test.
        hl::test::waitFor(viewModel(alice.providers(), alice.userId())
                              .userProfileUpdate(QStringLiteral("undefined"), QStringLiteral("010-1234-5678"),
                                                 QStringLiteral("Alice Kim"), QStringLiteral("alice")));
        // Only Carol follows Alice. Bob has a profile as well, so the one thing that sets him
        // apart from Carol is the missing follow.
        hl::test::waitFor(carol.repository().followUser(alice.userId()));
        // Has to be a reference, as the request must carry the token of the very account that was
        // set up above. Any reader other than "owner" and "follower" falls to Bob.
        SignedInAccount &asking = reader == u"owner" ? alice : reader == u"follower" ? carol : bob;

        // The requests below go straight to the backend with the reader's token, so they show what
        // the backend itself hands out, with no repository or view model in between that could
        // drop a column.
        const QString token = asking.client().auth().accessToken();
        auto &backend = LocalBackend::instance();
        const hl::test::HttpReply read = backend.request(
            "GET", QStringLiteral("/rest/v1/users?select=real_name,phone_number&id=eq.") + alice.userId(), {},
            token);
        QCOMPARE(read.status, 200);
        const QJsonObject row = read.json().array().first().toObject();
        QCOMPARE(row.value(u"real_name").toString(), realName);
        // toString() gives an empty text for null and for a missing value alike, so isNull() is
        // compared too. It is true for a JSON null only: if the stranger got no row, or a row
        // without the column, this line would fail.
        QCOMPARE(row.value(u"real_name").isNull(), realName.isEmpty());
        QCOMPARE(row.value(u"phone_number").toString(), phoneNumber);
        QCOMPARE(row.value(u"phone_number").isNull(), phoneNumber.isEmpty());
        // Nor does a filter on them find the profile of someone who may not read them.
        const hl::test::HttpReply found = backend.request(
            "GET", QStringLiteral("/rest/v1/users?select=id&phone_number=eq.010-1234-5678"), {}, token);
        // One match for the owner and none for the other two. Carol gets none either, although she
        // may read the real name, because the filter is on the phone number.
        QCOMPARE(found.json().array().size(), phoneNumber.isEmpty() ? 0 : 1);
        const hl::test::HttpReply everyone =
            backend.request("GET", QStringLiteral("/rest/v1/users?select=*"), {}, token);
        // Searches the raw body, so the number would be found in whatever column or row it turned
        // up.
        QCOMPARE(everyone.body.contains("010-1234-5678"), !phoneNumber.isEmpty());

        // The owner's own profile still holds both.
        const std::optional<QJsonObject> own =
            hl::test::waitFor(alice.repository().findProfile(alice.userId()));
        // QVERIFY leaves the test when it fails, so the optional is dereferenced only when a
        // profile was found.
        QVERIFY(own);
        QCOMPARE(own->value(u"phone_number").toString(), QStringLiteral("010-1234-5678"));
        QCOMPARE(own->value(u"real_name").toString(), QStringLiteral("Alice Kim"));
    }

    // The empty profile is reached in two ways: first with a signed-in user who has no row, then
    // with a row but no signed-in user.
    void profileWithoutRowOrSignedInUserIsEmpty()
    {
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        QCOMPARE(loadedProfile(alice.providers(), alice.userId()), UserProfileModel::empty());

        // With the row in place, the missing sign-in is the only reason left for an empty profile.
        alice.createProfile(QStringLiteral("alice"));
        hl::test::waitFor(alice.client().auth().signOut());
        // Alice's own container has already loaded the empty profile. A new container over the
        // same, now signed-out, client has to work the profile out afresh.
        hl::ProviderContainer signedOut;
        hl::useBackendClient(signedOut, alice.client());
        QCOMPARE(loadedProfile(signedOut, alice.userId()), UserProfileModel::empty());
    }

    // Each row lists only the columns it is about. Of the three picture addresses just the text
    // "undefined" is expected to clear has_avatar; a null address is stored as null and leaves
    // has_avatar true.
    void profileEditWritesTheRow_data()
    {
        QTest::addColumn<QString>("avatarUrl"); // null: none
        QTest::addColumn<QJsonObject>("expected");
        QTest::newRow("new name and picture")
            << "https://cdn.example/avatar_1.png"
            << QJsonObject{{"user_name", "kim"},
                           {"avatar_url", "https://cdn.example/avatar_1.png"},
                           {"has_avatar", true}};
        QTest::newRow("no picture") << "undefined"
                                    << QJsonObject{{"avatar_url", "undefined"}, {"has_avatar", false}};
        QTest::newRow("picture removed")
            << QString() << QJsonObject{{"avatar_url", QJsonValue::Null}, {"has_avatar", true}};
    }

    void profileEditWritesTheRow()
    {
        QFETCH(QString, avatarUrl);
        QFETCH(QJsonObject, expected);
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        alice.createProfile(QStringLiteral("alice"));

        // A QString column cannot hold an empty optional, so a null QString in the table stands
        // for one. "undefined" is passed on as ordinary text.
        hl::test::waitFor(viewModel(alice.providers(), alice.userId())
                              .userProfileUpdate(avatarUrl.isNull() ? std::nullopt : std::optional(avatarUrl),
                                                 QStringLiteral("010-1234-5678"), QStringLiteral("Alice Kim"),
                                                 QStringLiteral("kim")));

        const QJsonObject row = alice.storedRow();
        // Goes through the expected columns only: "no picture" checks avatar_url and has_avatar
        // and says nothing of the user name. The values are compared as JSON, so null and an empty
        // text count as different.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(row.value(it.key()), it.value());
        QCOMPARE(row.value(QStringLiteral("real_name")), QStringLiteral("Alice Kim"));
    }

    // Only a user name another profile has is told as a duplicate; every other failure, a write that
    // changed no row included, is told in the product's words with its cause, never the backend's
    // message, which goes to the log. No row changes.
    void failedProfileEditIsToldWithItsCause_data()
    {
        // The first three columns set the failure up, the last two say how it must be reported.
        // Each row has a single reason to fail: a taken name, a foreign row, a refused write or no
        // backend.
        QTest::addColumn<bool>("ownRow");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("cause"); // "", "refused" or "stopped"
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<hl::FailureCause>("failureCause");
        QTest::addRow("name of another user")
            << true << QStringLiteral("bob") << QString() << true << hl::FailureCause::Other;
        QTest::addRow("another user's row")
            << false << QStringLiteral("kim") << QString() << false << hl::FailureCause::Other;
        QTest::addRow("writes refused") << true << QStringLiteral("kim") << QStringLiteral("refused") << false
                                        << hl::FailureCause::Refused;
        QTest::addRow("backend stopped") << true << QStringLiteral("kim") << QStringLiteral("stopped")
                                         << false << hl::FailureCause::Unreachable;
    }

    void failedProfileEditIsToldWithItsCause()
    {
        QFETCH(bool, ownRow);
        QFETCH(QString, userName);
        QFETCH(QString, cause);
        QFETCH(bool, duplicate);
        QFETCH(hl::FailureCause, failureCause);
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        SignedInAccount bob(QStringLiteral("bob@example.com"));
        alice.createProfile(QStringLiteral("alice"));
        bob.createProfile(QStringLiteral("bob"));
        // The container is Alice's in both cases. With ownRow false she edits Bob's row while
        // signed in as herself.
        hl::UserViewModel &edited = viewModel(alice.providers(), ownRow ? alice.userId() : bob.userId());
        // Set up before the edit, so that the line logged by the failure is caught.
        hl::test::ConsoleCapture console;

        // Stays empty when nothing is thrown, and the comparison with the expected text then
        // fails: an edit that quietly succeeds cannot pass.
        QString told;
        {
            // At most one of the two is filled, and both end with this block. The storedRow()
            // calls further down need a backend that answers.
            std::optional<hl::test::StoppedBackend> stopped;
            std::optional<hl::test::RefusedPrivilege> refused;
            if (cause == QLatin1String("stopped"))
                stopped.emplace();
            if (cause == QLatin1String("refused"))
                refused.emplace(QStringLiteral("update"), QStringLiteral("public.users"));
            try {
                hl::test::waitFor(
                    edited.userProfileUpdate(QStringLiteral("undefined"), QString(), QString(), userName));
            } catch (const hl::NoticedFailure &failure) {
                told = failure.notice().text;
                QCOMPARE(failure.notice().severity, hl::Severity::Failure);
                // The notice carries the text for the user, while the exception it wraps still
                // tells why the edit failed. A refused privilege must come out as Refused and a
                // stopped backend as Unreachable.
                QCOMPARE(hl::failureCause(failure.cause()), failureCause);
            }
        }

        if (duplicate) {
            QCOMPARE(told, hl::UserViewModel::duplicateNicknameMessage);
        } else {
            QCOMPARE(told, hl::UserViewModel::profileSaveFailedText);
        }
        // filter() matches part of a line, so the backend's own message may follow the prefix.
        // Exactly one line means the failure is logged once on its way up.
        QCOMPARE(console.lines().filter(QStringLiteral("Profile update failed: ")).size(), 1);
        // Both rows are read, because the edit aims at Alice's row in three cases and at Bob's in
        // the other.
        QCOMPARE(alice.storedRow().value(QStringLiteral("user_name")), QStringLiteral("alice"));
        QCOMPARE(bob.storedRow().value(QStringLiteral("user_name")), QStringLiteral("bob"));
    }

    // Another user writes the picture address: one naming a file of this machine is not read.
    void pictureAddressOfALocalFileIsRefused()
    {
        QTemporaryDir folder;
        // The file is really written, so a missing file cannot be what causes the exception.
        QFile secret(folder.filePath(QStringLiteral("secret.png")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("not for other users");
        secret.close();
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        hl::UserViewModel &profile = viewModel(alice.providers(), alice.userId());
        QVERIFY_THROWS_EXCEPTION(
            hl::AppException, hl::test::waitFor(profile.loadAvatar(QUrl::fromLocalFile(secret.fileName()))));
    }

    // Without a row, going online changes nothing and prints a line. With a row, the flag changes
    // both in the held profile and in the store.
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
        // The container still holds the empty profile loaded before the row existed; the refresh
        // replaces it with the new row.
        hl::test::waitFor(profile.refreshProfile());
        // Offline comes first because a new account is online already. Otherwise the later check
        // for true would pass even if goOnline() wrote nothing.
        hl::test::waitFor(profile.goOffline());
        QCOMPARE(alice.storedRow().value(QStringLiteral("is_online")), false);
        hl::test::waitFor(profile.goOnline());
        QVERIFY(profile.state().value().isOnline);
        QCOMPARE(alice.storedRow().value(QStringLiteral("is_online")), true);
        QVERIFY(console.lines().contains(QStringLiteral("Update is Online State..true")));
    }

    // The flag is shown at once; a write the backend refuses puts it back, becomes the profile's
    // error and is printed, while the sign-in or sign-out that asked for it goes on.
    void refusedPresenceIsPutBack_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addRow("write refused") << QStringLiteral("refused");
        QTest::addRow("backend stopped") << QStringLiteral("stopped");
    }

    void refusedPresenceIsPutBack()
    {
        QFETCH(QString, cause);
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        alice.createProfile(QStringLiteral("alice"));
        hl::UserViewModel &profile = viewModel(alice.providers(), alice.userId());
        // Kept as a copy of the whole profile, to compare with what is held after the failure.
        const UserProfileModel held = loadedProfile(alice.providers(), alice.userId());
        // A new account starts online; going offline is the write that fails.
        QVERIFY(held.isOnline);
        hl::test::ConsoleCapture console;
        QList<bool> shown;
        // Starts after the profile has loaded, so the list holds just the changes that goOffline()
        // causes.
        const hl::Subscription watch = alice.providers().watch(hl::usersProvider(alice.userId()), [&] {
            const auto state = alice.providers().read(hl::usersProvider(alice.userId()));
            // A state with an error can still carry a profile, as the checks at the end show. That
            // is why the stopped backend, where the flag never changed, still adds one true to the
            // list.
            if (state.hasValue())
                shown << state.value().isOnline;
        });

        {
            std::optional<hl::test::StoppedBackend> stopped;
            std::optional<hl::test::RefusedPrivilege> refused;
            if (cause == QLatin1String("stopped"))
                stopped.emplace();
            else
                refused.emplace(QStringLiteral("update"), QStringLiteral("public.users"));
            // No exception is expected here, unlike with the settings' writes below: the failure
            // shows only in the state and on the console. One that escaped would fail the test.
            hl::test::waitFor(profile.goOffline());
        }

        QCOMPARE(console.lines().filter(QStringLiteral("Error updating online status: ")).size(), 1);
        QVERIFY(profile.state().hasError());
        QCOMPARE(profile.state().value(), held);
        QCOMPARE(alice.storedRow().value(QStringLiteral("is_online")), true);
        // A refused write was shown for a moment and then taken back; a backend that never answered
        // the existence check had nothing shown.
        if (cause == QLatin1String("refused"))
            QCOMPARE(shown, QList<bool>({false, true, true}));
        else
            QCOMPARE(shown, QList<bool>({true}));
    }

    // The settings' writes change the profile at once. A write the backend does not make (another
    // user's row, which row-level security leaves untouched, or no backend at all) puts the held
    // profile back, becomes its error, and reaches the caller.
    void refusedSettingIsPutBack_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("cause"); // "other row" or "stopped"
        // Makes four rows, each operation with each cause, so both settings are held to the same
        // rules.
        for (const char *operation : {"calendar", "donation"}) {
            QTest::addRow("%s, another user's row", operation)
                << QString::fromLatin1(operation) << QStringLiteral("other row");
            QTest::addRow("%s, backend stopped", operation)
                << QString::fromLatin1(operation) << QStringLiteral("stopped");
        }
    }

    void refusedSettingIsPutBack()
    {
        QFETCH(QString, operation);
        QFETCH(QString, cause);
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        SignedInAccount bob(QStringLiteral("bob@example.com"));
        alice.createProfile(QStringLiteral("alice"));
        bob.createProfile(QStringLiteral("bob"));
        // Bob's app holding Alice's profile writes to a row that is not his.
        SignedInAccount &writer = cause == QLatin1String("other row") ? bob : alice;
        // The id is Alice's in both cases and only the writer changes. For "other row" the view
        // model lives in Bob's container and its writes carry his sign-in.
        hl::UserViewModel &profile = viewModel(writer.providers(), alice.userId());
        const UserProfileModel held = loadedProfile(writer.providers(), alice.userId());
        // Read while the backend still runs.
        const QJsonObject storedBefore = alice.storedRow();

        bool thrown = false;
        {
            // Stopped only after the profile has loaded, so the write is what fails and there is a
            // held profile to put back.
            std::optional<hl::test::StoppedBackend> stopped;
            if (cause == QLatin1String("stopped"))
                stopped.emplace();
            try {
                if (operation == QLatin1String("calendar"))
                    hl::test::waitFor(profile.updateGoogleCalendarStatus(true, QStringLiteral("token-1")));
                else
                    hl::test::waitFor(profile.updateDonationSettings(QStringLiteral("alicekim"), true));
            } catch (const hl::AppException &) {
                // Only an AppException counts. Any other type leaves the test as an unexpected
                // exception.
                thrown = true;
            }
        }

        QVERIFY(thrown);
        QVERIFY(profile.state().hasError());
        QCOMPARE(profile.state().value(), held);
        // Compares the entire row, so a change to a column other than the one written would be
        // noticed too.
        QCOMPARE(alice.storedRow(), storedBefore);
    }

    // Connects the calendar, disconnects it, then sets the donation name, reading the stored row
    // after each write.
    void settingsOperationsWriteTheirColumns()
    {
        SignedInAccount alice(QStringLiteral("alice@example.com"));
        alice.createProfile(QStringLiteral("alice"));
        hl::UserViewModel &profile = viewModel(alice.providers(), alice.userId());
        loadedProfile(alice.providers(), alice.userId());

        hl::test::waitFor(profile.updateGoogleCalendarStatus(true, QStringLiteral("refresh-1")));
        QCOMPARE(alice.storedRow().value(QStringLiteral("google_calendar_refresh_token")),
                 QStringLiteral("refresh-1"));
        // Passing no token sets the stored column to null.
        hl::test::waitFor(profile.updateGoogleCalendarStatus(false, std::nullopt));
        QVERIFY(alice.storedRow().value(QStringLiteral("google_calendar_refresh_token")).isNull());
        // The held profile keeps its token: only a given one replaces it.
        QCOMPARE(profile.state().value().googleRefreshToken, QStringLiteral("refresh-1"));

        hl::test::waitFor(profile.updateDonationSettings(QStringLiteral("alicekim"), true));
        const QJsonObject row = alice.storedRow();
        QCOMPARE(row.value(QStringLiteral("buy_me_a_coffee_name")), QStringLiteral("alicekim"));
        QCOMPARE(row.value(QStringLiteral("has_buy_me_a_coffee")), true);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the code moc generates for it has to be
// included here, after the declaration.
HL_REGISTER_TEST(UserProfilesTest);
#include "tst_user_profiles.moc"
