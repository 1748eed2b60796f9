/*
 * These tests check which mentions become desktop toasts, first with the pure functions that pick
 * new mentions and word the message, then from end to end. There, rows inserted into the local
 * backend arrive through the mention stream while the navigation frame is shown, and the resulting
 * toasts land in a recording notifier. Only mentions arriving after the stream's first load may be
 * announced, so that test waits for the load before inserting more. The last tests cover how a
 * database row is read into a mention or rejected.
 */
#include "base/state/provider_container.h"
#include "features/mentions/models/mention_model.h"
#include "features/mentions/view_models/mention_view_model.h"
#include "features/shell/view_models/mention_alerts.h"
#include "features/shell/views/main_navigation.h"
#include "features/shell/views/navigation_rail.h"
#include "notify/notification_service.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/backend/local_backend.h"
#include "support/shell/recording_desktop_notifier.h"
#include "support/test_providers.h"
#include "support/test_registry.h"

#include <QSet>
#include <QTest>

#include <memory>

using hl::MentionAlerts;
using hl::MentionModel;
using hl::test::AppSession;
using hl::test::LocalBackend;
using hl::test::PageHost;

namespace {

// Toasts show about a second after the mention arrives; this leaves room for the stream too.
constexpr int toastTimeoutMs = 15000;

// Only the id is filled in and the other fields keep their defaults, so the newMentions table is
// decided by ids alone.
QList<MentionModel> mentions(const QStringList &ids)
{
    QList<MentionModel> list;
    for (const QString &id : ids)
        list.append(MentionModel{.id = id});
    return list;
}

// List order is kept, because the comparison below checks the order of new mentions as well as
// which ones they are.
QStringList idsOf(const QList<MentionModel> &list)
{
    QStringList ids;
    for (const MentionModel &mention : list)
        ids << mention.id;
    return ids;
}

// Mentions from `from` to `to`, written as a comment reply would; returns their ids.
QStringList insertMentions(const QString &from, const QString &to, int count)
{
    QStringList ids;
    // A single statement inserts all the rows, one for each number from 1 to count, so several
    // mentions can reach the stream as one change.
    const QList<QStringList> rows = LocalBackend::instance().sql(
        QStringLiteral(
            "insert into public.mentions (id, comment_id, from_user_id, to_user_id, board_id, content) "
            "select gen_random_uuid(), 'comment', $1, $2, 'note', '답글' from generate_series(1, $3) "
            "returning id"),
        {from, to, count});
    for (const QStringList &row : rows)
        ids << row.first();
    return ids;
}

// Tags come out in the order the toasts were shown, which lets a caller skip the ones it has
// already checked.
QStringList tagsOf(const QList<hl::DesktopNotification> &shown)
{
    QStringList tags;
    for (const hl::DesktopNotification &toast : shown)
        tags << toast.tag;
    return tags;
}

} // namespace

class MentionAlertsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    // The expected result is the ids in current that previous lacks, in current's order. With
    // previous [b] and current [d, c, b], b is known and [d, c] remains. Changed or deleted rows
    // give nothing.
    void newMentions_data()
    {
        QTest::addColumn<QStringList>("previous");
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QStringList>("arrived");
        QTest::addRow("first mention") << QStringList() << QStringList{"a"} << QStringList{"a"};
        QTest::addRow("one more, newest first")
            << QStringList{"a"} << QStringList{"b", "a"} << QStringList{"b"};
        QTest::addRow("two at once keep their order")
            << QStringList{"b"} << QStringList{"d", "c", "b"} << QStringList{"d", "c"};
        QTest::addRow("a row changed, none new")
            << QStringList{"a", "b"} << QStringList{"a", "b"} << QStringList();
        QTest::addRow("a row went away") << QStringList{"a", "b"} << QStringList{"a"} << QStringList();
    }

    void newMentions()
    {
        QFETCH(QStringList, previous);
        QFETCH(QStringList, current);
        QFETCH(QStringList, arrived);
        QCOMPARE(idsOf(MentionAlerts::newMentions(mentions(previous), mentions(current))), arrived);
    }

    void body()
    {
        // The first argument is the one who wrote the mention and the second the one mentioned;
        // swapping them would still give a plausible sentence.
        QCOMPARE(MentionAlerts::body(QStringLiteral("준호"), QStringLiteral("민지")),
                 QStringLiteral("준호님이 민지님을 멘션했습니다."));
    }

    void onlyMentionsArrivingWhileTheRailIsShownAreAnnounced()
    {
        const QString minji =
            hl::test::createAccount(QStringLiteral("minji@example.com"), QStringLiteral("민지"));
        const QString junho =
            hl::test::createAccount(QStringLiteral("junho@example.com"), QStringLiteral("준호"));
        // These three exist before sign-in and must never be announced; they form the starting
        // list that later arrivals are compared with.
        insertMentions(junho, minji, 3);
        auto notifier = std::make_shared<hl::test::RecordingDesktopNotifier>();
        AppSession app;
        // The notifier is swapped before signing in and building the frame, so that no toast can
        // go to the real desktop.
        hl::test::providers().read(hl::notificationServiceProvider)->setNotifier(notifier);
        app.signIn(QStringLiteral("minji@example.com"));
        auto *frame = new hl::MainNavigation(hl::test::providers());
        PageHost host(frame);
        QTRY_VERIFY(frame->rail()->isVisible());
        // A stream that is still loading counts as an empty list here, so the wait ends only when
        // all three rows are in. Without it, the next insert could become part of the first load
        // and never be announced.
        QTRY_COMPARE(hl::test::providers()
                         .read(hl::mentionStreamProvider(minji))
                         .valueOrNull()
                         .value_or(QList<MentionModel>())
                         .size(),
                     3);

        const QString first = insertMentions(junho, minji, 1).first();
        // A count of 1 and not 4 shows that the three older mentions stayed silent.
        QTRY_COMPARE_WITH_TIMEOUT(notifier->shown.size(), 1, toastTimeoutMs);
        const hl::DesktopNotification toast = notifier->shown.first();
        QCOMPARE(toast.title, QStringLiteral("새로운 멘션!"));
        QCOMPARE(toast.body, QStringLiteral("준호님이 민지님을 멘션했습니다."));
        // The mention's id serves as the toast's tag, which gives each mention a toast of its own.
        QCOMPARE(toast.tag, first);
        QCOMPARE(toast.group, QStringLiteral("default_group"));

        // A changed row and a new one: only the new one is announced.
        LocalBackend::instance().sql(
            QStringLiteral("update public.mentions set is_read = true where id = $1"), {first});
        const QString second = insertMentions(junho, minji, 1).first();
        QTRY_COMPARE_WITH_TIMEOUT(notifier->shown.size(), 2, toastTimeoutMs);
        // Had the changed row been announced, its tag would be the repeated first id, and this
        // comparison would fail.
        QCOMPARE(notifier->shown.last().tag, second);

        // Two in one change: two toasts.
        const QStringList pair = insertMentions(junho, minji, 2);
        QTRY_COMPARE_WITH_TIMEOUT(notifier->shown.size(), 4, toastTimeoutMs);
        const QStringList tags = tagsOf(notifier->shown);
        // The first two tags were checked above and are skipped. Sets are compared because the
        // order within the pair is left open.
        QCOMPARE(QSet<QString>(tags.begin() + 2, tags.end()), QSet<QString>(pair.begin(), pair.end()));
        // Four different tags among four toasts mean that no mention was announced twice.
        QCOMPARE(QSet<QString>(tags.begin(), tags.end()).size(), 4);
    }

    void mentionRow_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<bool>("readable");
        // This is the smallest readable row, without flags or alias. The other rows copy it and
        // alter only what they are about, so a rejection points to that one change.
        const QJsonObject full{{"id", "m1"},           {"comment_id", "c1"},
                               {"from_user_id", "u1"}, {"to_user_id", "u2"},
                               {"board_id", "b1"},     {"created_at", "2026-12-14T13:05:00Z"},
                               {"content", "답글"}};
        QTest::addRow("required columns only") << full << true;
        QJsonObject nulls = full;
        nulls.insert("is_read", QJsonValue::Null);
        nulls.insert("is_anonymous", QJsonValue::Null);
        nulls.insert("anonymous_name", QJsonValue::Null);
        QTest::addRow("null flags and alias") << nulls << true;
        QJsonObject noContent = full;
        noContent.remove("content");
        QTest::addRow("no content") << noContent << false;
        // A number is not turned into text: an id of 7 must be rejected, not read as "7".
        QJsonObject numericId = full;
        numericId.insert("id", 7);
        QTest::addRow("id not a text") << numericId << false;
        QJsonObject badDate = full;
        badDate.insert("created_at", "yesterday");
        QTest::addRow("created_at not a date") << badDate << false;
        QJsonObject textFlag = full;
        textFlag.insert("is_read", "yes");
        QTest::addRow("flag not true or false") << textFlag << false;
    }

    void mentionRow()
    {
        QFETCH(QJsonObject, row);
        QFETCH(bool, readable);
        if (!readable) {
            // An unreadable row has to throw the application's own exception, not give a
            // half-filled mention.
            QVERIFY_THROWS_EXCEPTION(hl::AppException, MentionModel::fromJson(row));
            return;
        }
        const MentionModel mention = MentionModel::fromJson(row);
        QCOMPARE(mention.id, QStringLiteral("m1"));
        QCOMPARE(mention.fromUserId, QStringLiteral("u1"));
        QCOMPARE(mention.toUserId, QStringLiteral("u2"));
        // Both readable rows reach these checks, so a missing flag and a null one must each read
        // as false, and a missing or null alias as no value.
        QVERIFY(!mention.isRead);
        QCOMPARE(mention.anonymousName, std::nullopt);
    }
};

HL_REGISTER_TEST(MentionAlertsTest);
#include "tst_mention_alerts.moc"
