/*
 * Puts the calendar page into two rich states, the user search and the projects drawer, and takes
 * a checked screenshot of each. Each test writes its data to the local backend first, builds the
 * page on alice's providers, opens the part in question with a real mouse click and then waits
 * until the models hold everything the picture should show. Those waits are the heart of it: a
 * screenshot taken too early would catch missing avatars or empty labels and differ from run to
 * run.
 */
#include "features/calendar/repo/appointment_repository.h"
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
#include "ui/richtext/image_store.h"
#include "ui/row_view.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using hl::CalendarScreen;
using hl::test::SignedInUser;


class TestCalendarPageScreens : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Both tests sign in some of the same addresses and count rows exactly, so data left by an
    // earlier test would upset them.
    void init() { hl::test::LocalBackend::instance().reset(); }

    // The user search over the page: three people, one of them followed, two with pictures.
    void followOverlay()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        SignedInUser bob(QStringLiteral("bob@example.com"));
        SignedInUser carol(QStringLiteral("carol@example.com"));
        // Dave is given neither a picture nor a follow, so the grid also shows a plain card.
        SignedInUser dave(QStringLiteral("dave@example.com"));
        hl::test::FakeWebSite site;
        QStringList pictures;
        // Each user is paired with a colour, and the user's id names the picture, so the paths
        // cannot collide. The full addresses are kept in the pictures list for the wait on the
        // image store further down.
        for (const auto &[user, colour] :
             {std::pair{&bob, QColor(0x00, 0x89, 0x7B)}, std::pair{&carol, QColor(0xF4, 0x51, 0x1E)}}) {
            const QString path = QStringLiteral("/%1.png").arg(user->userId());
            site.setPage(path, hl::test::solidPicturePng(colour), "image/png");
            pictures.append(site.url(path).toString());
            hl::test::LocalBackend::instance().sql(
                QStringLiteral("update public.users set has_avatar = true, avatar_url = $1 where id = $2"),
                {pictures.last(), user->userId()});
        }
        // Alice follows carol alone, which gives one followed card among three and a second row on
        // the timeline.
        hl::test::waitFor(alice.client()
                              .from(QStringLiteral("user_follows"))
                              .insert(QJsonObject{{QStringLiteral("follower_id"), alice.userId()},
                                                  {QStringLiteral("following_id"), carol.userId()}})
                              .execute());
        CalendarScreen screen(alice.providers());
        screen.resize(1280, 800);
        screen.show();
        QTest::mouseClick(&screen.searchField(), Qt::LeftButton);
        // The conditions run from left to right: the overlay must exist before its cards are read,
        // and three rows must be there before at(1) is. That second card is carol's, the one
        // expected to show as followed.
        QTRY_VERIFY_WITH_TIMEOUT(screen.followOverlay() && screen.followOverlay()->cards().rowCount() == 3 &&
                                     screen.followOverlay()->cards().rows().at(1).following,
                                 20000);
        // Alice's own row and carol's.
        QTRY_COMPARE_WITH_TIMEOUT(screen.timelineView().resources().size(), 2, 20000);
        // Taken from the providers the page was built on, so the wait below asks the store about
        // the very addresses written to the user rows. Each of them has to be Ready before the
        // screenshot.
        const auto images = alice.providers().read(hl::richtext::imageStoreProvider);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(pictures.cbegin(), pictures.cend(),
                                             [&](const QString &url) {
                                                 return images->picture(url).status ==
                                                        hl::richtext::ImageStore::Status::Ready;
                                             }),
                                 20000);
        // A loaded picture still has to reach the timeline, so carol's row is checked separately.
        QTRY_VERIFY(!screen.timelineView().resources().at(1).avatar.isNull());
        // An empty string means success; otherwise the text says what is wrong, and QVERIFY2
        // prints it with the failure.
        const QString problem = hl::test::checkedScreenshot(screen, QStringLiteral("calendar_follow.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The projects drawer with a shared project open: a to-do given to bob with an appointment ahead,
    // and a done one.
    void projectsDrawer()
    {
        SignedInUser alice(QStringLiteral("alice@example.com"));
        SignedInUser bob(QStringLiteral("bob@example.com"));
        const auto projects = alice.providers().read(hl::projectRepository);
        // A second project beside the shared one, with no collaborators, so that the list holds
        // more than the project being opened.
        hl::test::waitFor(projects->createProject(hl::defaultProjectTitle, alice.userId(), {}));
        const hl::ProjectModel launch = hl::test::waitFor(
            projects->createProject(QStringLiteral("출시 준비"), alice.userId(), {bob.userId()}));
        hl::AppointmentModel meeting;
        meeting.creatorId = alice.userId();
        meeting.partnerId = {alice.userId()};
        meeting.title = QStringLiteral("검토 회의");
        meeting.color = QColor(0x33, 0x66, 0x99);
        meeting.createdAt = QDateTime::currentDateTime();
        // The extra minute keeps the start more than three full days ahead while the test runs:
        // read 20 seconds after createdAt, it is still 3 days and 40 seconds away.
        meeting.startTime = meeting.createdAt.addDays(3).addSecs(60);
        meeting.endTime = meeting.startTime.addSecs(3600);
        // The appointment is stored first because the to-do below refers to it by the id returned
        // here.
        const QString meetingId =
            hl::test::waitFor(hl::AppointmentRepository(alice.client()).insertAppointment(meeting));
        hl::test::waitFor(
            projects->addTodo(launch.id, QStringLiteral("릴리스 노트 쓰기"), meetingId, bob.userId()));
        // The to-do is created open and then toggled, which is why its model is kept: toggleTodo
        // needs the id.
        const hl::TodoModel done = hl::test::waitFor(
            projects->addTodo(launch.id, QStringLiteral("빌드 확인"), std::nullopt, alice.userId()));
        hl::test::waitFor(projects->toggleTodo(done.id, true));
        // Neither an appointment nor an assignee, so the drawer also has a bare to-do to draw.
        hl::test::waitFor(
            projects->addTodo(launch.id, QStringLiteral("디자인 검토"), std::nullopt, std::nullopt));

        CalendarScreen screen(alice.providers());
        screen.resize(1280, 800);
        screen.show();
        QTest::mouseClick(&screen.projectsButton(), Qt::LeftButton);
        hl::ProjectsDrawer &drawer = screen.projectsDrawer();
        hl::ProjectsDrawerModel &open = drawer.inProgress();
        // Model rows are counted here, not projects: four with two projects stored, and eight once
        // the click below has opened the one with three to-dos.
        QTRY_COMPARE_WITH_TIMEOUT(open.rowCount(), 4, 20000);
        // Measured once the rows have settled at four, since rows still arriving could move the
        // header away from the point that is clicked.
        const QRect header = drawer.inProgressView().visualRect(open.index(open.rowOfKey(launch.id)));
        QTest::mouseClick(drawer.inProgressView().viewport(), Qt::LeftButton, {},
                          QPoint(header.left() + 40, header.center().y()));
        QTRY_COMPARE(open.rowCount(), 8);
        // Looks at the row right below the project's header, where the to-do with both bob and the
        // meeting is expected. The row can exist before its two texts do, so both are polled. The
        // header's position is looked up anew on each try, in case rows above it change.
        QTRY_VERIFY_WITH_TIMEOUT(!open.index(open.rowOfKey(launch.id) + 1)
                                         .data(hl::ProjectsDrawerModel::AssigneeRole)
                                         .toString()
                                         .isEmpty() &&
                                     !open.index(open.rowOfKey(launch.id) + 1)
                                          .data(hl::ProjectsDrawerModel::AppointmentStatusRole)
                                          .toString()
                                          .isEmpty(),
                                 20000);
        const QString problem = hl::test::checkedScreenshot(
            screen, QStringLiteral("calendar_projects_drawer.png"), QStringLiteral("🔥 프로젝트 관리"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

HL_REGISTER_TEST(TestCalendarPageScreens);
#include "tst_calendar_page_screens.moc"
