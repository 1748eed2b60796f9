#include "base/error/app_exception.h"
#include "base/state/provider_container.h"
#include "features/messages/repo/unread_rooms.h"
#include "features/messages/view_models/new_message_indicator.h"
#include "support/app_session/app_session.h"
#include "support/backend/local_backend.h"
#include "support/test_providers.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using hl::test::AppSession;
using hl::test::LocalBackend;

namespace {

QJsonArray rooms(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}

} // namespace

class NewMessageIndicatorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    void unreadRoom_data()
    {
        QTest::addColumn<QJsonArray>("list");
        QTest::addColumn<QString>("outcome");
        QTest::addRow("no room") << rooms("[]") << QStringLiteral("false");
        QTest::addRow("read up to the last message")
            << rooms(
                   R"([{"last_message_time": "2026-12-14T10:00:00Z", "last_read_at": {"u": "2026-12-14T10:00:00Z"}}])")
            << QStringLiteral("false");
        QTest::addRow("read before the last message")
            << rooms(
                   R"([{"last_message_time": "2026-12-14T10:00:01Z", "last_read_at": {"u": "2026-12-14T10:00:00Z"}}])")
            << QStringLiteral("true");
        QTest::addRow("zones are compared as instants")
            << rooms(
                   R"([{"last_message_time": "2026-12-14T19:00:00+09:00", "last_read_at": {"u": "2026-12-14T10:00:00Z"}}])")
            << QStringLiteral("false");
        QTest::addRow("the second room is unread")
            << rooms(
                   R"([{"last_message_time": "2026-12-14T10:00:00Z", "last_read_at": {"u": "2026-12-14T10:00:00Z"}},
                         {"last_message_time": "2026-12-14T11:00:00Z", "last_read_at": {"u": "2026-12-14T10:00:00Z"}}])")
            << QStringLiteral("true");
        QTest::addRow("no entry for the user")
            << rooms(
                   R"([{"last_message_time": "2026-12-14T10:00:00Z", "last_read_at": {"other": "2026-12-14T10:00:00Z"}}])")
            << QStringLiteral("error");
        QTest::addRow("no message time")
            << rooms(R"([{"last_message_time": null, "last_read_at": {"u": "2026-12-14T10:00:00Z"}}])")
            << QStringLiteral("error");
    }

    void unreadRoom()
    {
        QFETCH(QJsonArray, list);
        QFETCH(QString, outcome);
        if (outcome == QLatin1String("error")) {
            QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::hasUnreadRoom(list, QStringLiteral("u")));
            return;
        }
        QCOMPARE(hl::hasUnreadRoom(list, QStringLiteral("u")), outcome == QLatin1String("true"));
    }

    void followsTheRoomsOfTheUser()
    {
        const QString minji =
            hl::test::createAccount(QStringLiteral("minji@example.com"), QStringLiteral("민지"));
        const QString junho =
            hl::test::createAccount(QStringLiteral("junho@example.com"), QStringLiteral("준호"));
        AppSession app;
        app.signIn(QStringLiteral("minji@example.com"));
        const auto &indicator = hl::hasNewMessageStreamProvider(minji);
        hl::Subscription watch = hl::test::providers().watch(indicator, [] {});
        QTRY_COMPARE(hl::test::providers().read(indicator).valueOrNull(), std::optional<bool>(false));

        const QString room = LocalBackend::instance().sqlValue(
            QStringLiteral(
                "insert into public.chat_rooms (participant_ids, last_message_time, last_read_at) values "
                "(array[$1, $2]::uuid[], '2026-12-14T10:00:01Z', jsonb_build_object($1::text, "
                "'2026-12-14T10:00:00Z')) returning id"),
            {minji, junho});
        QTRY_COMPARE(hl::test::providers().read(indicator).valueOrNull(), std::optional<bool>(true));

        LocalBackend::instance().sql(
            QStringLiteral("update public.chat_rooms set last_read_at = last_read_at || "
                           "jsonb_build_object($2::text, '2026-12-14T10:00:01Z') where id = $1"),
            {room, minji});
        QTRY_COMPARE(hl::test::providers().read(indicator).valueOrNull(), std::optional<bool>(false));
    }
};

HL_REGISTER_TEST(NewMessageIndicatorTest);
#include "tst_new_message_indicator.moc"
