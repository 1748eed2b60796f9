/*
 * Drives the notes page as a signed-in user on a local backend and checks both what the widgets
 * show and what the database holds. Tests that need data insert rows by SQL first and then open
 * the page, so its first read already finds them. Clicks, drops and drags then go to the page's
 * own widgets, and since the page answers many of them later, the checks poll with the QTRY macros
 * where a result may lag. Failures are staged with guard objects that withdraw a table privilege
 * or stop the backend for as long as they live. The session, the window and the user id are shared
 * through members that are set up afresh around each test.
 */
#include "base/error/failure_cause.h"
#include "base/state/provider_container.h"
#include "features/collab/views/note_chat_panel.h"
#include "features/collab/views/search_note_widget.h"
#include "features/notes/view_models/note_pane_view_model.h"
#include "features/notes/view_models/note_workspace_view_model.h"
#include "features/notes/views/note_screen.h"
#include "features/notes/views/note_sidebar.h"
#include "features/notes/views/note_tree_delegate.h"
#include "features/notes/views/note_tree_model.h"
#include "features/notes/views/note_tree_view.h"
#include "features/notes/views/pane/note_action_column.h"
#include "features/notes/views/pane/note_editor_pane.h"
#include "features/notes/views/tree_name_dialog.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/backend/stopped_backend.h"
#include "support/item_rows.h"
#include "support/notes/notes_page.h"
#include "support/pointer_clicks.h"
#include "support/screenshot.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "ui/confirm_delete_dialog.h"
#include "ui/drag_handle.h"
#include "ui/load_failed_view.h"
#include "ui/richtext/rich_text_editor.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>

using hl::NoteScreen;
using hl::NoteSidebar;
using hl::NoteTreeModel;
using hl::test::AppSession;
using hl::test::LocalBackend;
using hl::test::PageHost;

namespace {

// The note search the page shows, as the app's panels make it.
hl::SearchNoteWidget *shownSearch(const NoteScreen &screen)
{
    // The cast gives null both when there is no panel yet and when the panel is of another type.
    // Callers use the result straight away, so they first wait until searchPanel() is set and
    // visible.
    return qobject_cast<hl::SearchNoteWidget *>(screen.searchPanel());
}

// Runs one statement on the backend and hands back a single value as text, which is why counts are
// compared with "0" and new ids can be passed straight on. The params fill $1, $2 and so on in
// order.
QString screenSql(const QString &query, const QVariantList &params = {})
{
    return LocalBackend::instance().sqlValue(query, params);
}

// Dialogs are top-level windows, so they are looked for across the application and not under the
// page. Hidden ones are skipped. The result is null when none is showing, which lets tests poll
// for a dialog to appear and also for it to go away.
template<typename T>
T *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<T *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Takes the first button at any depth whose text equals the label exactly, or null when there is
// none.
QPushButton *buttonNamed(QWidget *dialog, const QString &text)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Looks only at the menu's own actions, not into submenus, and needs the exact text. Gives null
// when no entry matches.
QAction *menuEntry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared, with init() before and
// cleanup() after each one, and again for each data row. A slot ending in _data only supplies the
// rows for the test of the same name. Because the backend is reset each time, no test may count on
// rows left by another.
class NoteScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The order matters: the reset wipes earlier data, and the account has to exist before the
    // session can sign in with it. The id is kept because the seeding statements need an owner for
    // their rows.
    void init()
    {
        LocalBackend::instance().reset();
        m_session = std::make_unique<AppSession>();
        m_userId = hl::test::createAccount(QStringLiteral("alice@example.com"), QStringLiteral("alice"));
        m_session->signIn(QStringLiteral("alice@example.com"));
    }

    // Takes things down in the reverse of the order they were made, so the window goes while the
    // session is still there.
    void cleanup()
    {
        m_host.reset();
        m_session.reset();
    }

