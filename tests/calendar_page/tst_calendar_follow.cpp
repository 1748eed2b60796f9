/*
 * Checks the user search on the calendar page and what following somebody does to the timeline.
 * The helpers look at the page through its models: a card is found by user id in the open overlay,
 * its follow state is read from a role, and a press is aimed at the button inside the card's cell.
 * The follow test depends on its order: bob's appointments are stored before the page exists, the
 * overlay is opened before a card is pressed, and each outcome is polled before the next press.
 * The name filter is tested on its own, with a list of users and no page.
 */
#include "features/calendar/repo/appointment_repository.h"
#include "features/calendar/views/calendar_entries_model.h"
#include "features/calendar/views/calendar_screen.h"
#include "features/calendar/views/follow_card_delegate.h"
#include "features/calendar/views/follow_cards_model.h"
#include "features/calendar/views/follow_overlay.h"
#include "features/calendar/views/timeline_view.h"
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"
#include "ui/row_view.h"

#include <QLineEdit>
#include <QTest>

#include <algorithm>

using hl::CalendarScreen;
using hl::FollowCardsModel;
using hl::test::SignedInUser;

namespace {

// An hour-long appointment that starts an hour from now. Two calls that differ in the imported
// argument give rows alike but for title and import marks, so a difference in what the page shows
// comes down to those.
hl::AppointmentModel followRowOf(const QString &creator, const QString &title, bool imported)
{
    hl::AppointmentModel row;
    row.creatorId = creator;
    row.partnerId = {creator};
    row.title = title;
    row.color = QColor(0x33, 0x66, 0x99);
    row.createdAt = QDateTime::currentDateTime();
    row.startTime = row.createdAt.addSecs(3600);
    row.endTime = row.startTime.addSecs(3600);
    if (imported) {
        // An imported row carries both marks, the event id and the flag.
        row.googleEventId = QStringLiteral("bob-event");
        row.importedFromGoogle = true;
    }
    return row;
}

// Sorted, so a comparison does not depend on the order of the model's rows.
QStringList subjectsOn(const CalendarScreen &screen)
{
    QStringList subjects;
    for (const hl::CalendarEntry &entry : screen.entriesModel().rows())
        subjects.append(entry.subject);
    subjects.sort();
    return subjects;
}

// Left in the timeline's order, so a comparison also checks who comes first.
QStringList resourceNamesOn(CalendarScreen &screen)
{
    QStringList names;
    for (const hl::CalendarResource &resource : screen.timelineView().resources())
        names.append(resource.displayName);
    return names;
}

hl::UserProfileModel person(const QString &id, const QString &name, const QString &email)
{
    hl::UserProfileModel user;
    user.id = id;
    user.userName = name;
    user.email = email;
    return user;
}

// The card of that user in the open search, or none.
QModelIndex cardOf(CalendarScreen &screen, const QString &userId)
{
    // The overlay is null while the search is closed; an invalid index then stands for "no card",
    // as it does for a user who is not listed.
    hl::FollowOverlay *overlay = screen.followOverlay();
    if (!overlay)
        return {};
    const FollowCardsModel &cards = overlay->cards();
    for (int row = 0; row < cards.rowCount(); ++row) {
        if (cards.rowAt(row).id == userId)
            return cards.index(row);
    }
    return {};
}

// Gives -1 when there is no card, so a test can poll this from the moment the search opens, before
// the users have loaded.
int followStateOf(CalendarScreen &screen, const QString &userId)
{
    const QModelIndex card = cardOf(screen, userId);
    return card.isValid() ? card.data(FollowCardsModel::FollowStateRole).toInt() : -1;
}

// Needs an open search that already lists the user. The button belongs to the delegate and is no
// widget of its own, so its place is worked out from the card's cell and the click is sent to the
// viewport.
void pressFollowOf(CalendarScreen &screen, const QString &userId)
{
    hl::RowView &grid = screen.followOverlay()->grid();
    const QRect cell = grid.visualRect(cardOf(screen, userId));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, hl::FollowCardDelegate::buttonRect(cell).center());
}

} // namespace

