// People on the calendar page show their profile pictures: the timeline's rows, the follow grid and
// the projects drawer's collaborators, each once the picture arrives.
#include "features/calendar/repo/project_repository.h"
#include "features/calendar/views/calendar_screen.h"
#include "features/calendar/views/follow_cards_model.h"
#include "features/calendar/views/follow_overlay.h"
#include "features/calendar/views/projects_drawer.h"
#include "features/calendar/views/projects_drawer_model.h"
#include "features/calendar/views/timeline_view.h"
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "support/web_fakes/fake_web_site.h"
#include "support/web_fakes/solid_picture.h"
#include "ui/row_view.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using hl::CalendarScreen;
using hl::test::LocalBackend;
using hl::test::SignedInUser;

namespace {

// Upper bound for each polled wait, in milliseconds. The QTRY macros return as soon as their
// condition holds, so a generous value costs time only in a run that fails.
constexpr int pictureTimeoutMs = 20000;
// Colours nothing else on the page is painted in.
const QColor alicePicture(0xFF, 0x6D, 0x00);
const QColor bobPicture(0x00, 0xC8, 0x53);

// Alice follows bob; both have a picture on a loopback web site.
struct PicturedPeople
{
    // Everything is stored before a test builds its screen: the pictures go on the site first,
    // then the user rows point at them, then the follow is written. A screen made after this
    // constructor finds the complete data on its first load.
    PicturedPeople() : alice(QStringLiteral("alice@example.com")), bob(QStringLiteral("bob@example.com"))
    {
        site.setPage(QStringLiteral("/alice.png"), hl::test::solidPicturePng(alicePicture), "image/png");
        site.setPage(QStringLiteral("/bob.png"), hl::test::solidPicturePng(bobPicture), "image/png");
        // The address ends up on the right person because each path travels with a pointer to its
        // user: alice's row gets the site's address of /alice.png, bob's that of /bob.png. Both
        // values go in as the $1 and $2 parameters of the statement.
        for (const auto &[user, path] : {std::pair{&alice, "/alice.png"}, std::pair{&bob, "/bob.png"}}) {
            LocalBackend::instance().sql(
                QStringLiteral("update public.users set has_avatar = true, avatar_url = $1 where id = $2"),
                {site.url(QString::fromLatin1(path)).toString(), user->userId()});
        }
        // The direction matters: alice is the follower, so bob joins her timeline as a second row.
        // waitFor holds the constructor until the insert has been answered.
        hl::test::waitFor(alice.client()
                              .from(QStringLiteral("user_follows"))
                              .insert(QJsonObject{{QStringLiteral("follower_id"), alice.userId()},
                                                  {QStringLiteral("following_id"), bob.userId()}})
                              .execute());
    }

    // Declared ahead of the users, so it is built before them and destroyed after them.
    hl::test::FakeWebSite site;
    SignedInUser alice;
    SignedInUser bob;
};

} // namespace

class TestCalendarAvatars : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init before each test function. The tests sign in with the same addresses again
    // and again, so each one starts from a reset backend.
    void init() { LocalBackend::instance().reset(); }

    void theTimelineRowsShowEachPersonsPicture()
    {
        PicturedPeople people;
        CalendarScreen screen(people.alice.providers());
        screen.resize(1280, 800);
        screen.show();
        hl::TimelineView &timeline = screen.timelineView();
        // The size is tested first, so the && keeps at(0) and at(1) from being evaluated while the
        // list is still short. A null avatar means the picture has not arrived yet.
        QTRY_VERIFY_WITH_TIMEOUT(timeline.resources().size() == 2 &&
                                     !timeline.resources().at(0).avatar.isNull() &&
                                     !timeline.resources().at(1).avatar.isNull(),
                                 pictureTimeoutMs);
        // Holding the avatars is not enough: counting pixels of each person's own colour shows
        // that the rows really paint them.
        QVERIFY(hl::test::pixelsPaintedIn(*timeline.viewport(), alicePicture) > 300);
        QVERIFY(hl::test::pixelsPaintedIn(*timeline.viewport(), bobPicture) > 300);
    }

    void theFollowGridShowsEachPersonsPicture()
    {
        PicturedPeople people;
        CalendarScreen screen(people.alice.providers());
        screen.resize(1280, 800);
        screen.show();
        QTest::mouseClick(&screen.searchField(), Qt::LeftButton);
        // The overlay pointer is tested before its cards are read. One card is expected from two
        // users, because alice does not appear in her own search.
        QTRY_VERIFY_WITH_TIMEOUT(screen.followOverlay() && screen.followOverlay()->cards().rowCount() == 1,
                                 pictureTimeoutMs);
        // A full circle 80 pixels across covers about 5027 pixels (π × 40²), so the 3000 asked for
        // below is well over half of a face and leaves room for blended edges.
        QWidget *grid = screen.followOverlay()->findChild<hl::RowView *>()->viewport();
        // A face is a circle of 80 pixels across.
        QTRY_VERIFY_WITH_TIMEOUT(hl::test::pixelsPaintedIn(*grid, bobPicture) > 3000, pictureTimeoutMs);
    }

    void theDrawerShowsCollaboratorsAndAssigneesByTheirPictures()
    {
        PicturedPeople people;
        // Read from the same providers that the screen is built on later.
        const auto projects = people.alice.providers().read(hl::projectRepository);
        // Bob is the collaborator here and alice the to-do's assignee below, so the two colours
        // tell the two kinds of picture apart. The returned model supplies the id that the to-do
        // and the row lookup need.
        const hl::ProjectModel shared = hl::test::waitFor(projects->createProject(
            QStringLiteral("출시 준비"), people.alice.userId(), {people.bob.userId()}));
        hl::test::waitFor(
            projects->addTodo(shared.id, QStringLiteral("릴리스 노트"), std::nullopt, people.alice.userId()));
        CalendarScreen screen(people.alice.providers());
        screen.resize(1280, 800);
        screen.show();
        QTest::mouseClick(&screen.projectsButton(), Qt::LeftButton);
        hl::ProjectsDrawer &drawer = screen.projectsDrawer();
        hl::ProjectsDrawerModel &open = drawer.inProgress();
        // rowOfKey is negative until the project has loaded. Measuring the row before that would
        // give an empty rectangle and send the click nowhere useful.
        QTRY_VERIFY_WITH_TIMEOUT(open.rowOfKey(shared.id) >= 0, pictureTimeoutMs);
        // visualRect gives viewport coordinates, which is why the click goes to the viewport and
        // not to the view itself. It lands 40 pixels in from the left at mid-height and opens the
        // project.
        const QRect header = drawer.inProgressView().visualRect(open.index(open.rowOfKey(shared.id)));
        QTest::mouseClick(drawer.inProgressView().viewport(), Qt::LeftButton, {},
                          QPoint(header.left() + 40, header.center().y()));
        // Full circles would cover about 804 pixels at 32 across and 314 at 20 across, so the
        // limits of 400 and 150 each ask for roughly half.
        QWidget *list = drawer.inProgressView().viewport();
        // The collaborator's circle is 32 pixels across, the assignee's 20.
        QTRY_VERIFY_WITH_TIMEOUT(hl::test::pixelsPaintedIn(*list, bobPicture) > 400, pictureTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(hl::test::pixelsPaintedIn(*list, alicePicture) > 150, pictureTimeoutMs);
    }
};

HL_REGISTER_TEST(TestCalendarAvatars);
#include "tst_calendar_avatars.moc"