    // With nothing seeded and nothing opened, the page should stand at its starting sizes. The 250
    // checked here is also the width from which the divider test starts its drag.
    void emptyPageShowsTheHelpCard()
    {
        NoteScreen &screen = openPage();
        QCOMPARE(screen.contentKey(), QStringLiteral("empty"));
        QCOMPARE(screen.sidebar()->width(), 250);
        QCOMPARE(screen.divider()->width(), 2);
        QCOMPARE(screen.sidebar()->graphEntry()->height(), NoteSidebar::graphEntryHeight);
        // Header buttons are looked up by tooltip. The tooltip doubles as the failure message, so
        // a missing button is named in the test output.
        for (const char *tooltip : {"Create Excalidraw Canvas", "Select PDF File", "Create Note", "Create Folder",
                                    "Search Note", "Start AI chat"})
            QVERIFY2(screen.sidebar()->headerButton(QString::fromLatin1(tooltip)), tooltip);
        // The screenshot helper reports a problem as text and an empty string when there is none,
        // so the check below prints the reason when it fails.
        const QString problem = hl::test::checkedScreenshot(*m_host, QStringLiteral("note_screen_empty.png"),
                                                            QStringLiteral("노트편집 명령어 소개"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A page that cannot read its lists says so in place of its content, with "다시 시도"; once the
    // backend answers, reading again brings up the page with the user's notes.
    void aPageThatCannotReadItsListsOffersToTryAgain_data()
    {
        // The two rows separate a backend that answers with a refusal for one table from a backend
        // that does not answer at all. Both have to end in the same failure view.
        QTest::addColumn<bool>("backendStopped");
        QTest::newRow("notes refused") << false;
        QTest::newRow("backend stopped") << true;
    }

    void aPageThatCannotReadItsListsOffersToTryAgain()
    {
        QFETCH(bool, backendStopped);
        // The note is stored before the failure is staged, since the insert itself needs a working
        // backend.
        seedNote(QStringLiteral("장보기"), {}, 1);
        // Optionals let one of the two guards be made inside a branch and still live on after it.
        // The failure has to be in place before the page is built, or the first read would
        // succeed.
        std::optional<hl::test::StoppedBackend> stopped;
        std::optional<hl::test::RefusedPrivilege> refused;
        if (backendStopped)
            stopped.emplace();
        else
            refused.emplace(QStringLiteral("select"), QStringLiteral("public.notes"));
        auto *screen = hl::test::newNotesPage();
        m_host = std::make_unique<PageHost>(screen);
        m_host->resize(1280, 800);
        // The limit is 20 seconds instead of the macro's usual 5, as a stopped backend can take
        // longer to be noticed than a refusal.
        QTRY_COMPARE_WITH_TIMEOUT(screen->contentKey(), QStringLiteral("unread"), 20000);
        auto *failure = qobject_cast<hl::LoadFailedView *>(screen->content());
        QVERIFY(failure);
        QCOMPARE(failure->text(), hl::NoteWorkspaceViewModel::listsUnreadText);
        QVERIFY(failure->retryButton()->isVisible());
        const QString problem = hl::test::checkedScreenshot(*m_host, QStringLiteral("note_screen_unread.png"),
                                                            hl::LoadFailedView::retryText);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // Both guards are dropped before the click, otherwise the retry would meet the same
        // failure. Only one of them was filled, and resetting an empty optional does nothing.
        stopped.reset();
        refused.reset();
        failure->retryButton()->click();
        // "empty" describes the main area, where no note has been opened. That the lists were
        // really read is shown by the seeded note turning up in the tree.
        QTRY_COMPARE_WITH_TIMEOUT(screen->contentKey(), QStringLiteral("empty"), 20000);
        QTRY_VERIFY(hl::test::itemNamed(*screen->sidebar()->treeModel(), QStringLiteral("장보기")).isValid());
    }

    // The last argument of the seed helpers spaces out the creation times, which keeps the order
    // of rows predictable. At the root the tree is expected to list folders first, then notes,
    // then PDFs, whatever their times.
    void treeShowsFoldersAndTheirContents()
    {
        const QString work = seedFolder(QStringLiteral("업무"), {}, 1);
        seedFolder(QStringLiteral("빈 폴더"), {}, 2);
        seedFolder(QStringLiteral("회의"), work, 3);
        seedNote(QStringLiteral("주간 보고"), work, 1);
        seedNote(QStringLiteral("아이디어 메모"), {}, 2);
        screenSql(QStringLiteral("insert into public.canvases (creator_id, title, folder_id) values "
                                 "($1::uuid, '구조도', $2::uuid)"),
                  {m_userId, work});
        screenSql(QStringLiteral("insert into public.pdf_documents (id, user_id, file_name, status) "
                                 "values ('p1', $1::uuid, '논문.pdf', 'completed')"),
                  {m_userId});
        NoteScreen &screen = openPage();
        NoteTreeModel &model = *screen.sidebar()->treeModel();
        QTRY_COMPARE(model.rowCount(), 4); // two root folders, one root note, one root PDF
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("업무"));
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("아이디어 메모"));
        QCOMPARE(model.index(3, 0).data().toString(), QStringLiteral("논문.pdf"));
        const QModelIndex workRow = model.index(0, 0);
        QCOMPARE(model.rowCount(workRow), 3); // subfolder, note, canvas
        // A folder without contents still has one child row, which carries the placeholder text.
        // That is why row 0 under it is valid.
        const QModelIndex emptyRow = model.index(1, 0);
        QCOMPARE(model.index(0, 0, emptyRow).data().toString(), NoteTreeModel::emptyFolderText);

        hl::NoteTreeView &tree = *screen.sidebar()->tree();
        // One click anywhere on a folder's row is enough to open it. The click goes to the
        // viewport because visualRect() gives viewport coordinates.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(workRow).center());
        QTRY_VERIFY(tree.isExpanded(workRow));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(model.index(1, 0)).center());
        QTRY_VERIFY(tree.isExpanded(model.index(1, 0)));
        // Expansion is also recorded in the workspace state by folder id, so it does not live in
        // the view alone.
        QVERIFY(hl::test::providers().read(hl::noteWorkspaceProvider).value().expandedFolders.contains(work));

        // A tap on a note opens it in the main area.
        const QModelIndex idea = hl::test::itemNamed(model, QStringLiteral("아이디어 메모"));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(idea).center());
        QTRY_VERIFY(screen.contentKey().startsWith(QStringLiteral("note:")));
        const QString problem = hl::test::checkedScreenshot(*m_host, QStringLiteral("note_screen_tree.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void draggingANoteOntoAFolderMovesIt()
    {
        const QString folder = seedFolder(QStringLiteral("보관함"), {}, 1);
        const QString note = seedNote(QStringLiteral("옮길 노트"), {}, 1);
        NoteScreen &screen = openPage();
        NoteTreeModel &model = *screen.sidebar()->treeModel();
        QTRY_COMPARE(model.rowCount(), 2);
        hl::NoteTreeView &tree = *screen.sidebar()->tree();
        // The payload comes from the model itself, so the drop carries what a drag of that row
        // would carry.
        const std::unique_ptr<QMimeData> data(model.mimeData({hl::test::itemNamed(model, QStringLiteral("옮길 노트"))}));
        dropOn(tree, tree.visualRect(hl::test::itemNamed(model, QStringLiteral("보관함"))).center(), *data);
        // A note at the root has a null folder_id. The coalesce turns it into the word 'root', so
        // both places can be compared as plain text.
        QTRY_COMPARE(screenSql(QStringLiteral("select coalesce(folder_id::text, 'root') from public.notes where id = $1"), {note}),
                     folder);
        // The root had two rows, the folder and the note. One is left once the note has moved
        // under the folder.
        QTRY_COMPARE(model.rowCount(), 1);

        // And back out onto the empty part of the tree: the root.
        tree.expand(model.index(0, 0));
        // Built again from the note's present position, because the row it was first taken from is
        // gone from the root.
        const std::unique_ptr<QMimeData> back(model.mimeData({hl::test::itemNamed(model, QStringLiteral("옮길 노트"))}));
        // Ten pixels above the bottom edge lies well below the two short rows, so the drop hits no
        // item and counts as a drop on the root.
        dropOn(tree, QPoint(20, tree.viewport()->height() - 10), *back);
        QTRY_COMPARE(screenSql(QStringLiteral("select coalesce(folder_id::text, 'root') from public.notes where id = $1"), {note}),
                     QStringLiteral("root"));
    }

    void aFolderCannotBeDroppedInsideItself()
    {
        const QString outer = seedFolder(QStringLiteral("바깥"), {}, 1);
        seedFolder(QStringLiteral("안"), outer, 2);
        NoteScreen &screen = openPage();
        NoteTreeModel &model = *screen.sidebar()->treeModel();
        QTRY_COMPARE(model.rowCount(), 1);
        hl::NoteTreeView &tree = *screen.sidebar()->tree();
        tree.expand(model.index(0, 0));
        const std::unique_ptr<QMimeData> data(model.mimeData({model.index(0, 0)}));
        const QModelIndex inner = hl::test::itemNamed(model, QStringLiteral("안"));
        // Row -1 with a parent means dropping onto that parent itself, and an invalid parent
        // stands for the root. The same payload is refused for the inner folder and accepted for
        // the root, so the refusal comes from the target and not from the data.
        QVERIFY(!model.canDropMimeData(data.get(), Qt::MoveAction, -1, 0, inner));
        QVERIFY(model.canDropMimeData(data.get(), Qt::MoveAction, -1, 0, QModelIndex()));
    }

    void folderMenuRenamesAndDeletes()
    {
        const QString folder = seedFolder(QStringLiteral("옛 이름"), {}, 1);
        seedNote(QStringLiteral("안의 노트"), folder, 1);
        NoteScreen &screen = openPage();
        NoteTreeModel &model = *screen.sidebar()->treeModel();
        QTRY_COMPARE(model.rowCount(), 1);
        hl::NoteTreeView &tree = *screen.sidebar()->tree();
        // This rectangle is taken once and used again for the secondary click after the rename.
        // That works because the folder stays the only root row and keeps its place.
        const QRect row = tree.visualRect(model.index(0, 0));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, hl::NoteTreeDelegate::menuIconRect(row).center());
        QMenu *menu = screen.sidebar()->openMenu();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->width(), NoteSidebar::menuWidth);
        // Triggering an action from code does not close the popup it belongs to, so the menu is
        // closed by hand.
        menuEntry(menu, QStringLiteral("이름 바꾸기"))->trigger();
        menu->close();

        hl::TreeNameDialog *dialog = nullptr;
        // The macro evaluates its expression again and again, so the assignment inside it leaves
        // the pointer set to the dialog once one is showing. The extra parentheses mark the
        // assignment as intended.
        QTRY_VERIFY((dialog = openDialog<hl::TreeNameDialog>()));
        QCOMPARE(dialog->field()->text(), QStringLiteral("옛 이름"));
        dialog->field()->setText(QStringLiteral("새 이름"));
        const QString problem = hl::test::checkedScreenshot(*dialog, QStringLiteral("note_tree_rename_folder_dialog.png"),
                                                            QStringLiteral("취소"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        dialog->confirmButton()->click();
        // The stored name is checked first, then the dialog's closing and the tree's new label,
        // each with its own wait, since they need not happen at the same moment.
        QTRY_COMPARE(screenSql(QStringLiteral("select folder_name from public.folders where id = $1"), {folder}),
                     QStringLiteral("새 이름"));
        QTRY_VERIFY(!openDialog<hl::TreeNameDialog>());
        QTRY_COMPARE(model.index(0, 0).data().toString(), QStringLiteral("새 이름"));

        // A secondary click opens the same menu; deleting asks first and says what goes with it.
        QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, row.center());
        QTRY_VERIFY(screen.sidebar()->openMenu() && screen.sidebar()->openMenu()->isVisible());
        menuEntry(screen.sidebar()->openMenu(), QStringLiteral("삭제하기"))->trigger();
        screen.sidebar()->openMenu()->close();
        hl::ConfirmDeleteDialog *confirm = nullptr;
        QTRY_VERIFY((confirm = openDialog<hl::ConfirmDeleteDialog>()));
        const QString confirmProblem = hl::test::checkedScreenshot(*confirm, QStringLiteral("note_tree_delete_folder_dialog.png"),
                                                                   QStringLiteral("삭제"));
        QVERIFY2(confirmProblem.isEmpty(), qPrintable(confirmProblem));
        buttonNamed(confirm, QStringLiteral("삭제"))->click();
        // The folder is polled for, but the notes are counted once without a wait: by the time the
        // folder is gone, the note inside it must be gone too.
        QTRY_COMPARE(screenSql(QStringLiteral("select count(*) from public.folders")), QStringLiteral("0"));
        QCOMPARE(screenSql(QStringLiteral("select count(*) from public.notes")), QStringLiteral("0"));
        QTRY_COMPARE(model.rowCount(), 0);
    }

    void aRefusedMoveIsUndoneAndShown()
    {
        const QString target = seedFolder(QStringLiteral("목표"), {}, 1);
        const QString note = seedNote(QStringLiteral("노트"), {}, 1);
        NoteScreen &screen = openPage();
        NoteTreeModel &model = *screen.sidebar()->treeModel();
        QTRY_COMPARE(model.rowCount(), 2);
        // Withdrawn only after the page has loaded, and only for updates, so the lists are read
        // normally and just the move is refused. The guard holds until the end of the test.
        const hl::test::RefusedPrivilege refused(QStringLiteral("update"), QStringLiteral("public.notes"));
        hl::NoteTreeView &tree = *screen.sidebar()->tree();
        const std::unique_ptr<QMimeData> data(model.mimeData({hl::test::itemNamed(model, QStringLiteral("노트"))}));
        dropOn(tree, tree.visualRect(hl::test::itemNamed(model, QStringLiteral("목표"))).center(), *data);
        // The message is the text for the failed action followed by the text for its cause.
        // Waiting for it also marks the point where the refusal has been handled, so the checks
        // after it need no wait.
        QTRY_COMPARE(m_host->messageBarText(),
                     QStringLiteral("노트를 옮기지 못했습니다. ") + hl::failureCauseText(hl::FailureCause::Refused));
        // The note is back at the root, where it is stored.
        QCOMPARE(model.rowCount(), 2);
        // An invalid parent index means the item stands at the top level.
        QCOMPARE(hl::test::itemNamed(model, QStringLiteral("노트")).parent(), QModelIndex());
        QCOMPARE(screenSql(QStringLiteral("select coalesce(folder_id::text, 'root') from public.notes where id = $1"), {note}),
                 QStringLiteral("root"));
        Q_UNUSED(target);
    }

    void canvasMenuRenamesWithItsOwnDialog()
    {
        const QString canvas = screenSql(
            QStringLiteral("insert into public.canvases (creator_id, title) values ($1::uuid, '설계도') returning id"), {m_userId});
        NoteScreen &screen = openPage();
        NoteTreeModel &model = *screen.sidebar()->treeModel();
        QTRY_COMPARE(model.rowCount(), 1);
        hl::NoteTreeView &tree = *screen.sidebar()->tree();
        // The canvas is opened first, so the menu is then used on the row that is open in the main
        // area.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(model.index(0, 0)).center());
        QTRY_VERIFY(screen.contentKey().startsWith(QStringLiteral("canvas:")));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                          hl::NoteTreeDelegate::menuIconRect(tree.visualRect(model.index(0, 0))).center());
        QTRY_VERIFY(screen.sidebar()->openMenu() && screen.sidebar()->openMenu()->isVisible());
        menuEntry(screen.sidebar()->openMenu(), QStringLiteral("이름 바꾸기"))->trigger();
        screen.sidebar()->openMenu()->close();
        hl::TreeNameDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<hl::TreeNameDialog>()));
        QCOMPARE(dialog->field()->maxLength(), 100);
        // Emptying the field brings up its placeholder, which the screenshot is meant to show, and
        // sets up the blank name confirmed next.
        dialog->field()->clear();
        const QString problem = hl::test::checkedScreenshot(*dialog, QStringLiteral("note_tree_rename_canvas_dialog.png"),
                                                            QStringLiteral("이름을 입력해주세요"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Blank: refused, and the dialog stays.
        dialog->confirmButton()->click();
        QTRY_COMPARE(m_host->messageBarText(), QStringLiteral("다이어그램 이름을 입력해주세요"));
        QVERIFY(dialog->isVisible());
        // Two spaces before and one after: the name has to be stored as "새 설계도", without the outer
        // spaces but with the inner one kept.
        dialog->field()->setText(QStringLiteral("  새 설계도 "));
        dialog->confirmButton()->click();
        QTRY_COMPARE(screenSql(QStringLiteral("select title from public.canvases where id = $1"), {canvas}),
                     QStringLiteral("새 설계도"));
        QTRY_VERIFY(!openDialog<hl::TreeNameDialog>());
    }

    // The search reads the readable notes the first time it runs; a read the backend refuses says
    // so instead of leaving an empty list.
    void aRefusedSearchSaysSo()
    {
        seedNote(QStringLiteral("여행 계획"), {}, 1);
        NoteScreen &screen = openPage();
        // Waits for the tree to be filled before the privilege is withdrawn. Otherwise the page's
        // own first read could be refused, and the test would see that failure and not the
        // search's.
        QTRY_COMPARE(screen.sidebar()->treeModel()->rowCount(), 1);
        screen.sidebar()->headerButton(QStringLiteral("Search Note"))->click();
        QTRY_VERIFY(screen.searchPanel() && screen.searchPanel()->isVisible());
        const hl::test::RefusedPrivilege refused(QStringLiteral("select"), QStringLiteral("public.notes"));
        shownSearch(screen)->searchField()->setText(QStringLiteral("여행"));
        // Only the start of the message is compared, as further text may follow it. The message
        // bar's actual text is printed on failure.
        QTRY_VERIFY2(m_host->messageBarText().startsWith(NoteScreen::noteSearchFailedText),
                     qPrintable(m_host->messageBarText()));
        QVERIFY(shownSearch(screen)->_myNotes().isEmpty());
    }

    // A link whose note the backend will not read says so, and the note with the link stays open.
    void aRefusedLinkSaysSo()
    {
        // The content is a list of inserts: the title with a line break, then the link as an
        // embedded object, then a closing line break. The double backslash leaves \n for the JSON
        // parser, which turns it into a real line break.
        const QString source = screenSql(
            QStringLiteral("insert into public.notes (creator_id, title, content) values ($1::uuid, '출처', "
                           "'[{\"insert\":\"출처\\n\"},{\"insert\":{\"noteLink\":\"대상\"}},"
                           "{\"insert\":\"\\n\"}]'::jsonb) returning id"),
            {m_userId});
        seedNote(QStringLiteral("대상"), {}, 1);
        NoteScreen &screen = openPage();
        hl::NoteTreeModel &model = *screen.sidebar()->treeModel();
        QTRY_VERIFY(hl::test::itemNamed(model, QStringLiteral("출처")).isValid());
        hl::NoteTreeView &tree = *screen.sidebar()->tree();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                          tree.visualRect(hl::test::itemNamed(model, QStringLiteral("출처"))).center());
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + source);
        hl::richtext::RichTextEditor *editor = screen.notePane()->editor();
        // Positions count characters, with an embed as one. "출처" takes 0 and 1 and the line break
        // takes 2, so the link is at 3. Its rectangle stays empty until the text has been laid
        // out, hence the wait.
        QTRY_VERIFY(!editor->embedRect(3).isEmpty());
        const QPoint link = editor->embedRect(3).center().toPoint();
        // The source note is already open here, so the refusal meets only the read of the linked
        // note. Withdrawn earlier, it would keep the source from opening.
        const hl::test::RefusedPrivilege refused(QStringLiteral("select"), QStringLiteral("public.notes"));

        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, link);
        QTRY_COMPARE(m_host->messageBarText(),
                     NoteScreen::noteOpenFailedText + u' ' + hl::failureCauseText(hl::FailureCause::Refused));
        // The content key carries the note's id, so an equal key proves that this very note is
        // still the one shown.
        QCOMPARE(screen.contentKey(), QStringLiteral("note:") + source);
    }

    void searchPanelOpensAndATapOutsideClosesIt()
    {
        seedNote(QStringLiteral("여행 계획"), {}, 1);
        NoteScreen &screen = openPage();
        QTRY_COMPARE(screen.sidebar()->treeModel()->rowCount(), 1);
        screen.sidebar()->headerButton(QStringLiteral("Search Note"))->click();
        QTRY_VERIFY(screen.searchPanel() && screen.searchPanel()->isVisible());
        shownSearch(screen)->searchField()->setText(QStringLiteral("여행"));
        QTRY_COMPARE(shownSearch(screen)->_myNotes().size(), 1);
        // A tap inside the panel keeps it open.
        QTest::mouseClick(screen.searchPanel(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(hl::test::providers().read(hl::noteWorkspaceProvider).value().isSearching);
        // Lets the slide-in finish, with 50 ms to spare, so the screenshot shows the panel at
        // rest.
        QTest::qWait(NoteScreen::searchSlideMs + 50);
        const QString problem = hl::test::checkedScreenshot(*m_host, QStringLiteral("note_screen_search.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // A tap on the bare page closes it.
        QTest::mouseClick(&screen, Qt::LeftButton, {}, QPoint(screen.width() - 5, screen.height() - 5));
        // The state changes during the click and is checked at once. The panel itself disappears
        // only later, so its visibility is polled.
        QVERIFY(!hl::test::providers().read(hl::noteWorkspaceProvider).value().isSearching);
        QTRY_VERIFY(!screen.searchPanel()->isVisible());
        // Reopened, it shows the last search.
        screen.sidebar()->headerButton(QStringLiteral("Search Note"))->click();
        QTRY_VERIFY(screen.searchPanel()->isVisible());
        // Nothing is typed after reopening, so the single result can only come from the earlier
        // search.
        QCOMPARE(shownSearch(screen)->_myNotes().size(), 1);
    }

    void searchPanelClosesOnAPressElsewhere_data()
    {
        // The column holds a plain word that the test uses to choose where to press and what to
        // check afterwards.
        QTest::addColumn<QString>("target");
        QTest::addRow("a row of the tree") << QStringLiteral("tree");
        QTest::addRow("the open note's text") << QStringLiteral("text");
        QTest::addRow("the sidebar above its buttons") << QStringLiteral("sidebar");
    }

    // A press anywhere on the page outside the search panel closes it, and still does what it does
    // there: the row opens its note, the text takes the caret.
    void searchPanelClosesOnAPressElsewhere()
    {
        QFETCH(QString, target);
        const QString openId = seedNote(QStringLiteral("열린 노트"), {}, 1);
        const QString otherId = seedNote(QStringLiteral("다른 노트"), {}, 2);
        NoteScreen &screen = openPage();
        clickRow(screen, QStringLiteral("열린 노트"));
        // The note is opened before the search, so that the editor exists for the text case and
        // the tree case has a different note to switch to.
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + openId);
        QTRY_VERIFY(screen.notePane());
        screen.sidebar()->headerButton(QStringLiteral("Search Note"))->click();
        QTRY_VERIFY(screen.searchPanel() && screen.searchPanel()->isVisible());
        QTest::qWait(NoteScreen::searchSlideMs + 50);
        // Measured only after the slide has ended, since a moving panel would give a rectangle
        // that no longer holds at the time of the press. It is mapped to the host window, the same
        // coordinates the press point uses.
        const QRect panel(screen.searchPanel()->mapTo(m_host.get(), QPoint(0, 0)),
                          screen.searchPanel()->size());

        // Each branch maps its point from its own widget to the host window. The text point is 20
        // pixels in from the lower left corner of the editor, and the sidebar point 2 pixels in
        // from its upper right corner.
        QPoint point;
        if (target == u"tree") {
            hl::NoteTreeView &tree = *screen.sidebar()->tree();
            const QRect row = tree.visualRect(
                hl::test::itemNamed(*screen.sidebar()->treeModel(), QStringLiteral("다른 노트")));
            point = tree.viewport()->mapTo(m_host.get(), row.center());
        } else if (target == u"text") {
            QWidget &text = *screen.notePane()->editor()->viewport();
            point = text.mapTo(m_host.get(), QPoint(20, text.height() - 20));
        } else {
            point = screen.sidebar()->mapTo(m_host.get(), QPoint(screen.sidebar()->width() - 2, 2));
        }
        // Guards the test itself: a point under the panel would count as a press inside it and
        // prove nothing. The click is then aimed at a point of the window and not at a chosen
        // widget.
        QVERIFY(!panel.contains(point));
        QVERIFY(hl::test::clickWhereShown(*m_host, point));

        QVERIFY(!hl::test::providers().read(hl::noteWorkspaceProvider).value().isSearching);
        QTRY_VERIFY(!screen.searchPanel()->isVisible());
        // Closing the panel must not swallow the press, so the row and the text are checked for
        // their own reaction. The sidebar point has no such reaction to check.
        if (target == u"tree")
            QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + otherId);
        if (target == u"text")
            QCOMPARE(QApplication::focusWidget(), screen.notePane()->editor());
    }

    // The search's own button closes it once: the press that closes it does not open it again.
    void searchButtonClosesTheOpenSearch()
    {
        NoteScreen &screen = openPage();
        QToolButton &button = *screen.sidebar()->headerButton(QStringLiteral("Search Note"));
        QTest::mouseClick(&button, Qt::LeftButton);
        QTRY_VERIFY(screen.searchPanel() && screen.searchPanel()->isVisible());
        // A click is a press followed by a release. If the press closed the search and the release
        // then toggled it, the state would be true again here, so checking it after the full click
        // catches a reopening.
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(!hl::test::providers().read(hl::noteWorkspaceProvider).value().isSearching);
        QTRY_VERIFY(!screen.searchPanel()->isVisible());
    }

    // A PDF whose processing failed is listed with the product's failure text, not as a good one.
    void aFailedPdfSaysSoInItsRow()
    {
        // Builds rows with the fields the model reads. The state is filled by hand and given to a
        // model of its own, so this test needs neither the page nor the backend.
        const auto pdfRow = [](const QString &id, const QString &name, const QString &status) {
            return QJsonObject{{QStringLiteral("id"), id},
                               {QStringLiteral("file_name"), name},
                               {QStringLiteral("status"), status}};
        };
        hl::NoteWorkspaceState state;
        state.pdfDocuments = {
            pdfRow(QStringLiteral("p1"), QStringLiteral("보고서.pdf"), QStringLiteral("completed")),
            pdfRow(QStringLiteral("p2"), QStringLiteral("깨진.pdf"), QStringLiteral("error"))};
        NoteTreeModel model;
        model.show(state);
        const QModelIndex good = hl::test::itemNamed(model, QStringLiteral("보고서.pdf"));
        const QModelIndex failed = hl::test::itemNamed(model, QStringLiteral("깨진.pdf"));
        QCOMPARE(failed.data(NoteTreeModel::StatusRole).toString(), QStringLiteral("error"));
        // The failure text goes on a second line below the file name. The completed PDF has the
        // name alone, which shows that the addition depends on the status.
        QCOMPARE(failed.data(Qt::ToolTipRole).toString(),
                 QStringLiteral("깨진.pdf\nPDF 처리 중 오류가 발생했습니다"));
        QCOMPARE(good.data(Qt::ToolTipRole).toString(), QStringLiteral("보고서.pdf"));
    }

    void mainAreaFollowsTheGraphAndTheChatToggles()
    {
        seedNote(QStringLiteral("열린 노트"), {}, 1);
        NoteScreen &screen = openPage();
        NoteTreeModel &model = *screen.sidebar()->treeModel();
        QTRY_COMPARE(model.rowCount(), 1);
        hl::NoteTreeView &tree = *screen.sidebar()->tree();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(model.index(0, 0)).center());
        QTRY_VERIFY(screen.contentKey().startsWith(QStringLiteral("note:")));

        // The same entry works as a toggle, into the graph on the first click and out of it on the
        // second.
        screen.sidebar()->graphEntry()->click();
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("graph"));
        screen.sidebar()->graphEntry()->click();
        // Leaving the graph shows the help card: the note was closed on the way in.
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("empty"));

        screen.sidebar()->headerButton(QStringLiteral("Start AI chat"))->click();
        QTRY_VERIFY(screen.chatPanel() && screen.chatPanel()->isVisible());
        screen.sidebar()->headerButton(QStringLiteral("Start AI chat"))->click();
        // Closing the chat removes the panel, so the pointer becomes null. The search panel is
        // different: it stays and is only hidden.
        QTRY_VERIFY(!screen.chatPanel());
    }

    // One chat panel, the page's: beside the open note it keeps the note's buttons clear of it, and it
    // keeps its width (300–700) across what the main area shows.
    void chatPanelStandsBesideTheContentAndKeepsItsWidth()
    {
        seedNote(QStringLiteral("첫 노트"), {}, 1);
        seedNote(QStringLiteral("둘째 노트"), {}, 2);
        NoteScreen &screen = openPage();
        NoteTreeModel &model = *screen.sidebar()->treeModel();
        QTRY_COMPARE(model.rowCount(), 2);
        clickRow(screen, QStringLiteral("첫 노트"));
        QTRY_VERIFY(screen.notePane());
        // How far the note's floating buttons stand from the page's right edge.
        const auto buttonsRight = [&screen] {
            // The column's geometry is relative to the pane, so its right edge is mapped to the
            // page before it is subtracted from the page's width.
            const hl::NoteEditorPane *pane = screen.notePane();
            const QRect buttons = pane->actionColumn()->geometry();
            return screen.width() - pane->mapTo(&screen, QPoint(buttons.x() + buttons.width(), 0)).x();
        };
        // The distance without a chat panel serves as the base for the later comparisons, so the
        // test does not depend on the margin the buttons happen to have.
        const int freeRight = buttonsRight();

        screen.sidebar()->headerButton(QStringLiteral("Start AI chat"))->click();
        QTRY_VERIFY(screen.chatPanel() && screen.chatPanel()->isVisible());
        QVERIFY(screen.chatPanelDivider()->isVisible());
        QCOMPARE(screen.chatPanel()->width(), 450);
        // The buttons must move left by exactly the panel's 450 plus the divider's width. The wait
        // allows for the layout settling after the panel appears.
        QTRY_COMPARE(buttonsRight(), freeRight + 450 + screen.chatPanelDivider()->width());
        const QString problem = hl::test::checkedScreenshot(*m_host, QStringLiteral("note_screen_chat.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // Dragging left widens the panel: 450 + 1000 would be 1450 and is held at 700. Dragging
        // back by 1000 would go below zero and is held at 300.
        dragChatDivider(screen, -1000);
        QTRY_COMPARE(screen.chatPanel()->width(), 700);
        dragChatDivider(screen, 1000);
        QTRY_COMPARE(screen.chatPanel()->width(), 300);

        // A QPointer turns null when its widget is destroyed, so the later comparison cannot be
        // fooled by a new panel made at the same address.
        const QPointer<QWidget> panel = screen.chatPanel();
        QVERIFY(qobject_cast<hl::NoteChatPanel *>(panel.data()));
        clickRow(screen, QStringLiteral("둘째 노트"));
        // Waits for the second note's title, since the note pane may still show the first note
        // just after the click.
        QTRY_COMPARE(screen.notePane()->viewModel().note().title, QStringLiteral("둘째 노트"));
        QCOMPARE(screen.chatPanel(), panel.data());
        QCOMPARE(screen.chatPanel()->width(), 300);
        QTRY_COMPARE(buttonsRight(), freeRight + 300 + screen.chatPanelDivider()->width());

        screen.sidebar()->headerButton(QStringLiteral("Start AI chat"))->click();
        // Panel and divider must both be gone as soon as the click returns, so there is no wait
        // here. The buttons' return to their old place is polled, as it depends on the layout.
        QVERIFY(!screen.chatPanel() && !screen.chatPanelDivider());
        QTRY_COMPARE(buttonsRight(), freeRight);
    }

    void dividerResizesTheSidebarWithinItsRange()
    {
        NoteScreen &screen = openPage();
        hl::DragHandle &divider = *screen.divider();
        QTest::mousePress(&divider, Qt::LeftButton, {}, QPoint(1, 100));
        // Made by hand so that the event says the left button is still held during the move. For a
        // move, the button that caused the event is NoButton and the held ones are listed
        // separately.
        QMouseEvent move(QEvent::MouseMove, QPointF(1 + 600, 100), divider.mapToGlobal(QPointF(1 + 600, 100)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&divider, &move);
        // The drag covers 600 pixels, from x = 1 to x = 601. From 250 that would give 850, and the
        // sidebar stops at its upper limit of 400.
        QTRY_COMPARE(screen.sidebar()->width(), 400);
    }

private:
    // Rows a test wants in the first read must be seeded before this call. The host is kept in
    // m_host until cleanup() resets it, so the reference is meant for the current test only.
    NoteScreen &openPage()
    {
        auto *screen = hl::test::newNotesPage();
        m_host = hl::test::showNotesPage(screen);
        return *screen;
    }

    // Waits for the row, then looks its index up again for the click. The row has to be at the
    // root or in an expanded folder, because visualRect() is empty for hidden rows. QVERIFY
    // returns from this helper and not from the calling test, so a row that does not appear is
    // recorded as a failure and no click is sent.
    void clickRow(NoteScreen &screen, const QString &name)
    {
        NoteTreeModel &model = *screen.sidebar()->treeModel();
        QVERIFY(hl::test::waitUntil([&] { return hl::test::itemNamed(model, name).isValid(); }));
        hl::NoteTreeView &tree = *screen.sidebar()->tree();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                          tree.visualRect(hl::test::itemNamed(model, name)).center());
    }

    // A negative deltaX drags left and widens the panel, a positive one narrows it. The whole
    // distance is covered by a single move event with the button held, and the release ends the
    // drag so that another can follow.
    static void dragChatDivider(NoteScreen &screen, int deltaX)
    {
        hl::DragHandle &divider = *screen.chatPanelDivider();
        QTest::mousePress(&divider, Qt::LeftButton, {}, QPoint(1, 100));
        const QPointF to(1 + deltaX, 100);
        QMouseEvent move(QEvent::MouseMove, to, divider.mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&divider, &move);
        QTest::mouseRelease(&divider, Qt::LeftButton, {}, QPoint(1, 100));
    }

    // Without a parent, a null value is bound and the folder lands at the root. The minute is
    // added to the current time, so 1 and 2 give creation times a minute apart even when the
    // inserts follow at once. Returns the new id.
    QString seedFolder(const QString &name, const std::optional<QString> &parent, int minute)
    {
        return screenSql(QStringLiteral("insert into public.folders (creator_id, folder_name, parent_id, created_at) "
                                        "values ($1::uuid, $2, $3::uuid, now() + make_interval(mins => $4::int)) returning id"),
                         {m_userId, name, parent ? QVariant(*parent) : QVariant(), minute});
    }

    // The content is built in SQL as a list with a single insert, the title plus a line break, so
    // "장보기" becomes [{"insert":"장보기\n"}]. As in seedFolder(), a missing folder is bound as null
    // and the minute fixes the order of creation.
    QString seedNote(const QString &title, const std::optional<QString> &folder, int minute)
    {
        return screenSql(QStringLiteral("insert into public.notes (creator_id, title, content, folder_id, created_at) "
                                        "values ($1::uuid, $2, jsonb_build_array(jsonb_build_object('insert', $2 || E'\\n')), "
                                        "$3::uuid, now() + make_interval(mins => $4::int)) returning id"),
                         {m_userId, title, folder ? QVariant(*folder) : QVariant(), minute});
    }

    // What a drop of `data` at `point` of the tree's viewport does, as the drag would end there.
    static void dropOn(hl::NoteTreeView &tree, QPoint point, const QMimeData &data)
    {
        // The three events follow the order of a real drag, since the view prepares for a drop on
        // entering and moving. They go to the viewport, where an item view receives its drag
        // events. All are handled before the function returns, so the caller's data only has to
        // live that long, but a move it starts is stored later and has to be polled for.
        QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &enter);
        QDragMoveEvent move(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &move);
        QDropEvent drop(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &drop);
    }

    // Declared before m_host, so that destroying the test object also takes down the window first,
    // as cleanup() does.
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<PageHost> m_host;
    // Owner of the seeded rows, bound as $1 and cast to uuid in the statements.
    QString m_userId;
};

// The moc include after this line is needed because the class with Q_OBJECT is defined in a source
// file. It has to follow the class, as the generated code uses its full definition.
HL_REGISTER_TEST(NoteScreenTest);
#include "tst_note_screen.moc"
