/*
 * Checks when the notes page reads a note's text and that a late, changed or unreadable text never
 * costs stored content. The tests seed notes by SQL, open the page, click rows in the sidebar
 * tree, and compare three views of the outcome: the requests sent, the text in the editor, and the
 * text in the database. Slow answers are produced by locking the notes table, failed ones by
 * deleting the row or stopping the backend. Page, session and user id are rebuilt for each test.
 */
#include "features/notes/view_models/note_workspace_view_model.h"
#include "features/notes/views/note_screen.h"
#include "features/notes/views/note_sidebar.h"
#include "features/notes/views/note_tree_model.h"
#include "features/notes/views/note_tree_view.h"
#include "features/notes/views/pane/note_editor_pane.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/stopped_backend.h"
#include "support/item_rows.h"
#include "support/notes/notes_page.h"
#include "support/sent_requests.h"
#include "support/test_registry.h"
#include "ui/richtext/rich_text_editor.h"

#include <QTest>

#include <memory>
#include <optional>

using hl::NoteScreen;
using hl::NoteTreeModel;
using hl::test::AppSession;
using hl::test::LocalBackend;
using hl::test::PageHost;
using hl::test::SentRequests;

namespace {

// Limit for opening and saving a note, longer than the five seconds the QTRY macros allow by
// default.
constexpr int textWait = 10000;

QString textsSql(const QString &query, const QVariantList &params = {})
{
    return LocalBackend::instance().sqlValue(query, params);
}

// Joins the inserts of the stored content, so a text compares the same whether it was saved as one
// insert or as several.
QString storedText(const QString &noteId)
{
    return textsSql(QStringLiteral("select string_agg(op->>'insert', '') from public.notes, "
                                   "jsonb_array_elements(content) op where id = $1"),
                    {noteId});
}

// The notes table locked by another transaction for as long as this lives or until release(): every
// read and write of a note waits in the database, the way a slow answer keeps a client waiting.
class HeldNotes
{
public:
    // The transaction stays open after this call, so the statements on this connection up to the
    // commit belong to it. Access exclusive is the one mode that also blocks plain selects, which
    // the tests need in order to hold back a read.
    HeldNotes() { textsSql(QStringLiteral("begin; lock table public.notes in access exclusive mode")); }
    ~HeldNotes() { release(); }
    // A copy would carry its own flag and send a second commit.
    HeldNotes(const HeldNotes &) = delete;
    HeldNotes &operator=(const HeldNotes &) = delete;

    void release()
    {
        // The flag is cleared as it is read, so the destructor sends nothing after an explicit
        // release().
        if (std::exchange(m_held, false))
            textsSql(QStringLiteral("commit"));
    }

private:
    bool m_held = true;
};

// The reads of notes that asked for their text, among `requests`.
QStringList noteTextReads(const QStringList &requests)
{
    QStringList reads;
    // A list query such as "GET /rest/v1/notes?select=id,title" is passed over; one that names
    // content among its columns is kept.
    for (const QString &request : requests)
        if (request.startsWith(QLatin1String("GET /rest/v1/notes?")) &&
            request.contains(QLatin1String("content")))
            reads.append(request);
    return reads;
}

} // namespace

class NoteScreenNoteTextsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        LocalBackend::instance().reset();
        m_session = std::make_unique<AppSession>();
        m_userId = hl::test::createAccount(QStringLiteral("alice@example.com"), QStringLiteral("alice"));
        m_session->signIn(QStringLiteral("alice@example.com"));
    }

    void cleanup()
    {
        m_host.reset();
        m_session.reset();
    }

    // The page lists the notes without their texts, and reads a text only for the note that opens.
    void theListIsReadWithoutTheTexts()
    {
        seedNote(QStringLiteral("첫 노트"), QStringLiteral("첫 본문"), 1);
        const QString second = seedNote(QStringLiteral("둘째 노트"), QStringLiteral("둘째 본문"), 2);
        seedNote(QStringLiteral("셋째 노트"), QStringLiteral("셋째 본문"), 3);
        // Recording starts before the page opens, so the requests of its first load are included.
        const SentRequests sent;
        NoteScreen &screen = openPage();
        // Waiting for all three rows first gives the next check its meaning: the list has been
        // read by then, and still no text was asked for.
        QTRY_COMPARE(screen.sidebar()->treeModel()->rowCount(), 3);
        QCOMPARE(noteTextReads(sent.requests()), QStringList());

        clickRow(screen, QStringLiteral("둘째 노트"));
        QTRY_COMPARE_WITH_TIMEOUT(screen.contentKey(), u"note:" + second, textWait);
        const QStringList reads = noteTextReads(sent.requests());
        QVERIFY2(!reads.isEmpty(), "the opened note's text was never read");
        // Each read must carry the opened note's id, so a query that fetched the texts of several
        // notes without naming it would fail here. The check above is needed because this loop
        // passes on an empty list.
        for (const QString &read : reads)
            QVERIFY2(read.contains(second), qPrintable(read));
    }

    // A note opens with the text its row holds when it opens, also when another window changed it
    // after the page listed it.
    void aNoteOpensWithTheTextStoredWhenItOpens()
    {
        const QString noteId = seedNote(QStringLiteral("회의록"), QStringLiteral("처음 적은 내용"), 1);
        NoteScreen &screen = openPage();
        QTRY_COMPARE(screen.sidebar()->treeModel()->rowCount(), 1);
        // Runs after the row is listed, so the page cannot have picked the new text up with the
        // list. The title stays the same, and the row is still found by its name.
        textsSql(QStringLiteral("update public.notes set content = jsonb_build_array(jsonb_build_object("
                                "'insert', E'회의록\\n다른 창에서 고친 내용\\n')) where id = $1"),
                 {noteId});

        clickRow(screen, QStringLiteral("회의록"));
        QTRY_COMPARE_WITH_TIMEOUT(screen.contentKey(), u"note:" + noteId, textWait);
        QVERIFY(screen.notePane());
        // The stored text ends in a newline that closes its last line; the editor's plain text
        // comes without it.
        QCOMPARE(screen.notePane()->editor()->toPlainText(), QStringLiteral("회의록\n다른 창에서 고친 내용"));
        QVERIFY(!screen.notePane()->editor()->isReadOnly());
    }

    void aNoteWhoseTextIsHeldBackIsNeverSavedEmpty_data()
    {
        // Names what happens between the typing and the release of the lock; the checks afterwards
        // are the same for each row.
        QTest::addColumn<QString>("then");
        QTest::addRow("the exit hook saves") << QStringLiteral("exit");
        QTest::addRow("the note is chosen again") << QStringLiteral("again");
        QTest::addRow("the text only comes") << QStringLiteral("nothing");
    }

    // While a note's text is on its way, the editor keeps the note open before it: the typing goes
    // there and is saved there, and the waiting note's row keeps its text. Once the text is in, the
    // note opens with it.
    void aNoteWhoseTextIsHeldBackIsNeverSavedEmpty()
    {
        QFETCH(QString, then);
        const QString first = seedNote(QStringLiteral("가 노트"), QStringLiteral("가 본문"), 1);
        const QString waiting = seedNote(QStringLiteral("나 노트"), QStringLiteral("나 본문"), 2);
        NoteScreen &screen = openPage();
        clickRow(screen, QStringLiteral("가 노트"));
        QTRY_COMPARE_WITH_TIMEOUT(screen.contentKey(), u"note:" + first, textWait);

        // Created once the first note is open, so that note's own text read is not counted and the
        // first read seen belongs to the waiting note.
        const SentRequests sent;
        // Built in place because HeldNotes cannot be copied or moved. If a check below fails and
        // returns early, the destructor still ends the lock.
        std::optional<HeldNotes> held(std::in_place);
        clickRow(screen, QStringLiteral("나 노트"));
        QVERIFY(hl::test::waitUntil([&] { return !noteTextReads(sent.requests()).isEmpty(); }));
        // The request is out but cannot be answered; the pause gives a page that switches too
        // early time to show it.
        QTest::qWait(100);
        QCOMPARE(screen.contentKey(), u"note:" + first);
        hl::richtext::RichTextEditor &editor = *screen.notePane()->editor();
        editor.setFocus();
        editor.moveCursor(QTextCursor::End);
        QTest::keyClicks(&editor, QStringLiteral(" typed"));
        QCOMPARE(editor.toPlainText(), QStringLiteral("가 노트\n가 본문 typed"));
        // The save is started while the table is locked and awaited only after the release, since
        // a write to the notes cannot finish before that.
        std::optional<QCoro::Task<bool>> exitSaving;
        if (then == u"exit")
            exitSaving.emplace(screen.saveBeforeExit());
        else if (then == u"again")
            clickRow(screen, QStringLiteral("나 노트"));
        held->release();

        if (exitSaving)
            QVERIFY(hl::test::waitFor(std::move(*exitSaving), textWait));
        // The waiting note opens in each case, also after the exit hook has saved.
        QTRY_COMPARE_WITH_TIMEOUT(screen.contentKey(), u"note:" + waiting, textWait);
        // Polled, because the save of the first note may reach the database after the page has
        // switched.
        QTRY_COMPARE_WITH_TIMEOUT(storedText(first), QStringLiteral("가 노트\n가 본문 typed\n"), textWait);
        QCOMPARE(screen.notePane()->editor()->toPlainText(), QStringLiteral("나 노트\n나 본문"));
        QVERIFY(!screen.notePane()->editor()->isReadOnly());
        QCOMPARE(storedText(waiting), QStringLiteral("나 노트\n나 본문\n"));
        // An empty bar shows that the delay was not reported to the user as a failure.
        QCOMPARE(m_host->messageBarText(), QString());
    }

    void aNoteWhoseTextCannotBeReadDoesNotOpen_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::addRow("deleted in another window") << true;
        QTest::addRow("backend gone") << false;
    }

    // The user is told, and the editor keeps what it showed: nothing is there to type into and save
    // over the stored text.
    void aNoteWhoseTextCannotBeReadDoesNotOpen()
    {
        QFETCH(bool, deleted);
        const QString first = seedNote(QStringLiteral("가 노트"), QStringLiteral("가 본문"), 1);
        const QString unread = seedNote(QStringLiteral("나 노트"), QStringLiteral("나 본문"), 2);
        NoteScreen &screen = openPage();
        clickRow(screen, QStringLiteral("가 노트"));
        QTRY_COMPARE_WITH_TIMEOUT(screen.contentKey(), u"note:" + first, textWait);
        {
            // The inner block limits the stop: the backend must answer again before the stored
            // text is read after it.
            std::optional<hl::test::StoppedBackend> stopped;
            if (deleted)
                textsSql(QStringLiteral("delete from public.notes where id = $1"), {unread});
            else
                stopped.emplace();
            clickRow(screen, QStringLiteral("나 노트"));
            QTRY_COMPARE_WITH_TIMEOUT(m_host->messageBarText(),
                                      hl::NoteWorkspaceViewModel::noteTextUnreadText, textWait);
            // The message alone would not prove this: the first note must still be the open one,
            // with its text untouched.
            QCOMPARE(screen.contentKey(), u"note:" + first);
            QCOMPARE(screen.notePane()->editor()->toPlainText(), QStringLiteral("가 노트\n가 본문"));
        }
        // A deleted note has no row left to compare.
        if (!deleted)
            QCOMPARE(storedText(unread), QStringLiteral("나 노트\n나 본문\n"));
    }

