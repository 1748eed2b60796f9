#include "base/error/app_exception.h"
#include "features/messages/view_models/message_lock_settings.h"
#include "features/messages/view_models/message_lock_view_model.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/messages/conversation_members.h"
#include "support/test_registry.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QTest>

using hl::MessageLockAnswer;
using hl::MessageLockSettings;
using hl::test::LocalBackend;
using hl::test::Member;
using Status = MessageLockAnswer::Status;

namespace {

hl::MessageLockViewModel &lockOf(Member &member)
{
    return *member.providers->notifier(hl::messageLockProvider);
}

Status verify(Member &member, const QString &pin)
{
    return hl::test::waitFor(lockOf(member).verify(pin)).status;
}

// Switches the lock on with `pin` from the settings section, as a user without a lock would.
void lockWith(Member &member, const QString &pin)
{
    MessageLockSettings settings(*member.providers);
    settings.initialize(false);
    settings.toggleMessageLock(true);
    const auto saved = hl::test::waitFor(settings.saveMessageLockPassword(pin, pin));
    QCOMPARE(saved.message, MessageLockSettings::savedMessage);
}

QString lockColumns(const QString &userId)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral("select concat_ws('|', p.has_message_lock::text, s.message_lock_number, l.pin_hash) "
                       "from private.user_profiles p left join private.user_secrets s on s.id = p.id "
                       "left join private.message_locks l on l.user_id = p.id where p.id = $1"),
        {userId});
}

} // namespace

class MessageLockTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    // The PIN is kept as typed, leading zeros included, and only as a hash.
    void pinIsKeptAsTypedAndOnlyHashed()
    {
        Member alice(QStringLiteral("alice"));
        lockWith(alice, QStringLiteral(" 0123 "));

        const QStringList stored = lockColumns(alice.id).split(QLatin1Char('|'));
        QCOMPARE(stored.first(), QStringLiteral("true"));
        QCOMPARE(stored.size(), 2); // no number column, only the hash
        QVERIFY(stored.last().startsWith(QStringLiteral("$2")));
        QVERIFY(!stored.last().contains(QStringLiteral("0123")));
        QCOMPARE(verify(alice, QStringLiteral("0123")), Status::Ok);
        QCOMPARE(verify(alice, QStringLiteral("123")), Status::Wrong);
        // Nobody reads the hash through the API, the owner neither.
        const auto reply = LocalBackend::instance().request(
            "GET", QStringLiteral("/rest/v1/users?select=*&id=eq.") + alice.id, {},
            LocalBackend::instance().mintToken(alice.id));
        QVERIFY(!reply.body.contains("$2"));
    }

    void wrongGuessesAreLimited()
    {
        Member alice(QStringLiteral("alice"));
        lockWith(alice, QStringLiteral("2468"));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(verify(alice, QStringLiteral("0000")), Status::Wrong);
        // The right PIN before the fifth wrong one still opens, and starts the count again.
        QCOMPARE(verify(alice, QStringLiteral("2468")), Status::Ok);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(verify(alice, QStringLiteral("1111")), Status::Wrong);
        const MessageLockAnswer fifth = hl::test::waitFor(lockOf(alice).verify(QStringLiteral("1111")));
        QCOMPARE(fifth.status, Status::Limited);
        QVERIFY(fifth.retryAfterSeconds > 0);
        QCOMPARE(verify(alice, QStringLiteral("2468")), Status::Limited);
        QVERIFY(hl::MessageLockViewModel::refusalText(fifth).startsWith(
            hl::MessageLockViewModel::tooManyGuessesLead));

        // Once the pause is over the right PIN opens again.
        LocalBackend::instance().sql(
            QStringLiteral("update private.message_locks set blocked_until = now()"));
        QCOMPARE(verify(alice, QStringLiteral("2468")), Status::Ok);
    }

    void newPinMustBeDigits_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("message");
        QTest::addRow("letters") << "12a4" << MessageLockSettings::notDigitsMessage;
        QTest::addRow("sign") << "-123" << MessageLockSettings::notDigitsMessage;
        QTest::addRow("inner blank") << "12 34" << MessageLockSettings::notDigitsMessage;
        QTest::addRow("wide digits") << QStringLiteral("１２３４") << MessageLockSettings::notDigitsMessage;
        QTest::addRow("too long") << "1234567890123" << MessageLockSettings::notDigitsMessage;
        QTest::addRow("empty") << "  " << MessageLockSettings::emptyPinMessage;
    }

    void newPinMustBeDigits()
    {
        QFETCH(QString, pin);
        QFETCH(QString, message);
        Member alice(QStringLiteral("alice"));
        MessageLockSettings settings(*alice.providers);
        settings.initialize(false);
        settings.toggleMessageLock(true);

        const auto saved = hl::test::waitFor(settings.saveMessageLockPassword(pin, pin));
        QCOMPARE(saved.message, message);
        QVERIFY(saved.failed);
        QCOMPARE(lockColumns(alice.id), QStringLiteral("false"));
        // The backend refuses it too, whoever calls.
        const auto reply = LocalBackend::instance().request(
            "POST", QStringLiteral("/rest/v1/rpc/set_message_lock"),
            QStringLiteral(R"({"enabled": true, "pin": "%1"})").arg(pin).toUtf8(),
            LocalBackend::instance().mintToken(alice.id), {{"Content-Type", "application/json"}});
        QCOMPARE(reply.status, 400);
        QCOMPARE(lockColumns(alice.id), QStringLiteral("false"));
    }

    // A stored lock changes only after its PIN was confirmed, in the section and in the backend.
    void storedLockNeedsItsPin()
    {
        Member alice(QStringLiteral("alice"));
        lockWith(alice, QStringLiteral("0420"));
        MessageLockSettings settings(*alice.providers);
        settings.initialize(true);
        QCOMPARE(settings.toggleMessageLock(false).message, MessageLockSettings::verifyFirstMessage);
        QVERIFY(settings.lockSwitch());
        QCOMPARE(hl::test::waitFor(settings.verifyExistingPassword(QStringLiteral("420"))).message,
                 MessageLockSettings::wrongPinMessage);
        // Straight to the backend without the PIN: refused, nothing changes.
        QCOMPARE(hl::test::waitFor(lockOf(alice).setLock(false, {}, QStringLiteral("0000"))).status,
                 Status::Wrong);
        QVERIFY(lockColumns(alice.id).startsWith(QStringLiteral("true|$2")));

        QCOMPARE(hl::test::waitFor(settings.verifyExistingPassword(QStringLiteral(" 0420"))).message,
                 MessageLockSettings::verifiedMessage);
        QCOMPARE(settings.toggleMessageLock(false).message, QString());
        const auto saved = hl::test::waitFor(settings.saveMessageLockPassword({}, {}));
        QCOMPARE(saved.message, MessageLockSettings::savedMessage);
        QCOMPARE(lockColumns(alice.id), QStringLiteral("false"));
    }

    // A number stored before hashes were kept becomes the hash of its digits, and the number goes.
    void numberStoredEarlierBecomesAHash()
    {
        Member alice(QStringLiteral("alice"));
        LocalBackend &backend = LocalBackend::instance();
        // Only an old database can still hold one: today's refuses to store it.
        backend.sql(QStringLiteral(
            "alter table private.user_secrets disable trigger user_secrets_refuse_lock_number"));
        backend.sql(QStringLiteral("update private.user_secrets set message_lock_number = 77 where id = $1"),
                    {alice.id});
        backend.sql(QStringLiteral(
            "alter table private.user_secrets enable trigger user_secrets_refuse_lock_number"));
        backend.sql(QStringLiteral("update private.user_profiles set has_message_lock = true where id = $1"),
                    {alice.id});

        backend.sql(QStringLiteral("select private.message_lock_hash_stored_numbers()"));

        QVERIFY(lockColumns(alice.id).startsWith(QStringLiteral("true|$2")));
        QCOMPARE(verify(alice, QStringLiteral("077")), Status::Wrong);
        QCOMPARE(verify(alice, QStringLiteral("77")), Status::Ok);
    }

    // The profile's number column is no way round the lock: a number written through the users view
    // is refused (it would skip the current PIN and be readable), and the stored hash still holds.
    void profileWriteCannotSetThePin_data()
    {
        QTest::addColumn<QJsonValue>("number");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a new PIN") << QJsonValue(77) << true;
        QTest::newRow("no PIN, as new profiles carried it") << QJsonValue(0) << false;
    }

    void profileWriteCannotSetThePin()
    {
        QFETCH(QJsonValue, number);
        QFETCH(bool, refused);
        Member alice(QStringLiteral("alice"));
        lockWith(alice, QStringLiteral("4821"));
        const QString before = lockColumns(alice.id);

        bool thrown = false;
        try {
            hl::test::waitFor(alice.client->from(QStringLiteral("users"))
                                  .update({{QStringLiteral("message_lock_number"), number}})
                                  .eq(QStringLiteral("id"), alice.id)
                                  .execute());
        } catch (const hl::AppException &) {
            thrown = true;
        }

        QCOMPARE(thrown, refused);
        QCOMPARE(lockColumns(alice.id), before);
        QCOMPARE(verify(alice, QStringLiteral("77")), Status::Wrong);
        QCOMPARE(verify(alice, QStringLiteral("4821")), Status::Ok);
    }

    void profileWriteCannotSwitchTheLock_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("pathAndQuery"); // %1: alice's id
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("locked"); // alice's lock before the write
        QTest::newRow("PATCH off") << QByteArray("PATCH") << "/rest/v1/users?id=eq.%1"
                                   << R"({"has_message_lock": false})" << true;
        QTest::newRow("PATCH on, without a PIN") << QByteArray("PATCH") << "/rest/v1/users?id=eq.%1"
                                                 << R"({"has_message_lock": true})" << false;
        QTest::newRow("own row written again, off")
            << QByteArray("POST") << "/rest/v1/users"
            << R"({"id": "%1", "email": "alice@example.com", "user_name": "alice", "has_message_lock": false})"
            << true;
    }

    // Only set_message_lock, which asks for the current PIN, switches the lock.
    void profileWriteCannotSwitchTheLock()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, pathAndQuery);
        QFETCH(QString, body);
        QFETCH(bool, locked);
        Member alice(QStringLiteral("alice"));
        if (locked)
            lockWith(alice, QStringLiteral("4821"));
        const QString before = lockColumns(alice.id);
        LocalBackend &backend = LocalBackend::instance();

        const hl::test::HttpReply reply =
            backend.request(method, pathAndQuery.arg(alice.id), body.arg(alice.id).toUtf8(),
                            backend.mintToken(alice.id), {{"Content-Type", "application/json"}});
        QCOMPARE(reply.status, 403);
        QCOMPARE(lockColumns(alice.id), before);
        if (locked)
            QCOMPARE(verify(alice, QStringLiteral("4821")), Status::Ok);
    }

    // A stored PIN is asked for whatever the flag says: a flag switched off around it (as a profile
    // write could once do) does not let a new PIN in without the old one.
    void newPinNeedsTheStoredOne()
    {
        Member alice(QStringLiteral("alice"));
        lockWith(alice, QStringLiteral("4821"));
        LocalBackend &backend = LocalBackend::instance();
        backend.sql(QStringLiteral("update private.user_profiles set has_message_lock = false where id = $1"),
                    {alice.id});

        const hl::test::HttpReply reply = backend.request(
            "POST", QStringLiteral("/rest/v1/rpc/set_message_lock"), R"({"enabled": true, "pin": "0000"})",
            backend.mintToken(alice.id), {{"Content-Type", "application/json"}});
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().object().value(u"status").toString(), QStringLiteral("wrong"));
        QCOMPARE(verify(alice, QStringLiteral("0000")), Status::Wrong);
        QCOMPARE(verify(alice, QStringLiteral("4821")), Status::Ok);

        // With it, the new PIN is taken.
        QCOMPARE(
            hl::test::waitFor(lockOf(alice).setLock(true, QStringLiteral("0000"), QStringLiteral("4821")))
                .status,
            Status::Ok);
        QCOMPARE(verify(alice, QStringLiteral("0000")), Status::Ok);
    }
};

HL_REGISTER_TEST(MessageLockTest);
#include "tst_message_lock.moc"
