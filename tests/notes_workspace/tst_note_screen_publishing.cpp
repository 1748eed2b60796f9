/*
 * Drives the notes page against a local backend to check what reaches the database when a note is
 * published straight after typing. Each test starts with two users and a session signed in as
 * alice, puts rows in by SQL, opens the page, types through input method events and clicks the
 * visibility switch. The outcome is then read from three sides: the row by SQL, the pane on
 * screen, and bob's repository for what another user gets. The page works asynchronously, so the
 * tests poll after a click before they compare.
 */
#include "base/state/provider_container.h"
#include "document/document_reader.h"
#include "document/embed.h"
#include "features/notes/view_models/note_pane_view_model.h"
#include "features/notes/view_models/note_workspace_view_model.h"
#include "features/notes/views/note_screen.h"
#include "features/notes/views/note_sidebar.h"
#include "features/notes/views/note_tree_model.h"
#include "features/notes/views/note_tree_view.h"
#include "features/notes/views/pane/note_editor_pane.h"
#include "features/notes/views/pane/note_info_row.h"
#include "features/notes/views/pane/note_visibility_switch.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/item_rows.h"
#include "support/notes/notes_page.h"
#include "support/notes/notes_user.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/richtext/rich_text_editor.h"

#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QToolButton>

#include <memory>

using hl::NoteEditorPane;
using hl::NoteScreen;
using hl::test::AppSession;
using hl::test::LocalBackend;
using hl::test::NotesUser;
using hl::test::PageHost;

namespace {

// Milliseconds allowed for a publish, which has to store the text as well as the flags.
constexpr int publishWaitMs = 10000;

// Returns the single value the query yields; `params` fill $1, $2 and so on by position.
QString publishedRowSql(const QString &query, const QVariantList &params = {})
{
    return LocalBackend::instance().sqlValue(query, params);
}

// Both flags come back in one value, so they are seen as they stood at one moment: a
// half-published note would read "true/false" and match neither expected result.
QString sharedFlags(const QString &noteId)
{
    return publishedRowSql(QStringLiteral("select is_shared::text || '/' || can_fork::text from public.notes where id = $1"),
                  {noteId});
}

// Text arrives the way a Korean input method delivers it: committed strings, not key codes.
void typeInto(NoteEditorPane &pane, const QString &text)
{
    // The event is delivered synchronously, so the text is in the editor on return. It lands at
    // the current selection and replaces what is selected.
    QInputMethodEvent typing;
    typing.setCommitString(text);
    QCoreApplication::sendEvent(pane.editor(), &typing);
}

} // namespace

