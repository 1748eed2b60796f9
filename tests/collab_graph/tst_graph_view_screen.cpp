/*
 * Drives GraphViewScreen as a user would, with mouse, filter panel and live links, and reads back
 * the vertices and edges its view holds. One class swaps in its own providers so that the link
 * stream fails. The other stores notes and links in the local backend: init() builds the user, the
 * rows and then the screen and waits for four edges, each test starts from that graph, and
 * cleanup() takes things down from the screen to the user. The screen's tap callback fills a list
 * of taps that the tests read.
 */
#include "backend/auth/user.h"
#include "base/error/app_exception.h"
#include "base/state/provider_container.h"
#include "base/state/ref.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/collab/views/graph_canvas_item.h"
#include "features/collab/views/graph_filter_panel.h"
#include "features/collab/views/graph_hover_card.h"
#include "features/collab/views/graph_view_screen.h"
#include "features/collab/views/relation_graph_view.h"
#include "features/collab/views/toggle_switch.h"
#include "features/notes/models/note_relation_model.h"
#include "features/notes/view_models/note_view_model.h"
#include "graph_test_items.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/notes/notes_user.h"
#include "support/screenshot.h"
#include "support/test_registry.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <QCoroAsyncGenerator>

#include <memory>

using hl::GraphViewScreen;
using hl::NoteModel;
using hl::test::LocalBackend;
using hl::test::NotesUser;

namespace {

// Waits that depend on the live link stream or on vertices finding their place get 20 seconds
// instead of the 5 that the plain QTRY macros allow.
constexpr int liveTimeoutMs = 20000;

// The arguments of one call to the screen's tap callback, kept so that a test can tell how often
// and with what it was called.
struct Tap
{
    QString id;
    QString kind;
};

// Keeps the order of the graph, so a comparison with a list checks the order as well as the
// members.
QStringList vertexIds(const GraphViewScreen &screen)
{
    QStringList ids;
    for (const hl::GraphVertex &vertex : screen.graphView()->graph().vertices)
        ids.append(vertex.id);
    return ids;
}

// Whether the vertex is drawn inside the viewport, away from every other vertex.
bool clearlyShown(const hl::RelationGraphView &view, const QString &id)
{
    const std::optional<QPoint> at = view.viewportPositionOf(id);
    // A vertex without a position fails here, and so does one within 20 pixels of the viewport's
    // edge, where the pointer could miss it.
    if (!at || !view.viewport()->rect().adjusted(20, 20, -20, -20).contains(*at))
        return false;
    for (const hl::GraphVertex &other : view.graph().vertices) {
        if (other.id == id)
            continue;
        const std::optional<QPoint> there = view.viewportPositionOf(other.id);
        // Centres closer than three radii count as crowded: two circles touch at two radii, so
        // this leaves at least one radius of free space between them for the pointer.
        if (there && QLineF(*at, *there).length() < 3 * hl::GraphCanvasItem::vertexRadius)
            return false;
    }
    return true;
}

// Both overrides rest on this id: the signed-in user carries it, and the failing link stream is
// registered under it.
const QString signedInId = QStringLiteral("6f1c2b7e-0000-4000-8000-0000000000aa");

// Yields one user built from nothing but an id, then ends.
QCoro::AsyncGenerator<std::optional<hl::backend::User>> signedIn()
{
    const QJsonObject json{{QStringLiteral("id"), signedInId}};
    std::optional<hl::backend::User> user = hl::backend::User::fromJson(json);
    co_yield user;
}

QCoro::AsyncGenerator<QList<hl::NoteRelationModel>> failingLinks()
{
    // Thrown when the stream is first read, not when the function is called: the co_yield below
    // makes the body a coroutine, so the error travels through the stream although that yield is
    // not reached.
    throw hl::AppException(QStringLiteral("links unavailable"));
    QList<hl::NoteRelationModel> none;
    co_yield none;
}

} // namespace

// What the graph screen shows when its links cannot be had, without a backend behind it.
class GraphViewScreenFailureTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aFailedLinkStreamReplacesTheGraphWithItsError()
    {
        hl::ProviderContainer providers;
        providers.overrideWith(hl::authStateProvider, [](hl::Ref &) { return signedIn(); });
        providers.overrideWith(hl::noteRelationsProvider(signedInId),
                               [](hl::Ref &) { return failingLinks(); });
        // Declared before the screen on purpose: locals are destroyed in reverse order, so the
        // screen leaves its parent first and the host does not delete an object that lives on the
        // stack.
        QWidget host;
        GraphViewScreen screen(providers, {}, {}, {}, {}, &host);
        // The error arrives through the event loop, so the text is polled rather than read once.
        QTRY_COMPARE(screen.errorText(), QStringLiteral("Error: links unavailable"));
    }
};