class TestCalendarFollow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { hl::test::LocalBackend::instance().reset(); }

    // The search keeps users whose name holds the query, case aside; the address is not searched.
    void searchMatchesNamesOnly_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        // Ids are expected in the order of the input list, so this row also fixes that the filter
        // keeps that order.
        QTest::newRow("everyone") << QString() << QStringList{QStringLiteral("1"), QStringLiteral("2")};
        QTest::newRow("capitals") << QStringLiteral("BO") << QStringList{QStringLiteral("1")};
        // Both addresses contain "example" and neither name does, so a filter that looked at
        // addresses would return two ids here instead of none.
        QTest::newRow("address") << QStringLiteral("example") << QStringList();
    }

    void searchMatchesNamesOnly()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        const QList<hl::UserProfileModel> users{
            person(QStringLiteral("1"), QStringLiteral("bob"), QStringLiteral("b@example.com")),
            person(QStringLiteral("2"), QStringLiteral("carol"), QStringLiteral("c@example.com"))};
        QStringList ids;
        // rowsOf is called on the class, without a model, an overlay or a signed-in user.
        for (const hl::FollowCardRow &row : FollowCardsModel::rowsOf(users, query, std::nullopt))
            ids.append(row.id);
        QCOMPARE(ids, found);
    }

    // Following bob from the search adds his row to the timeline with his own appointment, never the
    // one imported from his Google calendar; unfollowing takes both away again.
    void followingShowsOnlyWhatWasNotImported()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        SignedInUser bob(QStringLiteral("bob@example.com"));
        hl::AppointmentRepository bobRows(bob.client());
        // Bob stores both rows through his own client, before alice's page exists, so whatever her
        // page later shows of them comes from following him.
        hl::test::waitFor(
            bobRows.insertAppointments({followRowOf(bob.userId(), QStringLiteral("bob own"), false),
                                        followRowOf(bob.userId(), QStringLiteral("bob google"), true)}));

        CalendarScreen screen(alice.providers());
        screen.resize(1200, 800);
        screen.show();
        // Compared without polling: the user's own row, labelled "나" (me), has to be there as soon
        // as the page is shown.
        QCOMPARE(resourceNamesOn(screen), QStringList{QStringLiteral("나")});
        QTest::mouseClick(&screen.searchField(), Qt::LeftButton);
        QVERIFY(screen.followOverlay());
        QTRY_COMPARE_WITH_TIMEOUT(followStateOf(screen, bob.userId()), int(FollowCardsModel::NotFollowing),
                                  10000);
        // Checked after bob's card has arrived, since a list that is still empty would pass for
        // the wrong reason.
        QVERIFY(!cardOf(screen, alice.userId()).isValid());

        pressFollowOf(screen, bob.userId());
        QTRY_COMPARE_WITH_TIMEOUT(followStateOf(screen, bob.userId()), int(FollowCardsModel::Following),
                                  10000);
        // The card, the timeline row and the appointments are waited for one by one, so a failure
        // tells which of them did not follow.
        QTRY_COMPARE_WITH_TIMEOUT(resourceNamesOn(screen).size(), 2, 10000);
        // The whole list is compared, so an imported "bob google" next to the expected subject
        // would fail the test.
        QTRY_COMPARE_WITH_TIMEOUT(subjectsOn(screen), QStringList{QStringLiteral("bob own")}, 10000);
        // The wait for two names above makes at(1) valid; the followed person comes after the
        // user's own row.
        QCOMPARE(screen.timelineView().resources().at(1).id, bob.userId());

        // The same button now undoes the follow, so the state has to have reached Following before
        // this press.
        pressFollowOf(screen, bob.userId());
        QTRY_COMPARE_WITH_TIMEOUT(followStateOf(screen, bob.userId()), int(FollowCardsModel::NotFollowing),
                                  10000);
        QTRY_COMPARE_WITH_TIMEOUT(resourceNamesOn(screen), QStringList{QStringLiteral("나")}, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(subjectsOn(screen).isEmpty(), 10000);

        // A second press into the field closes the search.
        QTest::mouseClick(&screen.searchField(), Qt::LeftButton);
        // No polling here: the overlay must be gone by the time the click returns.
        QVERIFY(!screen.followOverlay());
    }
};

HL_REGISTER_TEST(TestCalendarFollow);
#include "tst_calendar_follow.moc"
