/*
 * Runs the notes page against the local backend and checks its relation graph: which notes become
 * vertices, what a click on a vertex opens, and what the area shows when it has nothing to draw.
 * Tests that need rows store them by SQL before the page opens, so its first load finds them; they
 * then go through the sidebar's graph entry and poll until the page settles. The session, the page
 * host and the two account ids are set up anew for each test.
 */
#include "base/state/provider_container.h"
#include "features/collab/views/graph_view_screen.h"
#include "features/collab/views/relation_graph_view.h"
#include "features/notes/view_models/note_workspace_view_model.h"
#include "features/notes/views/note_graph_area.h"
#include "features/notes/views/note_screen.h"
#include "features/notes/views/note_sidebar.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/notes/notes_page.h"
#include "support/screenshot.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "ui/custom_loading_indicator.h"

#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

using hl::NoteGraphArea;
using hl::NoteScreen;
using hl::test::AppSession;
using hl::test::LocalBackend;
using hl::test::PageHost;

namespace {

// Limit for waits on the graph's loading and layout; the QTRY macros used without it give up after
// five seconds.
constexpr int graphTimeoutMs = 20000;

QString graphSql(const QString &query, const QVariantList &params = {})
{
    return LocalBackend::instance().sqlValue(query, params);
}

// Returns the new note's id. The title fills the column and also the first line of the content,
// and `shared` sets both is_shared and can_fork. `minute` spaces the creation times: 1 and 2 give
// notes a minute apart, so their order doesn't hang on how fast the inserts ran.
QString graphNote(const QString &creator, const QString &title, bool shared, int minute)
{
    return graphSql(
        QStringLiteral(
            "insert into public.notes (creator_id, title, content, is_shared, can_fork, created_at) "
            "values ($1::uuid, $2, jsonb_build_array(jsonb_build_object('insert', $2 || E'\\n')), "
            "$3, $3, now() + make_interval(mins => $4::int)) returning id"),
        {creator, title, shared, minute});
}

// A link embed of `creator` in note `source` pointing at `target`.
void graphLink(const QString &source, const QString &target, const QString &creator)
{
    LocalBackend::instance().sql(
        QStringLiteral("insert into public.note_relations (source_note_id, target_note_id, "
                       "creator_id) values ($1, $2, $3)"),
        {source, target, creator});
}

// Sorted because the order of the vertices is not part of what the test checks; the expected ids
// are sorted the same way.
QStringList sortedVertexIds(const hl::GraphViewScreen &graph)
{
    QStringList ids;
    for (const hl::GraphVertex &vertex : graph.graphView()->graph().vertices)
        ids.append(vertex.id);
    ids.sort();
    return ids;
}

// The relation graph in the page's main area, once there is one.
hl::GraphViewScreen *shownGraph(const NoteScreen &screen)
{
    if (!screen.content())
        return nullptr;
    // findChild looks only at descendants, so the content widget itself has to be tried first.
    if (auto *graph = qobject_cast<hl::GraphViewScreen *>(screen.content()))
        return graph;
    return screen.content()->findChild<hl::GraphViewScreen *>();
}

} // namespace

class NoteScreenGraphTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        LocalBackend::instance().reset();
        m_session = std::make_unique<AppSession>();
        m_alice = hl::test::createAccount(QStringLiteral("alice@example.com"), QStringLiteral("alice"));
        m_bob = hl::test::createAccount(QStringLiteral("bob@example.com"), QStringLiteral("bob"));
        m_session->signIn(QStringLiteral("alice@example.com"));
    }

    void cleanup()
    {
        // The page host goes before the session it was opened in, the reverse of how they were
        // made.
        m_host.reset();
        m_session.reset();
    }

    // The graph holds the user's notes and the shared notes of others that the user linked; a tap on
    // such a note opens it, though it is not among the user's own.
    void graphShowsTheNotesOfOthersTheUserLinked()
    {
        // One note for each case: the user's own, another's that is shared and linked, another's
        // that is linked but private, and another's that is shared but not linked. Only the first
        // two may become vertices.
        const QString own = graphNote(m_alice, QStringLiteral("내 노트"), false, 1);
        const QString shared = graphNote(m_bob, QStringLiteral("밥의 공개 노트"), true, 2);
        const QString hidden = graphNote(m_bob, QStringLiteral("밥의 비공개 노트"), false, 3);
        graphNote(m_bob, QStringLiteral("연결 없는 공개 노트"), true, 4);
        graphLink(own, shared, m_alice);
        // The private note gets a link too, so it is missing from the graph because of its sharing
        // state and not for want of a link.
        graphLink(own, hidden, m_alice);

        NoteScreen &screen = openPage();
        screen.sidebar()->graphEntry()->click();
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("graph"));
        hl::GraphViewScreen *graph = nullptr;
        // The lookup is repeated on every poll, since the content key can change before the graph
        // widget exists.
        QTRY_VERIFY_WITH_TIMEOUT((graph = shownGraph(screen)), graphTimeoutMs);
        QStringList expected{own, shared};
        expected.sort();
        QTRY_COMPARE_WITH_TIMEOUT(sortedVertexIds(*graph), expected, graphTimeoutMs);
        // Checked before the click so that the same lookup at the end proves the click brought the
        // note into the workspace.
        QVERIFY(hl::test::providers().read(hl::noteWorkspaceProvider).value().noteIndexOf(shared) < 0);

        // Read and clicked with no layout frame between them: the vertex is where the click lands.
        hl::RelationGraphView *view = graph->graphView();
        // A vertex without a position counts as out of view. The margin of 20 keeps the click off
        // the edges: in a viewport 400 wide, x must lie between 20 and 379.
        const auto inView = [view, &shared] {
            const std::optional<QPoint> at = view->viewportPositionOf(shared);
            return at && view->viewport()->rect().adjusted(20, 20, -20, -20).contains(*at);
        };
        QTRY_VERIFY_WITH_TIMEOUT(inView(), graphTimeoutMs);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, *view->viewportPositionOf(shared));
        QTRY_COMPARE_WITH_TIMEOUT(screen.contentKey(), QStringLiteral("note:") + shared, graphTimeoutMs);
        QVERIFY(hl::test::providers().read(hl::noteWorkspaceProvider).value().noteIndexOf(shared) >= 0);
    }

    void graphAreaSaysWhyItDrawsNothing_data()
    {
        QTest::addColumn<bool>("withNote");
        QTest::addColumn<bool>("linksRefused");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("screenshot");
        QTest::newRow("no notes") << false << false << NoteGraphArea::emptyText << "note_graph_empty.png";
        QTest::newRow("links unreadable")
            << true << true << NoteGraphArea::errorPrefix << "note_graph_error.png";
    }

    void graphAreaSaysWhyItDrawsNothing()
    {
        QFETCH(bool, withNote);
        QFETCH(bool, linksRefused);
        QFETCH(QString, expected);
        QFETCH(QString, screenshot);
        if (withNote)
            graphNote(m_alice, QStringLiteral("내 노트"), false, 1);
        // Declared at test scope so that a refusal made here is in place before the page opens and
        // still stands when the message is checked.
        std::optional<hl::test::RefusedPrivilege> refused;
        if (linksRefused)
            refused.emplace(QStringLiteral("select"), QStringLiteral("public.note_relations"));

        NoteScreen &screen = openPage();
        screen.sidebar()->graphEntry()->click();
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("graph"));
        auto *area = qobject_cast<NoteGraphArea *>(screen.content());
        QVERIFY(area);
        // Either final state ends the wait, so a wrong one fails at the message check below, with
        // its text, and not by running out of time.
        QTRY_VERIFY_WITH_TIMEOUT(area->shown() == NoteGraphArea::Shown::empty ||
                                     area->shown() == NoteGraphArea::Shown::error,
                                 graphTimeoutMs);
        QVERIFY2(area->messageText().startsWith(expected), qPrintable(area->messageText()));
        if (linksRefused)
            QVERIFY(area->messageText().size() > expected.size()); // the failure follows
        QVERIFY(!area->graph());
        const QString problem = hl::test::checkedScreenshot(*m_host, screenshot);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Until the notes have arrived the area shows the loading indicator.
    void graphAreaLoadsFirst()
    {
        NoteScreen &screen = openPage();
        // Built by hand and checked before the event loop runs again, so no answer can have been
        // handled yet. The area itself is not shown by the test, which is why the indicator is
        // asked with isVisibleTo.
        auto *area =
            new NoteGraphArea(hl::test::providers(), hl::test::notePagePanels(), {}, {}, {}, &screen);
        QCOMPARE(area->shown(), NoteGraphArea::Shown::loading);
        QVERIFY(area->findChild<hl::CustomLoadingIndicator *>()->isVisibleTo(area));
        QTRY_COMPARE_WITH_TIMEOUT(area->shown(), NoteGraphArea::Shown::empty, graphTimeoutMs);
        QVERIFY(!area->findChild<hl::CustomLoadingIndicator *>()->isVisibleTo(area));
    }

private:
    // Rows meant for the first load must be stored before this call. The host stays in m_host, so
    // the returned page can be used until cleanup().
    NoteScreen &openPage()
    {
        auto *screen = hl::test::newNotesPage();
        m_host = hl::test::showNotesPage(screen);
        return *screen;
    }

    // Members are destroyed in reverse order, so the host declared below would go before the
    // session even without cleanup().
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<PageHost> m_host;
    QString m_alice;
    QString m_bob;
};

HL_REGISTER_TEST(NoteScreenGraphTest);
#include "tst_note_screen_graph.moc"
