#include "base/state/provider_container.h"
#include "features/canvas/views/drawing_view_module.h"
#include "features/notes/view_models/note_workspace_view_model.h"
#include "features/notes/views/note_screen.h"
#include "features/notes/views/note_sidebar.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/notes/notes_page.h"
#include "support/test_providers.h"
#include "support/test_registry.h"

#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <optional>

using hl::CanvasModel;
using hl::NoteScreen;
using hl::test::AppSession;
using hl::test::LocalBackend;
using hl::test::PageHost;

namespace {

QString canvasSql(const QString &query, const QVariantList &params = {})
{
    return LocalBackend::instance().sqlValue(query, params);
}

// What the page did to its drawing screens, in order: "made <title>", "saved <title>",
// "cleaned <title>", "gone <title>".
using DrawingLog = std::shared_ptr<QStringList>;

// A drawing screen without a browser: its scene is a text the test sets. Like the real one, it hands
// the scene over when asked to save, and a change it still holds when destroyed.
class FakeDrawing : public hl::DrawingView
{
public:
    FakeDrawing(std::shared_ptr<CanvasModel> canvas, CanvasUpdated onUpdated, DrawingLog log, QWidget *parent)
        : DrawingView(parent)
        , m_canvas(std::move(canvas))
        , m_onUpdated(std::move(onUpdated))
        , m_log(std::move(log))
    {
        m_log->append(QStringLiteral("made ") + m_canvas->title);
    }

    ~FakeDrawing() override
    {
        m_log->append(QStringLiteral("gone ") + m_canvas->title);
        if (m_pending) {
            m_canvas->content = *m_pending;
            m_onUpdated(m_canvas);
        }
    }

    QCoro::Task<bool> saveCurrentDiagram() override
    {
        m_log->append(QStringLiteral("saved ") + m_canvas->title);
        if (m_failsSaving)
            throw std::runtime_error("the drawing page did not answer");
        if (m_cleaned || !m_pending)
            co_return false;
        m_canvas->content = *std::exchange(m_pending, std::nullopt);
        m_onUpdated(m_canvas);
        co_return true;
    }

    QCoro::Task<void> fullCleanup() override
    {
        m_log->append(QStringLiteral("cleaned ") + m_canvas->title);
        m_cleaned = true;
        co_return;
    }

    // Its page stops answering: asking for the scene fails.
    void failSaving() { m_failsSaving = true; }
    // The user drew: the scene waits to be handed over.
    void draw(const QString &scene) { m_pending = scene; }
    // The page reported its change at once.
    void report(const QString &scene)
    {
        m_canvas->content = scene;
        m_onUpdated(m_canvas);
    }
    const CanvasModel &canvas() const { return *m_canvas; }

private:
    std::shared_ptr<CanvasModel> m_canvas;
    CanvasUpdated m_onUpdated;
    DrawingLog m_log;
    std::optional<QString> m_pending;
    bool m_cleaned = false;
    bool m_failsSaving = false;
};

class FakeDrawingFactory : public hl::DrawingViewFactory
{
public:
    explicit FakeDrawingFactory(DrawingLog log) : m_log(std::move(log)) {}

    bool isAvailable() const override { return true; }
    hl::DrawingView *create(std::shared_ptr<CanvasModel> canvas, hl::DrawingView::CanvasUpdated onUpdated,
                            QWidget *parent) override
    {
        return new FakeDrawing(std::move(canvas), std::move(onUpdated), m_log, parent);
    }

private:
    DrawingLog m_log;
};

FakeDrawing *shownDrawing(const NoteScreen &screen)
{
    return static_cast<FakeDrawing *>(screen.drawing());
}

int canvasIndex(const QString &title)
{
    const QList<CanvasModel> canvases =
        hl::test::providers().read(hl::noteWorkspaceProvider).value().canvases;
    for (int i = 0; i < canvases.size(); ++i)
        if (canvases[i].title == title)
            return i;
    return -1;
}

// Every content the main area shows, in order, as the page names it ("" while it shows nothing);
// sampled on every turn of the event loop, which the page's gaps are far longer than.
class ContentKeys
{
public:
    explicit ContentKeys(const NoteScreen &screen) : m_screen(&screen)
    {
        m_keys.append(screen.contentKey());
        m_poll.setInterval(0);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            const QString key = m_screen->content() ? m_screen->contentKey() : QString();
            if (key != m_keys.last())
                m_keys.append(key);
        });
        m_poll.start();
    }

    // The keys with each one's kind only ("canvas:<key>" → "canvas").
    QStringList kinds() const
    {
        QStringList kinds;
        for (const QString &key : m_keys)
            kinds.append(key.section(QLatin1Char(':'), 0, 0));
        return kinds;
    }

private:
    QPointer<const NoteScreen> m_screen;
    QStringList m_keys;
    QTimer m_poll;
};

hl::NoteWorkspaceViewModel &workspace()
{
    return *hl::test::providers().notifier(hl::noteWorkspaceProvider);
}

} // namespace

