/*
 * Runs the project repository, the live project list and the user list against a local backend,
 * with Alice, Bob and Carol each signed in through a provider container of their own. Writes go
 * through the repository, the project actions or the raw REST client. Results are read back
 * through the live stream or, where the stored row itself matters, by SQL. The backend is reset
 * before each test, so each one creates the projects it needs.
 */
#include "calendar_people.h"
#include "features/calendar/repo/project_repository.h"
#include "features/calendar/view_models/project_view_model.h"
#include "features/calendar/view_models/user_list_view_model.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include "backend/supabase_client.h"
#include "support/async_wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using hl::ProjectModel;
using hl::test::CalendarPeople;
using hl::test::LocalBackend;

namespace {

constexpr int projectTimeoutMs = 20000;

// Keeps the order of the list, since the test compares the order of the projects as well as their
// titles.
QStringList titlesOf(const QList<ProjectModel> &projects)
{
    QStringList titles;
    for (const ProjectModel &project : projects)
        titles.append(project.title);
    return titles;
}

// The projects shown now; none while loading.
QList<ProjectModel> shown(hl::ProviderContainer &providers)
{
    // This reads the state at the moment of the call. The QTRY macros evaluate their expression
    // again on each poll, so calling shown() inside them picks up later stream updates.
    const hl::AsyncValue<QList<ProjectModel>> projects = providers.read(hl::projectsStreamProvider);
    return projects.hasValue() ? projects.value() : QList<ProjectModel>();
}

} // namespace