private:
    NoteScreen &openPage()
    {
        auto *screen = hl::test::newNotesPage();
        m_host = hl::test::showNotesPage(screen);
        return *screen;
    }

    void clickRow(NoteScreen &screen, const QString &name)
    {
        // Waits for the row, then looks it up again for the click, so no index is kept while the
        // model may change. The row must be on view, since one inside a collapsed folder has no
        // rectangle to aim at.
        NoteTreeModel &model = *screen.sidebar()->treeModel();
        QVERIFY(hl::test::waitUntil([&] { return hl::test::itemNamed(model, name).isValid(); }));
        hl::NoteTreeView &tree = *screen.sidebar()->tree();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                          tree.visualRect(hl::test::itemNamed(model, name)).center());
    }

    // A note whose text is its title line and one line `body`.
    QString seedNote(const QString &title, const QString &body, int minute)
    {
        // The title "A" with the body "b" is stored as the single insert "A\nb\n", which the
        // editor shows as "A\nb".
        return textsSql(
            QStringLiteral("insert into public.notes (creator_id, title, content, created_at) "
                           "values ($1::uuid, $2, jsonb_build_array(jsonb_build_object('insert', "
                           "$2 || E'\\n' || $3 || E'\\n')), now() + make_interval(mins => $4::int)) "
                           "returning id"),
            {m_userId, title, body, minute});
    }

    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<PageHost> m_host;
    QString m_userId;
};

HL_REGISTER_TEST(NoteScreenNoteTextsTest);
#include "tst_note_screen_note_texts.moc"