// The notes page hosting drawing screens: what it saves when a canvas leaves the main area, and that
// the main area ends on the last choice however quickly the user switches.
class NoteScreenCanvasTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        LocalBackend::instance().reset();
        m_session = std::make_unique<AppSession>();
        m_userId = hl::test::createAccount(QStringLiteral("alice@example.com"), QStringLiteral("alice"));
        m_session->signIn(QStringLiteral("alice@example.com"));
        m_log = std::make_shared<QStringList>();
        hl::test::providers().overrideWith(hl::drawingViewFactoryProvider, [log = m_log](hl::Ref &) {
            return std::shared_ptr<hl::DrawingViewFactory>(std::make_shared<FakeDrawingFactory>(log));
        });
    }

    void cleanup()
    {
        m_host.reset();
        m_session.reset();
    }

    void aShownDrawingSavesWhatItReports()
    {
        const QString id = seedCanvas(QStringLiteral("구조도"));
        NoteScreen &screen = openPage();
        hl::test::waitFor(workspace().selectCanvas(canvasIndex(QStringLiteral("구조도"))));
        QVERIFY(shownDrawing(screen));
        QCOMPARE(screen.content(), screen.drawing());
        QCOMPARE(shownDrawing(screen)->canvas().id, std::optional<QString>(id));

        shownDrawing(screen)->report(QStringLiteral("{\"elements\":[1]}"));
        QTRY_COMPARE(canvasSql(QStringLiteral("select content from public.canvases where id = $1"), {id}),
                     QStringLiteral("{\"elements\":[1]}"));
        // Choosing the canvas already shown keeps its screen.
        hl::test::waitFor(workspace().selectCanvas(canvasIndex(QStringLiteral("구조도"))));
        QCOMPARE(*m_log, QStringList{QStringLiteral("made 구조도")});
    }

    void leavingACanvasSavesItsDrawingFirst_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("nextKind");
        QTest::newRow("another canvas") << QStringLiteral("canvas") << QStringLiteral("canvas");
        QTest::newRow("a note") << QStringLiteral("note") << QStringLiteral("note");
        QTest::newRow("the graph") << QStringLiteral("graph") << QStringLiteral("graph");
        QTest::newRow("a PDF") << QStringLiteral("pdf") << QStringLiteral("pdf");
    }

    void leavingACanvasSavesItsDrawingFirst()
    {
        QFETCH(QString, next);
        QFETCH(QString, nextKind);
        const QString nextKeyStart = nextKind == u"graph" ? nextKind : nextKind + QLatin1Char(':');
        const QString id = seedCanvas(QStringLiteral("첫 그림"));
        seedCanvas(QStringLiteral("둘째 그림"));
        const QString noteId = seedNote(QStringLiteral("메모"));
        canvasSql(QStringLiteral("insert into public.pdf_documents (id, user_id, file_name, status) "
                                 "values ('p1', $1::uuid, '논문.pdf', 'completed')"),
                  {m_userId});
        NoteScreen &screen = openPage();
        hl::test::waitFor(workspace().selectCanvas(canvasIndex(QStringLiteral("첫 그림"))));
        shownDrawing(screen)->draw(QStringLiteral("{\"elements\":[\"a\"]}"));

        const ContentKeys keys(screen);
        if (next == u"canvas")
            hl::test::waitFor(workspace().selectCanvas(canvasIndex(QStringLiteral("둘째 그림"))));
        else if (next == u"note")
            hl::test::waitFor(workspace().openNoteById(noteId));
        else if (next == u"graph")
            hl::test::waitFor(workspace().toggleGraphView());
        else
            hl::test::waitFor(workspace().selectPdf(QStringLiteral("p1")));

        // The drawing was saved and cleaned up, then the main area stood empty before the next content.
        QTRY_COMPARE(keys.kinds(), (QStringList{QStringLiteral("canvas"), QString(), nextKind}));
        QVERIFY(screen.content() && screen.contentKey().startsWith(nextKeyStart));
        QCOMPARE(m_log->mid(0, 3),
                 (QStringList{QStringLiteral("made 첫 그림"), QStringLiteral("saved 첫 그림"),
                              QStringLiteral("cleaned 첫 그림")}));
        QTRY_COMPARE(canvasSql(QStringLiteral("select content from public.canvases where id = $1"), {id}),
                     QStringLiteral("{\"elements\":[\"a\"]}"));
        QCOMPARE(m_log->count(QStringLiteral("made 첫 그림")), 1);
    }

    // A drawing that cannot hand its scene over still gives way to the next item, and the user learns
    // that its last change may not be stored.
    void aDrawingThatCannotBeSavedOnLeavingSaysSo()
    {
        seedCanvas(QStringLiteral("첫 그림"));
        seedCanvas(QStringLiteral("둘째 그림"));
        NoteScreen &screen = openPage();
        hl::test::waitFor(workspace().selectCanvas(canvasIndex(QStringLiteral("첫 그림"))));
        shownDrawing(screen)->draw(QStringLiteral("{\"elements\":[\"a\"]}"));
        shownDrawing(screen)->failSaving();

        hl::test::waitFor(workspace().selectCanvas(canvasIndex(QStringLiteral("둘째 그림"))));
        QTRY_VERIFY(shownDrawing(screen) && shownDrawing(screen)->canvas().title == QStringLiteral("둘째 그림"));
        QTRY_VERIFY2(m_host->messageBarText().startsWith(NoteScreen::drawingNotReleasedText),
                     qPrintable(m_host->messageBarText()));
    }

    void quickSwitchesEndOnTheLastChoice()
    {
        seedCanvas(QStringLiteral("가"));
        seedCanvas(QStringLiteral("나"));
        seedCanvas(QStringLiteral("다"));
        const QString noteId = seedNote(QStringLiteral("메모"));
        NoteScreen &screen = openPage();
        hl::test::waitFor(workspace().selectCanvas(canvasIndex(QStringLiteral("가"))));
        QVERIFY(shownDrawing(screen));

        // Three choices while the first drawing is still being released.
        const ContentKeys keys(screen);
        hl::test::waitFor(workspace().selectCanvas(canvasIndex(QStringLiteral("나"))));
        hl::test::waitFor(workspace().openNoteById(noteId));
        hl::test::waitFor(workspace().selectCanvas(canvasIndex(QStringLiteral("다"))));

        // The choices passed over were never shown, and no screen was made for them.
        QTRY_COMPARE(keys.kinds(),
                     (QStringList{QStringLiteral("canvas"), QString(), QStringLiteral("canvas")}));
        QCOMPARE(shownDrawing(screen)->canvas().title, QStringLiteral("다"));
        QCOMPARE(m_log->filter(QStringLiteral("made ")),
                 (QStringList{QStringLiteral("made 가"), QStringLiteral("made 다")}));
        QVERIFY(!screen.notePane());
    }

    // The screen of a canvas being deleted still hands over the change it holds as it goes; the page
    // saves none of it. A refused deletion shows the canvas again with its row as it was.
    void deletingTheShownCanvasDoesNotSaveIt_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("deleted") << false;
        QTest::newRow("refused") << true;
    }

    void deletingTheShownCanvasDoesNotSaveIt()
    {
        QFETCH(bool, refused);
        const QString id = seedCanvas(QStringLiteral("지울 그림"));
        const QString stored =
            QStringLiteral("select coalesce(content, 'none') from public.canvases where id = $1");
        const QString before = canvasSql(stored, {id});
        NoteScreen &screen = openPage();
        hl::test::waitFor(workspace().selectCanvas(canvasIndex(QStringLiteral("지울 그림"))));
        shownDrawing(screen)->draw(QStringLiteral("{\"elements\":[\"late\"]}"));

        std::optional<hl::test::RefusedPrivilege> refusal;
        if (refused)
            refusal.emplace(QStringLiteral("delete"), QStringLiteral("public.canvases"));
        bool failed = false;
        try {
            hl::test::waitFor(workspace().deleteCanvas(canvasIndex(QStringLiteral("지울 그림"))));
        } catch (...) {
            failed = true;
        }
        QCOMPARE(failed, refused);

        QTRY_VERIFY(m_log->contains(QStringLiteral("gone 지울 그림")));
        QVERIFY(!m_log->contains(QStringLiteral("saved 지울 그림")));
        if (refused) {
            QTRY_VERIFY(shownDrawing(screen));
            QCOMPARE(m_log->count(QStringLiteral("made 지울 그림")), 2);
            // A save would have put the change into the page's list at once, before its request.
            QCOMPARE(shownDrawing(screen)->canvas().content, QString());
            QCOMPARE(canvasSql(stored, {id}), before);
        } else {
            QCOMPARE(screen.contentKey(), QStringLiteral("empty"));
            QCOMPARE(canvasIndex(QStringLiteral("지울 그림")), -1);
            QCOMPARE(canvasSql(QStringLiteral("select count(*) from public.canvases")), QStringLiteral("0"));
        }
    }

private:
    NoteScreen &openPage()
    {
        auto *screen = hl::test::newNotesPage();
        m_host = hl::test::showNotesPage(screen);
        return *screen;
    }

    QString seedCanvas(const QString &title)
    {
        return canvasSql(
            QStringLiteral(
                "insert into public.canvases (creator_id, title) values ($1::uuid, $2) returning id"),
            {m_userId, title});
    }

    QString seedNote(const QString &title)
    {
        return canvasSql(
            QStringLiteral("insert into public.notes (creator_id, title, content) values ($1::uuid, $2, "
                           "jsonb_build_array(jsonb_build_object('insert', $2 || E'\\n'))) returning id"),
            {m_userId, title});
    }

    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<PageHost> m_host;
    QString m_userId;
    DrawingLog m_log;
};

HL_REGISTER_TEST(NoteScreenCanvasTest);
#include "tst_note_screen_canvas.moc"