// The relation graph over the local backend: the user's live links between the notes, canvases and
// PDFs the host passes.
class GraphViewScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The backend is emptied before the user is made, so rows of an earlier test cannot add
        // vertices or edges.
        LocalBackend::instance().reset();
        m_user = std::make_unique<NotesUser>(QStringLiteral("alice"));
        // Two notes share a title deliberately: only their ids can tell them apart, in the graph
        // and in the taps.
        m_first = hl::test::insertNoteWithText(*m_user, QStringLiteral("계획"), QStringLiteral("씨앗 사기"));
        m_second = hl::test::insertNoteWithText(*m_user, QStringLiteral("계획"), QStringLiteral("물 주기"));
        m_ideas =
            hl::test::insertNoteWithText(*m_user, QStringLiteral("Ideas"), QStringLiteral("greenhouse"));
        m_canvas.id = QStringLiteral("canvas-1");
        m_canvas.title = QStringLiteral("Garden sketch");
        m_canvas.creatorId = m_user->id();
        m_pdf = QJsonObject{{QStringLiteral("id"), QStringLiteral("pdf-1")},
                            {QStringLiteral("file_name"), QStringLiteral("Seeds.pdf")}};
        // Four links give the four edges awaited below: Ideas to each of the two notes, the second
        // note to the canvas and the first to the PDF.
        link(*m_ideas.id, *m_first.id);
        link(*m_ideas.id, *m_second.id);
        link(*m_second.id, *m_canvas.id);
        link(*m_first.id, QStringLiteral("pdf-1"));

        m_host = std::make_unique<QWidget>();
        m_host->resize(1000, 700);
        m_taps.clear();
        // The host widget owns the screen, which is why a raw pointer is enough.
        m_screen = new GraphViewScreen(
            m_user->providers(), {m_first, m_second, m_ideas}, {m_canvas}, {m_pdf},
            [this](QString id, QString kind) -> QCoro::Task<void> {
                m_taps.append({id, kind});
                // Makes the lambda a coroutine, which its QCoro::Task return type needs; the tap
                // itself is already recorded.
                co_return;
            },
            m_host.get());
        m_screen->resize(m_host->size());
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
        // Tests may rely on a complete graph: if the edges do not arrive in time, init() fails and
        // QtTest does not run the test function.
        QTRY_COMPARE_WITH_TIMEOUT(m_screen->graphView()->graph().edges.size(), 4, liveTimeoutMs);
    }

    void cleanup()
    {
        // The order matters: the screen goes with its host, the deferred deletions it may have
        // posted are then carried out, and only after that goes the user whose providers the
        // screen was given.
        m_host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_user.reset();
    }

    void twoNotesOfOneTitleOpenTheirOwnNotes()
    {
        hl::RelationGraphView *view = m_screen->graphView();
        // Vertices come in the order of the constructor's lists: notes, then canvases, then PDFs.
        QCOMPARE(vertexIds(*m_screen), (QStringList{*m_first.id, *m_second.id, *m_ideas.id,
                                                    QStringLiteral("canvas-1"), QStringLiteral("pdf-1")}));
        for (const NoteModel &note : {m_first, m_second}) {
            QTRY_VERIFY_WITH_TIMEOUT(clearlyShown(*view, *note.id), liveTimeoutMs);
            // Read right after the check has passed, so the click goes to a spot where the vertex
            // was seen standing alone.
            const QPoint at = *view->viewportPositionOf(*note.id);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            // The taps add up over the loop: one after the first note, two after the second. A
            // click reported twice would fail here.
            QTRY_COMPARE(int(m_taps.size()), note.id == m_first.id ? 1 : 2);
            QCOMPARE(m_taps.last().id, *note.id);
            QCOMPARE(m_taps.last().kind, QStringLiteral("note"));
        }
    }

    void restingOnAVertexShowsItsCard()
    {
        hl::RelationGraphView *view = m_screen->graphView();
        QTRY_VERIFY_WITH_TIMEOUT(clearlyShown(*view, *m_second.id), liveTimeoutMs);
        // Moves the pointer without a click; the card comes after a delay, so its visibility is
        // polled.
        QTest::mouseMove(view->viewport(), *view->viewportPositionOf(*m_second.id));
        hl::GraphHoverCard *card = view->hoverCard();
        QTRY_VERIFY(card->isVisible());
        QCOMPARE(card->vertexId(), *m_second.id);
        QCOMPARE(card->titleLine(), QStringLiteral("계획 (NOTE)"));
        // The card shows local time, so the expected text is converted the same way and holds in
        // any time zone.
        QCOMPARE(card->createdLine(),
                 QStringLiteral("생성날짜: ") +
                     m_second.createdAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        const QString shot = hl::test::checkedScreenshot(*m_screen, QStringLiteral("graph_view_hover.png"),
                                                         card->createdLine());
        // The helper returns an empty string on success and otherwise the text to print as the
        // failure.
        QVERIFY2(shot.isEmpty(), qPrintable(shot));

        // Leaving the vertex takes the card away after the same delay.
        QTest::mouseMove(view->viewport(), QPoint(2, 2));
        QTRY_VERIFY(!card->isVisible());
    }

    void filterPanelCountsAndSwitches()
    {
        QVERIFY(!m_screen->filtersOpen());
        m_screen->filterButton()->click();
        QVERIFY(m_screen->filtersOpen());
        hl::GraphFilterPanel *panel = m_screen->filterPanel();
        QVERIFY(panel->isVisible());
        // Polled because the panel may need a moment to reach its place; its right edge then meets
        // the right edge of the graph view.
        QTRY_COMPARE(panel->x(), m_screen->graphView()->width() - hl::GraphFilterPanel::panelWidth);
        QCOMPARE(panel->countText(QStringLiteral("Notes")), QStringLiteral("3"));
        QCOMPARE(panel->countText(QStringLiteral("Canvases")), QStringLiteral("1"));
        QCOMPARE(panel->countText(QStringLiteral("PDFs")), QStringLiteral("1"));
        const QString shot = hl::test::checkedScreenshot(*m_screen, QStringLiteral("graph_view_filters.png"));
        QVERIFY2(shot.isEmpty(), qPrintable(shot));

        // Searching narrows the graph, not the counts.
        panel->searchField()->setText(QStringLiteral("GREENHOUSE"));
        // Upper case finds the lower-case word, which stands in the text of the Ideas note and not
        // in its title.
        QCOMPARE(vertexIds(*m_screen), QStringList{*m_ideas.id});
        QCOMPARE(panel->countText(QStringLiteral("Notes")), QStringLiteral("3"));
        panel->searchField()->clear();

        // Notes off: every edge starts at a note, so none is left.
        panel->notesSwitch()->click();
        QCOMPARE(vertexIds(*m_screen), (QStringList{QStringLiteral("canvas-1"), QStringLiteral("pdf-1")}));
        QVERIFY(m_screen->graphView()->graph().edges.isEmpty());
        panel->notesSwitch()->click();
        panel->pdfsSwitch()->click();
        // Notes are back and PDFs are off: the four edges lose the one from the first note to the
        // PDF, which leaves three.
        QCOMPARE(m_screen->graphView()->graph().edges.size(), 3);

        // Refresh lets everything through again.
        panel->searchField()->setText(QStringLiteral("계획"));
        // With this click two switches are off, since PDFs were left off above, and a search text
        // is set, so the refresh has both kinds of filter to undo.
        panel->canvasesSwitch()->click();
        panel->refreshButton()->click();
        QVERIFY(panel->searchField()->text().isEmpty());
        QVERIFY(panel->notesSwitch()->isChecked() && panel->canvasesSwitch()->isChecked() &&
                panel->pdfsSwitch()->isChecked());
        QCOMPARE(vertexIds(*m_screen).size(), 5);
        QCOMPARE(m_screen->graphView()->graph().edges.size(), 4);

        panel->closeButton()->click();
        QVERIFY(!m_screen->filtersOpen());
        QVERIFY(!panel->isVisible());
    }

    void aNewLinkArrivesAndKnownVerticesStay()
    {
        hl::RelationGraphView *view = m_screen->graphView();
        const QStringList before = vertexIds(*m_screen);
        link(*m_ideas.id, QStringLiteral("canvas-1"));
        QTRY_COMPARE_WITH_TIMEOUT(view->graph().edges.size(), 5, liveTimeoutMs);
        // The new link joins two vertices already shown, so the edge count grows to five while the
        // vertex list keeps its members and order.
        QCOMPARE(vertexIds(*m_screen), before);
    }

private:
    // Returns once the repository has finished storing the link; the screen learns of it later
    // through its stream, so callers poll for the edge.
    void link(const QString &source, const QString &target)
    {
        hl::NoteRelationModel relation;
        relation.sourceNoteId = source;
        relation.targetNoteId = target;
        relation.creatorId = m_user->id();
        hl::test::waitFor(m_user->repository().createNoteRelation(relation));
    }

    // Declared before the host, so that even plain member destruction, which runs in reverse,
    // removes the screen before its user.
    std::unique_ptr<NotesUser> m_user;
    std::unique_ptr<QWidget> m_host;
    // Owned by m_host and valid from init() to cleanup().
    GraphViewScreen *m_screen = nullptr;
    NoteModel m_first;
    NoteModel m_second;
    NoteModel m_ideas;
    hl::CanvasModel m_canvas;
    QJsonObject m_pdf;
    QList<Tap> m_taps;
};

HL_REGISTER_TEST(GraphViewScreenFailureTest);
HL_REGISTER_TEST(GraphViewScreenTest);
#include "tst_graph_view_screen.moc"