// Publishing from the note's visibility switch while the editor holds typing no save has stored yet:
// a published note is never saved from its editor again, so the typing is stored first, or the note
// stays private.
class NoteScreenPublishingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        LocalBackend::instance().reset();
        m_alice = std::make_unique<NotesUser>(QStringLiteral("alice"));
        m_bob = std::make_unique<NotesUser>(QStringLiteral("bob"));
        m_session = std::make_unique<AppSession>();
        m_session->signIn(QStringLiteral("alice@example.com"));
    }

    // Runs after a failed test too. The page goes before the session and the users, the reverse of
    // the order in which they were made.
    void cleanup()
    {
        m_host.reset();
        m_session.reset();
        m_bob.reset();
        m_alice.reset();
    }

    // A new note, written and published without leaving it: the row bob reads holds the title, the
    // lines and the link, and the note keeps them when alice comes back to it.
    void publishingStoresTheTypingFirst()
    {
        const QString minutesId = insertNote(QStringLiteral("회의록"));
        NoteScreen &screen = openPage();
        screen.sidebar()->headerButton(QStringLiteral("Create Note"))->click();
        // A pane alone is not enough, since it could be showing the existing note; the key has to
        // differ from that note's as well.
        QTRY_VERIFY(screen.notePane() && screen.contentKey() != QStringLiteral("note:") + minutesId);
        NoteEditorPane &pane = *screen.notePane();
        const QString noteId = screen.contentKey().mid(QStringLiteral("note:").size());
        // Selects the whole placeholder title, so the committed text replaces it instead of being
        // put in front of it.
        pane.controller().updateSelection(0, int(hl::NoteWorkspaceViewModel::newNoteTitle.size()));
        typeInto(pane, QStringLiteral("여행 계획"));
        QTest::keyClick(pane.editor(), Qt::Key_Return);
        typeInto(pane, QStringLiteral("See also "));
        // The caret stands at 15 here: five characters of title, a newline and the nine of "See
        // also ". Replacing zero characters inserts the link there, and since an embed takes up
        // one position the caret goes on to 16.
        const int link = pane.controller().baseOffset();
        pane.controller().replaceEmbed(link, 0, hl::document::Embed::noteLink(QStringLiteral("회의록")), {},
                                       link + 1);
        typeInto(pane, QStringLiteral(" for details"));
        // U+FFFC is the character that stands for an embed in plain text.
        const QString typed = QStringLiteral("여행 계획\nSee also \uFFFC for details\n");
        QCOMPARE(pane.controller().plainText(), typed);

        // Clicked right after the typing, with no wait for a save in between.
        QTest::mouseClick(pane.infoRow()->visibilitySwitch(), Qt::LeftButton);

        QTRY_COMPARE_WITH_TIMEOUT(sharedFlags(noteId), QStringLiteral("true/true"), publishWaitMs);
        // The row can show the flags before the page has heard back, so the end of the request is
        // awaited separately.
        QTRY_VERIFY(!pane.viewModel().isSharePending());
        QVERIFY(pane.controller().isReadOnly());
        QVERIFY(pane.infoRow()->visibilitySwitch()->isShared());
        const hl::NoteModel read = hl::test::waitFor(m_bob->repository().getNote(noteId));
        QCOMPARE(read.title, QStringLiteral("여행 계획"));
        QCOMPARE(hl::document::readDocument(read.content).document.plainText(), typed);
        // Plain text shows the same U+FFFC whatever the embed is, so the stored JSON is searched
        // for the link's own type.
        QVERIFY(QJsonDocument(read.content).toJson().contains("\"noteLink\""));

        clickRow(screen, QStringLiteral("회의록"));
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + minutesId);
        clickRow(screen, QStringLiteral("여행 계획"));
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + noteId);
        QCOMPARE(screen.notePane()->controller().plainText(), typed);
    }

    // The backend refuses the text but would take the flags: the note stays private, alice is told,
    // and her typing stays in the editor, still editable, for the next save.
    void aRefusedSaveKeepsTheNotePrivate()
    {
        const QString noteId = insertNote(QStringLiteral("일기"));
        NoteScreen &screen = openPage();
        clickRow(screen, QStringLiteral("일기"));
        QTRY_VERIFY(screen.notePane());
        NoteEditorPane &pane = *screen.notePane();
        // Position 2 is the end of "일기", before its newline, so the typing extends the title line.
        pane.controller().updateSelection(2, 2);
        typeInto(pane, QStringLiteral(" 초안"));
        const QString typed = QStringLiteral("일기 초안\n");
        {
            // Updates of the other columns are refused until the block ends; the two sharing flags
            // stay writable, so a publish that skipped the save would show up in the row.
            const hl::test::RefusedPrivilege refused(QStringLiteral("update"), QStringLiteral("public.notes"),
                                                     {QStringLiteral("is_shared"), QStringLiteral("can_fork")});
            QTest::mouseClick(pane.infoRow()->visibilitySwitch(), Qt::LeftButton);
            // Awaited inside the block, so the attempt has finished before the refusal is lifted.
            QTRY_VERIFY_WITH_TIMEOUT(!pane.viewModel().isSharePending(), publishWaitMs);
        }

        QCOMPARE(sharedFlags(noteId), QStringLiteral("false/false"));
        const QString shown = m_host->messageBarText();
        // Only the fixed beginning is compared, because the reason for the failure follows it.
        QVERIFY2(shown.startsWith(QStringLiteral("공유 상태 변경 중 오류가 발생했습니다: 노트를 저장하지 못했습니다: ")),
                 qPrintable(shown));
        QVERIFY(!pane.infoRow()->visibilitySwitch()->isShared());
        QVERIFY(!pane.controller().isReadOnly());
        QCOMPARE(pane.controller().plainText(), typed);
        QCOMPARE(publishedRowSql(QStringLiteral("select title from public.notes where id = $1"), {noteId}),
                 QStringLiteral("일기"));
        QVERIFY(hl::test::waitFor(m_bob->repository().fetchAllAccessibleNotes(m_bob->id())).isEmpty());

        // Nothing was lost: publishing again stores the typing and shares it.
        QTest::mouseClick(pane.infoRow()->visibilitySwitch(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(sharedFlags(noteId), QStringLiteral("true/true"), publishWaitMs);
        QCOMPARE(publishedRowSql(QStringLiteral("select title from public.notes where id = $1"), {noteId}),
                 QStringLiteral("일기 초안"));
    }

private:
    // The host is kept in `m_host` until cleanup(), so the returned screen is usable for the rest
    // of the test.
    NoteScreen &openPage()
    {
        auto *screen = hl::test::newNotesPage();
        m_host = hl::test::showNotesPage(screen);
        return *screen;
    }

    // Stores the title as the only line of the content: "일기" gives [{"insert": "일기\n"}]. The
    // sharing flags are left to the column defaults.
    QString insertNote(const QString &title)
    {
        return publishedRowSql(QStringLiteral("insert into public.notes (creator_id, title, content) values "
                                     "($1::uuid, $2::text, jsonb_build_array(jsonb_build_object('insert', "
                                     "$2::text || E'\\n'))) returning id"),
                      {m_alice->id(), title});
    }

    // The index is looked up again after the wait instead of being kept, as an index does not
    // outlast changes to the model. A failed QVERIFY leaves only this helper; the calling test
    // runs on.
    static void clickRow(NoteScreen &screen, const QString &name)
    {
        hl::NoteTreeModel &model = *screen.sidebar()->treeModel();
        QVERIFY(hl::test::waitUntil([&] { return hl::test::itemNamed(model, name).isValid(); }));
        hl::NoteTreeView &tree = *screen.sidebar()->tree();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                          tree.visualRect(hl::test::itemNamed(model, name)).center());
    }

    // Members are destroyed from the last to the first, which matches the order in cleanup().
    std::unique_ptr<NotesUser> m_alice;
    std::unique_ptr<NotesUser> m_bob;
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<PageHost> m_host;
};

// The .moc include below is needed because a Q_OBJECT class is declared in this source file.
HL_REGISTER_TEST(NoteScreenPublishingTest);
#include "tst_note_screen_publishing.moc"
