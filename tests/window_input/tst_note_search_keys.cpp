/*
 * Checks that keys typed right after a click on the sidebar's search button land in the search
 * field and not in the note being written. The test stores a note in the database, opens it from
 * the tree, puts the focus in its editor and only then opens the search and types. The session and
 * the page are members, so cleanup takes them down even when a check ends the test early.
 */
#include "features/collab/views/search_note_widget.h"
#include "features/notes/views/note_screen.h"
#include "features/notes/views/note_sidebar.h"
#include "features/notes/views/note_tree_model.h"
#include "features/notes/views/note_tree_view.h"
#include "features/notes/views/pane/note_editor_pane.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/backend/local_backend.h"
#include "support/item_rows.h"
#include "support/notes/notes_page.h"
#include "support/test_registry.h"
#include "support/window_system/xtest_input.h"
#include "ui/richtext/rich_text_editor.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <memory>

using hl::NoteScreen;
using hl::test::AppSession;
using hl::test::LocalBackend;
using hl::test::PageHost;

// The note search typed into at once, as a user does: a click on its button, then keys.
class NoteSearchKeysTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        LocalBackend::instance().reset();
        m_session = std::make_unique<AppSession>();
        // The account has to exist before signIn; its id becomes the creator of the note inserted
        // later.
        m_userId = hl::test::createAccount(QStringLiteral("alice@example.com"), QStringLiteral("alice"));
        m_session->signIn(QStringLiteral("alice@example.com"));
    }

    // Reverse of the order in which they were made: the page goes while its session is still
    // there.
    void cleanup()
    {
        m_host.reset();
        m_session.reset();
    }

    void whatIsTypedAtOnceIsASearch()
    {
        hl::test::XTestInput input;
        QVERIFY(input.isOpen());
        // The title is used twice, so "plan" is also the content, stored as [{"insert":
        // "plan\n"}]. The returned id tells below that this note was opened.
        const QString note = LocalBackend::instance().sqlValue(
            QStringLiteral("insert into public.notes (creator_id, title, content) values ($1::uuid, $2, "
                           "jsonb_build_array(jsonb_build_object('insert', $2 || E'\\n'))) returning id"),
            {m_userId, QStringLiteral("plan")});
        auto *screen = hl::test::newNotesPage();
        m_host = hl::test::showNotesPage(screen);
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
        hl::NoteTreeView &tree = *screen->sidebar()->tree();
        // The note was stored before the page was made, but the row appears only once the list has
        // loaded.
        QTRY_COMPARE(screen->sidebar()->treeModel()->rowCount(), 1);
        // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
        // tree itself.
        input.click(*tree.viewport(), tree.visualRect(hl::test::itemNamed(*screen->sidebar()->treeModel(),
                                                                          QStringLiteral("plan")))
                                          .center());
        QTRY_COMPARE(screen->contentKey(), QStringLiteral("note:") + note);
        // The pane and its editor may appear later than the key, so both pointers are checked
        // before they are followed.
        QTRY_VERIFY(screen->notePane() && screen->notePane()->editor());
        hl::richtext::RichTextEditor &editor = *screen->notePane()->editor();
        QTRY_VERIFY(editor.isVisible());
        const QString before = editor.toPlainText();
        // The keys are with the note first, as when the user is writing.
        input.click(*editor.viewport(),
                    QPoint(editor.viewport()->width() / 2, editor.viewport()->height() - 20));
        // The focus has to be in the editor first, or the test would not show that the search
        // takes it away.
        QTRY_VERIFY(editor.hasFocus());

        QToolButton *searchButton = screen->sidebar()->headerButton(QStringLiteral("Search Note"));
        input.click(*searchButton, searchButton->rect().center());
        // Waits for the panel to be visible, but not for its field to have the focus: typing at
        // this very moment is what is being tested.
        QTRY_VERIFY(screen->searchPanel() && screen->searchPanel()->isVisible());
        input.type(QStringLiteral("trip"));

        auto *search = qobject_cast<hl::SearchNoteWidget *>(screen->searchPanel());
        // The cast gives null for a panel of another type, which ends the test here.
        QVERIFY(search);
        // The keys arrive through the event loop, hence the retries. Once all four letters are in
        // the field none can still be on its way to the note, so the last comparison needs no
        // waiting.
        QTRY_COMPARE(search->searchField()->text(), QStringLiteral("trip"));
        QCOMPARE(editor.toPlainText(), before);
    }

private:
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<PageHost> m_host;
    QString m_userId;
};

HL_REGISTER_TEST(NoteSearchKeysTest);

#include "tst_note_search_keys.moc"