// Projects with their to-dos, and the people a user may pick, over the local backend.
class ProjectDataTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs init() before each data row too, so the six stranger writes below each start
    // from an empty slate of their own.
    void init() { LocalBackend::instance().reset(); }

    void ownProjectsFirstThenSharedWithTheirTodos()
    {
        CalendarPeople people;
        hl::ProviderContainer &bobs = people.bob.providers();
        const auto alices = people.alice.providers().read(hl::projectRepository);
        // waitFor returns once the write has finished, so Alice's rows exist before Bob starts to
        // watch.
        const ProjectModel shared = hl::test::waitFor(
            alices->createProject(QStringLiteral("Trip"), people.alice.userId(), {people.bob.userId()}));
        hl::test::waitFor(
            alices->addTodo(shared.id, QStringLiteral("Tickets"), std::nullopt, people.bob.userId()));
        // Bob has no part in this one. The comparison with exactly two titles below would fail if
        // it showed up in his list.
        hl::test::waitFor(alices->createProject(QStringLiteral("Alice only"), people.alice.userId(), {}));

        // The callback is empty because the test polls through shown(); the subscription stays in
        // scope to the end of the test.
        const hl::Subscription live = bobs.watch(hl::projectsStreamProvider, [] {});
        const std::shared_ptr<hl::ProjectActions> actions = bobs.read(hl::projectProvider);
        hl::test::waitFor(actions->addProject(QStringLiteral("오늘의 할일"), {}));
        QTRY_COMPARE_WITH_TIMEOUT(titlesOf(shown(bobs)),
                                  QStringList({QStringLiteral("오늘의 할일"), QStringLiteral("Trip")}),
                                  projectTimeoutMs);
        // Position 1 is certain here, as the comparison above has just established the order:
        // Bob's own project, then the one Alice shares with him.
        const ProjectModel trip = shown(bobs).at(1);
        QCOMPARE(trip.todos.size(), 1);
        QCOMPARE(trip.todos.first().assigneeId, std::optional<QString>(people.bob.userId()));

        hl::test::waitFor(actions->toggleTodo(trip.id, trip.todos.first().id));
        // The size is tested first so that at(1) is not evaluated on a shorter list; shown()
        // returns an empty one while the stream has no value.
        QTRY_VERIFY_WITH_TIMEOUT(shown(bobs).size() == 2 && shown(bobs).at(1).todos.first().isCompleted,
                                 projectTimeoutMs);

        // Only its creator deletes a project; a collaborator's delete is refused, not reported as done.
        QVERIFY(!hl::test::failureOf(actions->deleteProject(trip.id)).isEmpty());
        // Asks the database itself, since the stream could still be showing an older list. The
        // count comes back as text.
        QCOMPARE(LocalBackend::instance().sqlValue(
                     QStringLiteral("select count(*) from public.projects where id = $1"), {trip.id}),
                 QStringLiteral("1"));
    }

    // Someone who neither created a project nor collaborates on it can change nothing of it or its
    // to-dos through the REST API: every write is refused or matches no row, and the rows stay.
    void strangersCannotWriteAProject_data()
    {
        QTest::addColumn<QString>("write");
        // These names serve as row labels and as the values the test branches on. A name that
        // matches no branch there would run as "delete to-do", so both places must change
        // together.
        for (const char *write :
             {"rename", "complete", "delete", "add to-do", "toggle to-do", "delete to-do"})
            QTest::newRow(write) << QString::fromLatin1(write);
    }

    // Takes a snapshot of the project, tries one write as Carol, and takes the same snapshot
    // again.
    void strangersCannotWriteAProject()
    {
        QFETCH(QString, write);
        CalendarPeople people;
        const auto alices = people.alice.providers().read(hl::projectRepository);
        const ProjectModel project = hl::test::waitFor(
            alices->createProject(QStringLiteral("Trip"), people.alice.userId(), {people.bob.userId()}));
        const hl::TodoModel todo = hl::test::waitFor(
            alices->addTodo(project.id, QStringLiteral("Tickets"), std::nullopt, std::nullopt));
        // Folds what the six writes could change into one string: a project "Trip" with one open
        // to-do reads "Tripfalse1false". A rename changes the start, an added to-do the count, a
        // toggle one of the flags. If the project or its only to-do were deleted, the inner join
        // would yield no row at all.
        const QString before = LocalBackend::instance().sqlValue(
            QStringLiteral("select p.title || p.is_completed || count(t.id) || bool_or(t.is_completed) "
                           "from public.projects p join public.project_todos t on t.project_id = p.id "
                           "where p.id = $1 group by p.id"),
            {project.id});

        // Carol did not create the project and is not among its collaborators. Using her REST
        // client directly leaves out the repository, so what is tested is the backend's own
        // answer.
        hl::backend::SupabaseClient &carol = people.carol.client();
        const QString projects = QStringLiteral("projects");
        const QString todos = QStringLiteral("project_todos");
        const QString id = QStringLiteral("id");
        QString failure;
        QJsonArray written;
        try {
            // In each branch select() asks for the touched rows to be returned, so an empty array
            // means that the write matched nothing.
            if (write == u"rename")
                written = hl::test::waitFor(carol.from(projects)
                                                .update({{QStringLiteral("title"), QStringLiteral("Mine")}})
                                                .eq(id, project.id)
                                                .select()
                                                .execute());
            else if (write == u"complete")
                written = hl::test::waitFor(carol.from(projects)
                                                .update({{QStringLiteral("is_completed"), true}})
                                                .eq(id, project.id)
                                                .select()
                                                .execute());
            else if (write == u"delete")
                written = hl::test::waitFor(
                    carol.from(projects).deleteRows().eq(id, project.id).select().execute());
            else if (write == u"add to-do")
                written = hl::test::waitFor(
                    carol.from(todos)
                        .insert(QJsonObject{{QStringLiteral("project_id"), project.id},
                                            {QStringLiteral("content"), QStringLiteral("Sneaky")}})
                        .select()
                        .execute());
            else if (write == u"toggle to-do")
                written = hl::test::waitFor(carol.from(todos)
                                                .update({{QStringLiteral("is_completed"), true}})
                                                .eq(id, todo.id)
                                                .select()
                                                .execute());
            else
                written =
                    hl::test::waitFor(carol.from(todos).deleteRows().eq(id, todo.id).select().execute());
        } catch (const std::exception &error) {
            // A refusal arrives as an exception from waitFor. It is kept as text rather than
            // failing the test, because being refused is one of the two accepted outcomes.
            failure = QString::fromUtf8(error.what());
        }
        // This looks at what Carol was told; the comparison after it looks at what is stored, so a
        // write that took effect without being reported would still be noticed.
        QVERIFY2(!failure.isEmpty() || written.isEmpty(), "a stranger's write reached a row");
        // Must stay the same query as the one that filled before, or the two strings would differ
        // with no write at all.
        QCOMPARE(
            LocalBackend::instance().sqlValue(
                QStringLiteral("select p.title || p.is_completed || count(t.id) || bool_or(t.is_completed) "
                               "from public.projects p join public.project_todos t on t.project_id = p.id "
                               "where p.id = $1 group by p.id"),
                {project.id}),
            before);
    }

    // Alice asks for the list with her own id and gets the other two people, without herself.
    // Their profiles must come with neither a refresh token nor a message lock number.
    void userListLeavesOutTheKey()
    {
        CalendarPeople people;
        hl::ProviderContainer &providers = people.alice.providers();
        const QList<hl::UserProfileModel> users =
            hl::test::waitFor(providers.future(hl::userListProvider(people.alice.userId())));
        QStringList names;
        for (const hl::UserProfileModel &user : users) {
            names.append(user.userName);
            QVERIFY(!user.googleRefreshToken && !user.messageLockNumber);
        }
        // Sorted so that the check does not depend on the order in which the backend returns the
        // users.
        names.sort();
        QCOMPARE(names, QStringList({QStringLiteral("bob"), QStringLiteral("carol")}));
    }
};

HL_REGISTER_TEST(ProjectDataTest);
#include "tst_project_data.moc"
