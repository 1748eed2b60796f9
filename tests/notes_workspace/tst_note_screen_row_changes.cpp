/*
 * Checks the open note when its database row changes from elsewhere: through an accepted merge
 * request, the save that comes with a dropped picture, another client's update or a withdrawn
 * share. The helpers build rows and merge requests by SQL and through a user's own providers,
 * while the tests work the page itself with clicks, typing and drops. A test makes its rows, opens
 * the page as alice or, after signInAs(), as bob, lets the row change, and compares the editor's
 * text with the stored content. Edits are placed by line number, worked out from the plain text,
 * in which a newline ends each line.
 */
#include "base/state/provider_container.h"
#include "document/document_reader.h"
#include "features/collab/views/create_merge_request_dialog.h"
#include "features/collab/views/merge_request_list_screen.h"
#include "features/collab/views/merge_screen.h"
#include "features/notes/view_models/note_editor_session.h"
#include "features/notes/view_models/note_pane_view_model.h"
#include "features/notes/view_models/note_view_model.h"
#include "features/notes/view_models/note_workspace_view_model.h"
#include "features/notes/views/merge_panes.h"
#include "features/notes/views/note_screen.h"
#include "features/notes/views/note_sidebar.h"
#include "features/notes/views/note_tree_model.h"
#include "features/notes/views/note_tree_view.h"
#include "features/notes/views/pane/note_action_column.h"
#include "features/notes/views/pane/note_editor_pane.h"
#include "features/notes/views/pane/note_info_row.h"
#include "features/notes/views/pane/note_visibility_switch.h"
#include "features/notes/views/pane/rotating_plus_button.h"
#include "features/notes/views/review_document_pane.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/item_rows.h"
#include "support/notes/notes_page.h"
#include "support/notes/notes_user.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/richtext/rich_text_editor.h"
#include "ui/row_view.h"

#include <QApplication>
#include <QColor>
#include <QDropEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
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

// Milliseconds for waits that depend on the backend; the plain QTRY macros give up after Qt's
// shorter default of five seconds.
constexpr int rowWait = 10000;

// Content is read as text, so two readings can be compared whole and a single line can be looked
// for with contains().
const QString storedContent = QStringLiteral("select content::text from public.notes where id = $1");

// Gives one insert per line, each with its own newline: {"산책 일지", "맑음"} becomes [{"insert": "산책
// 일지\n"}, {"insert": "맑음\n"}]. An empty list gives an empty array.
QJsonArray linesDocument(const QStringList &lines)
{
    QJsonArray document;
    for (const QString &line : lines)
        document.append(QJsonObject{{QStringLiteral("insert"), QString(line + u'\n')}});
    return document;
}

QString rowSql(const QString &query, const QVariantList &params = {})
{
    return LocalBackend::instance().sqlValue(query, params);
}

// `shared` sets both is_shared and can_fork, so a shared note can also be forked. `minute` moves
// the creation time ahead of now, which gives the notes of one test a definite order: 0 for the
// first, 1 for one created a minute later.
QString insertNote(const NotesUser &owner, const QString &title, const QStringList &lines, bool shared,
                   int minute)
{
    return rowSql(
        QStringLiteral("insert into public.notes (creator_id, title, content, is_shared, can_fork, "
                       "created_at) values ($1::uuid, $2, $3::jsonb, $4::boolean, $4::boolean, "
                       "now() + make_interval(mins => $5::int)) returning id"),
        {owner.id(), title, QString::fromUtf8(QJsonDocument(linesDocument(lines)).toJson()), shared, minute});
}

// Bob forks alice's shared note, rewrites it as `proposed` and asks for the merge; the request's id.
QString proposeMerge(NotesUser &bob, const QString &noteId, const QStringList &proposed)
{
    // The whole request is made through this user's own providers, without a page. The steps wait
    // for one another because each needs an id or a note from the one before.
    hl::NoteViewModel &bobs = *bob.providers().notifier(hl::noteProvider);
    const hl::NoteModel found = hl::test::waitFor(bob.repository().getNote(noteId));
    // The first fork is an unchanged copy of the note as it was found. It goes into the request as
    // the snapshot, beside the proposal, and so records the text the proposal started from.
    const QString snapshot = hl::test::waitFor(bobs.createFork(bob.id(), found, noteId));
    // Only the content differs from what was found; title and the other fields are carried over
    // into the second fork.
    hl::NoteModel edited = found;
    edited.content = linesDocument(proposed);
    const QString proposal = hl::test::waitFor(bobs.createFork(bob.id(), edited, noteId));
    hl::test::waitFor(bobs.createMergeRequest(bob.id(), QStringLiteral("오후 날씨"), proposal, noteId,
                                              snapshot, QStringLiteral("비 소식")));
    // The proposal was forked just above for this one request, so its id picks out a single row.
    return rowSql(QStringLiteral("select id from public.merge_requests where forked_note_id = $1"),
                  {proposal});
}

// Text arrives the way a Korean input method delivers it: committed strings, not key codes.
void typeAt(NoteEditorPane &pane, int position, const QString &text)
{
    // Start and end are the same, so nothing is selected and the text is inserted without
    // replacing any.
    pane.controller().updateSelection(position, position);
    QInputMethodEvent typing;
    typing.setCommitString(text);
    QCoreApplication::sendEvent(pane.editor(), &typing);
}

int endOfLine(NoteEditorPane &pane, int line)
{
    const QString text = pane.controller().plainText();
    // Starting at -1 makes the first search begin at position 0.
    int end = -1;
    for (int i = 0; i <= line; ++i)
        end = int(text.indexOf(u'\n', end + 1));
    return end;
}

// Finds an action by its tooltip, opening the column first if it is collapsed. A failed QVERIFY
// returns from this helper only, before the null button could be clicked, and the calling test
// goes on.
void clickAction(NoteEditorPane &pane, const QString &tooltip)
{
    if (!pane.buttonsExpanded())
        QTest::mouseClick(pane.actionColumn()->mainButton(), Qt::LeftButton);
    QToolButton *button = nullptr;
    // The lambda stores each lookup in `button`, so the pointer that ends the wait is the one
    // clicked afterwards.
    QVERIFY(
        hl::test::waitUntil([&] { return (button = pane.actionColumn()->actionButton(tooltip)); }, rowWait));
    QTest::mouseClick(button, Qt::LeftButton);
}

void dropPicture(hl::richtext::RichTextEditor &editor, const QString &path)
{
    // The events hold only a pointer to the data. That works with a local object because
    // sendEvent() returns after the event has been handled.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint point = editor.viewport()->rect().center();
    // A drop is preceded by an enter and a move, as in a real drag, so the editor can accept the
    // picture before it lands. The point is in the viewport's coordinates, and the events go to
    // the viewport for the same reason.
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &move);
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &drop);
}

} // namespace

// The open note when its row changes other than through its editor: the notes page shows and saves
// what the row holds, and never writes an older text back over it.
class NoteScreenRowChangesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and before each data row, so the four cases of the merge
    // request test do not share notes. The page's user is alice unless a test calls signInAs().
    void init()
    {
        LocalBackend::instance().reset();
        m_alice = std::make_unique<NotesUser>(QStringLiteral("alice"));
        m_bob = std::make_unique<NotesUser>(QStringLiteral("bob"));
        m_session = std::make_unique<AppSession>();
        m_session->signIn(QStringLiteral("alice@example.com"));
    }

    void cleanup()
    {
        m_host.reset();
        m_session.reset();
        m_bob.reset();
        m_alice.reset();
    }

    // Alice accepts bob's request from the page; the merged text stays hers when she comes back to the
    // note, and what she then writes in fork mode is saved on top of it.
    void anAcceptedMergeStaysWhenTheNoteOpensAgain()
    {
        // Shared, because bob has to be able to read and fork it.
        const QString walkId = insertNote(*m_alice, QStringLiteral("산책 일지"),
                                          {QStringLiteral("산책 일지"), QStringLiteral("맑음")}, true, 0);
        // A second note gives alice somewhere to go, since selecting another row is how these
        // tests leave a note.
        const QString otherId =
            insertNote(*m_alice, QStringLiteral("장보기"), {QStringLiteral("장보기")}, false, 1);
        const QString requestId =
            proposeMerge(*m_bob, walkId,
                         {QStringLiteral("산책 일지"), QStringLiteral("맑음"), QStringLiteral("오후에 비")});
        NoteScreen &screen = openPage();
        clickRow(screen, QStringLiteral("산책 일지"));
        QTRY_VERIFY(screen.notePane());

        clickAction(*screen.notePane(), QStringLiteral("Merge Requests"));
        hl::MergeRequestListScreen *list = nullptr;
        // The assignment is repeated on each poll, so `list` ends up as the screen that made the
        // condition true. It is looked for below the pane, where the merge requests open.
        QTRY_VERIFY((list = screen.notePane()->findChild<hl::MergeRequestListScreen *>()));
        hl::RowView *requests = list->requestList();
        // The row must exist and the view be visible before visualRect() can give a place to
        // click.
        QTRY_VERIFY_WITH_TIMEOUT(requests->isVisible() && requests->model()->rowCount() > 0, rowWait);
        QTest::mouseClick(requests->viewport(), Qt::LeftButton, {},
                          requests->visualRect(requests->model()->index(0, 0)).center());
        QPushButton *accept = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((accept = list->findChild<QPushButton *>(QStringLiteral("acceptButton"))),
                                 rowWait);
        QTest::mouseClick(accept, Qt::LeftButton);
        // The status in the database is awaited first and the text on the page after it, so a
        // failure tells whether the merge or the page's refresh is at fault.
        QTRY_COMPARE_WITH_TIMEOUT(
            rowSql(QStringLiteral("select status from public.merge_requests where id = $1"), {requestId}),
            QStringLiteral("merged"), rowWait);
        QTRY_COMPARE_WITH_TIMEOUT(screen.notePane()->controller().plainText(),
                                  QStringLiteral("산책 일지\n맑음\n오후에 비\n"), rowWait);

        // Going to another note and back has the page show the note afresh; an older text still
        // held for it would come up here.
        clickRow(screen, QStringLiteral("장보기"));
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + otherId);
        clickRow(screen, QStringLiteral("산책 일지"));
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + walkId);
        QCOMPARE(screen.notePane()->controller().plainText(), QStringLiteral("산책 일지\n맑음\n오후에 비\n"));

        NoteEditorPane &pane = *screen.notePane();
        clickAction(pane, QStringLiteral("create Fork"));
        // The shared note is read-only until fork mode is on, so typing has to wait for this.
        QTRY_VERIFY(!pane.controller().isReadOnly());
        typeAt(pane, endOfLine(pane, 1), QStringLiteral(", 바람"));
        // Leaving the note is what saves the typing. The row is read as soon as the other note is
        // shown, without polling, so the save has to be complete before the page moves on.
        clickRow(screen, QStringLiteral("장보기"));
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + otherId);
        const QString stored = rowSql(storedContent, {walkId});
        // Both texts are required: the first shows that the typing was saved, the second that
        // saving it did not bring back the content from before the merge.
        QVERIFY2(stored.contains(QStringLiteral("맑음, 바람")) &&
                     stored.contains(QStringLiteral("오후에 비")),
                 qPrintable(stored));
    }

    // The row changed underneath the typing (a merge accepted on alice's other device): the save is
    // refused and said so, the typing stays in the editor, and only a second save writes it over.
    void aSaveOverAChangedRowIsRefusedAndKeepsTheTyping()
    {
        const QString walkId = insertNote(*m_alice, QStringLiteral("산책 일지"),
                                          {QStringLiteral("산책 일지"), QStringLiteral("맑음")}, true, 0);
        const QString otherId =
            insertNote(*m_alice, QStringLiteral("장보기"), {QStringLiteral("장보기")}, false, 1);
        const QString requestId =
            proposeMerge(*m_bob, walkId,
                         {QStringLiteral("산책 일지"), QStringLiteral("맑음"), QStringLiteral("오후에 비")});
        NoteScreen &screen = openPage();
        clickRow(screen, QStringLiteral("산책 일지"));
        QTRY_VERIFY(screen.notePane());
        NoteEditorPane &pane = *screen.notePane();
        clickAction(pane, QStringLiteral("create Fork"));
        QTRY_VERIFY(!pane.controller().isReadOnly());
        // This typing is still unsaved when the row changes below, so the editor holds a text
        // based on the two-line version.
        typeAt(pane, endOfLine(pane, 1), QStringLiteral(", 바람"));

        // Accepted through alice's own providers and not through the page, which stands for her
        // other device.
        hl::test::waitFor(
            m_alice->providers().notifier(hl::noteProvider)->acceptMergeRequest(requestId, m_alice->id()));
        // The row right after the merge is the yardstick for the refused save: it must read
        // exactly the same afterwards.
        const QString merged = rowSql(storedContent, {walkId});
        QVERIFY(merged.contains(QStringLiteral("오후에 비")));

        // The first attempt to leave triggers the save that is refused.
        clickRow(screen, QStringLiteral("장보기"));
        QTRY_COMPARE_WITH_TIMEOUT(m_host->messageBarText(), hl::NoteEditorSession::changedElsewhereText,
                                  rowWait);
        // The click did not change notes, and comparing the pane's address shows that the same
        // pane is still there, not a new one filled with similar text.
        QCOMPARE(screen.contentKey(), QStringLiteral("note:") + walkId);
        QCOMPARE(screen.notePane(), &pane);
        // The editor keeps alice's version alone: her addition is there and the merged line "오후에
        // 비" is not mixed in.
        QCOMPARE(pane.controller().plainText(), QStringLiteral("산책 일지\n맑음, 바람\n"));
        QCOMPARE(rowSql(storedContent, {walkId}), merged);

        // The same click again now saves over the newer row and is allowed to leave.
        clickRow(screen, QStringLiteral("장보기"));
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + otherId);
        QVERIFY(rowSql(storedContent, {walkId}).contains(QStringLiteral("맑음, 바람")));
    }

    // Alice types, drops a picture (which saves the note) and publishes it: the row keeps what was
    // saved, and bob reads it.
    void publishingKeepsTheTextSavedWithAPicture()
    {
        const QString sketchId =
            insertNote(*m_alice, QStringLiteral("스케치"), {QStringLiteral("스케치")}, false, 0);
        // The directory is deleted when this object goes out of scope, so it has to live through
        // the drop and the save that reads the file.
        QTemporaryDir pictures;
        QImage picture(12, 8, QImage::Format_RGB32);
        picture.fill(QColor(QStringLiteral("#4a7bd0")));
        const QString path = pictures.filePath(QStringLiteral("whiteboard.png"));
        QVERIFY(picture.save(path, "PNG"));
        NoteScreen &screen = openPage();
        clickRow(screen, QStringLiteral("스케치"));
        QTRY_VERIFY(screen.notePane());
        NoteEditorPane &pane = *screen.notePane();
        typeAt(pane, endOfLine(pane, 0), QStringLiteral(" 초안"));
        // The end of the line is worked out again because the typing moved it, from 3 after "스케치"
        // to 6 after "스케치 초안".
        pane.controller().updateSelection(endOfLine(pane, 0), endOfLine(pane, 0));

        dropPicture(*pane.editor(), path);
        // The row mentions the picture's path only once the save that follows the drop has reached
        // it, so this is the sign that the save is done.
        QTRY_VERIFY_WITH_TIMEOUT(rowSql(storedContent, {sketchId}).contains(QStringLiteral("/note-images/")),
                                 rowWait);
        // Holds typing and picture together; the publish below must leave this content exactly as
        // it is.
        const QString saved = rowSql(storedContent, {sketchId});
        QVERIFY2(saved.contains(QStringLiteral("스케치 초안")), qPrintable(saved));
        // Taken from the row instead of being written out, so the later check asks only that
        // publishing leaves the title alone.
        const QString savedTitle =
            rowSql(QStringLiteral("select title from public.notes where id = $1"), {sketchId});

        QTest::mouseClick(pane.infoRow()->visibilitySwitch(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(
            rowSql(QStringLiteral(
                       "select is_shared::text || '/' || can_fork::text from public.notes where id = $1"),
                   {sketchId}),
            QStringLiteral("true/true"), rowWait);
        QTRY_VERIFY(!pane.viewModel().isSharePending());
        QCOMPARE(rowSql(storedContent, {sketchId}), saved);
        const hl::NoteModel read = hl::test::waitFor(m_bob->repository().getNote(sketchId));
        QCOMPARE(read.title, savedTitle);
        // The text is parsed again, so the comparison is between JSON values and does not depend
        // on spacing or key order.
        QCOMPARE(read.content, QJsonDocument::fromJson(saved.toUtf8()).array());
    }

    // A merge request bob makes on his page from a copy of alice's note he opened before a first
    // request was merged into it: whenever the note gained its newer lines (before he opens it again,
    // while it stays open, while he forks it, or after his request), accepting keeps them, and alice's
    // review says when the note changed since the request.
    void aRequestFromAnOlderCopyKeepsTheNewerLines_data()
    {
        // The value names the moment at which the first request is merged; the test function
        // branches on it, so a new row needs a branch of its own there.
        QTest::addColumn<QString>("newerLines");
        QTest::newRow("merged before the note opens again") << QStringLiteral("beforeReopening");
        QTest::newRow("merged while the note is open") << QStringLiteral("whileOpen");
        QTest::newRow("merged while it is forked") << QStringLiteral("whileForked");
        QTest::newRow("merged after the request") << QStringLiteral("afterRequest");
    }

    void aRequestFromAnOlderCopyKeepsTheNewerLines()
    {
        QFETCH(QString, newerLines);
        const QString walkId = insertNote(
            *m_alice, QStringLiteral("산책 일지"),
            {QStringLiteral("산책 일지"), QStringLiteral("맑음"), QStringLiteral("공원")}, true, 0);
        // Bob's own note is what he switches to in the "beforeReopening" case.
        insertNote(*m_bob, QStringLiteral("장보기"), {QStringLiteral("장보기")}, false, 1);
        // A third user makes the first request, so that looking up requests by bob's id later
        // finds only the one he makes on the page.
        NotesUser carol(QStringLiteral("carol"));
        const QString firstRequest =
            proposeMerge(carol, walkId,
                         {QStringLiteral("산책 일지"), QStringLiteral("맑음"), QStringLiteral("공원"),
                          QStringLiteral("오후에 비"), QStringLiteral("저녁에 갬")});
        // Called once in each case, at the moment the data row names.
        const auto mergeFirstRequest = [&] {
            hl::test::waitFor(m_alice->providers()
                                  .notifier(hl::noteProvider)
                                  ->acceptMergeRequest(firstRequest, m_alice->id()));
        };
        const QString newerText = QStringLiteral("산책 일지\n맑음\n공원\n오후에 비\n저녁에 갬\n");

        signInAs(QStringLiteral("bob@example.com"));
        NoteScreen &screen = openPage();
        // Alice's note is not one of bob's own, so he opens it from the search and not by clicking
        // a row.
        QVERIFY(hl::test::openSharedFromSearch(screen, QStringLiteral("산책")));
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + walkId);
        // Bob has already seen the three-line version when he leaves, so the reopened note must
        // not come from that earlier copy.
        if (newerLines == u"beforeReopening") {
            clickRow(screen, QStringLiteral("장보기"));
            QTRY_VERIFY(screen.contentKey() != QStringLiteral("note:") + walkId);
            mergeFirstRequest();
            QVERIFY(hl::test::openSharedFromSearch(screen, QStringLiteral("산책")));
            QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + walkId);
        } else if (newerLines == u"whileOpen") {
            mergeFirstRequest();
        }
        // Taken only now because the note may have been opened a second time above.
        NoteEditorPane &pane = *screen.notePane();
        // In these two cases the newer lines must be on screen before bob forks. In the other two
        // the merge has not happened yet, and he forks the three-line text.
        if (newerLines == u"beforeReopening" || newerLines == u"whileOpen")
            QTRY_COMPARE_WITH_TIMEOUT(pane.controller().plainText(), newerText, rowWait);

        clickAction(pane, QStringLiteral("create Fork"));
        QTRY_VERIFY(!pane.controller().isReadOnly());
        typeAt(pane, endOfLine(pane, 1), QStringLiteral(", 바람"));
        // The row moves on while bob's editor holds typing that was based on the older text.
        if (newerLines == u"whileForked")
            mergeFirstRequest();
        clickAction(pane, QStringLiteral("Create Merge Request"));
        hl::CreateMergeRequestDialog *dialog = nullptr;
        // The dialog must be visible as well as present, since it is filled in and clicked like a
        // user would.
        QTRY_VERIFY((dialog = pane.findChild<hl::CreateMergeRequestDialog *>()) && dialog->isVisible());
        dialog->titleField()->setText(QStringLiteral("바람 추가"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
        const QString bobsRequest =
            QStringLiteral("select id from public.merge_requests where creator_id = $1");
        QTRY_VERIFY_WITH_TIMEOUT(!rowSql(bobsRequest, {m_bob->id()}).isEmpty(), rowWait);
        // The pane turning read-only again shows that fork mode has ended with the request sent.
        QTRY_VERIFY(pane.controller().isReadOnly());
        if (newerLines == u"afterRequest")
            mergeFirstRequest();

        // The signed-in page belongs to bob, so alice reviews in a separate window on her own
        // providers. The window is local and is the parent of the list, which it deletes at the
        // end of the test.
        QWidget aliceWindow;
        aliceWindow.resize(1150, 720);
        aliceWindow.show();
        auto *list = new hl::MergeRequestListScreen(m_alice->providers(), walkId, false, &aliceWindow);
        list->show();
        hl::RowView *requests = list->requestList();
        // The first request has been merged by now in all four cases, so exactly one row is
        // expected: bob's.
        QTRY_VERIFY_WITH_TIMEOUT(requests->isVisible() && requests->model()->rowCount() == 1, rowWait);
        QTest::mouseClick(requests->viewport(), Qt::LeftButton, {},
                          requests->visualRect(requests->model()->index(0, 0)).center());
        hl::MergeScreen *review = nullptr;
        // The conditions are checked from left to right, so the panes are asked for their diff
        // only once review and panes exist.
        QTRY_VERIFY_WITH_TIMEOUT((review = list->findChild<hl::MergeScreen *>()) && review->panes() &&
                                     review->panes()->diffPane(),
                                 rowWait);
        // The review compares the proposal with the note as it is now once that changed.
        const bool changedSinceRequest = newerLines == u"afterRequest";
        // Only a merge after the request counts as a change. With "whileForked" the row changed
        // before the request was sent, and the notice must stay hidden.
        QTRY_COMPARE_WITH_TIMEOUT(review->panes()->changeNotice()->isVisible(), changedSinceRequest, rowWait);
        // Waited for again, so the text is read from the diff that is there once the notice has
        // settled.
        QTRY_VERIFY(review->panes()->diffPane());
        const QString shown = review->panes()->diffPane()->controller()->plainText();
        // The line came from the first request and not from bob, so finding it shows that the
        // review covers the newer text.
        QVERIFY2(shown.contains(QStringLiteral("오후에 비")), qPrintable(shown));

        QTest::mouseClick(review->findChild<QPushButton *>(QStringLiteral("acceptButton")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(list->result(), int(QDialog::Accepted), rowWait);
        const hl::NoteModel merged = hl::test::waitFor(m_alice->repository().getNote(walkId));
        QCOMPARE(hl::document::readDocument(merged.content).document.plainText(),
                 QStringLiteral("산책 일지\n맑음, 바람\n공원\n오후에 비\n저녁에 갬\n"));
    }

    // Bob has alice's shared note open: a change of its row shows at once, and once alice makes it
    // private it leaves his page, and he is told why.
    void anOpenSharedNoteFollowsItsRowAndLeavesWhenMadePrivate()
    {
        const QString walkId = insertNote(*m_alice, QStringLiteral("산책 일지"),
                                          {QStringLiteral("산책 일지"), QStringLiteral("맑음")}, true, 0);
        signInAs(QStringLiteral("bob@example.com"));
        NoteScreen &screen = openPage();
        QVERIFY(hl::test::openSharedFromSearch(screen, QStringLiteral("산책")));
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + walkId);
        NoteEditorPane &pane = *screen.notePane();

        // Written through alice's repository without touching bob's page, so the pane has to pick
        // up the change by itself.
        hl::NoteModel changed = hl::test::waitFor(m_alice->repository().getNote(walkId));
        changed.content =
            linesDocument({QStringLiteral("산책 일지"), QStringLiteral("맑음"), QStringLiteral("오후에 비")});
        hl::test::waitFor(m_alice->repository().updateNote(changed, m_alice->id()));
        QTRY_COMPARE_WITH_TIMEOUT(pane.controller().plainText(),
                                  QStringLiteral("산책 일지\n맑음\n오후에 비\n"), rowWait);
        // Following the row must not make the note editable for bob.
        QVERIFY(pane.controller().isReadOnly());

        hl::test::waitFor(m_alice->repository().updateNoteSharing(walkId, false, m_alice->id()));
        // "empty" is the key when no note is shown: the page closes the withdrawn note without a
        // click from bob.
        QTRY_COMPARE_WITH_TIMEOUT(screen.contentKey(), QStringLiteral("empty"), rowWait);
        QTRY_COMPARE(m_host->messageBarText(), NoteScreen::sharedNoteWithdrawnText);
        // An index of -1 means the note is gone from the page's state too, not merely from view.
        QCOMPARE(hl::test::providers().read(hl::noteWorkspaceProvider).value().noteIndexOf(walkId), -1);
    }

private:
    NoteScreen &openPage()
    {
        auto *screen = hl::test::newNotesPage();
        m_host = hl::test::showNotesPage(screen);
        return *screen;
    }

    // The page's user becomes `email`'s, on a client of its own.
    void signInAs(const QString &email)
    {
        // Reset on its own line so that the old session is gone before the new one is made;
        // assigning directly would build the new session while the old one still existed. Tests
        // call this before openPage(), so the page starts with the new user.
        m_session.reset();
        m_session = std::make_unique<AppSession>();
        m_session->signIn(email);
    }

    // Waits for the row because the tree fills asynchronously. The name is the only thing looked
    // for, so notes in one test need different titles.
    static void clickRow(NoteScreen &screen, const QString &name)
    {
        hl::NoteTreeModel &model = *screen.sidebar()->treeModel();
        QVERIFY(hl::test::waitUntil([&] { return hl::test::itemNamed(model, name).isValid(); }));
        hl::NoteTreeView &tree = *screen.sidebar()->tree();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                          tree.visualRect(hl::test::itemNamed(model, name)).center());
    }

    // Declared in the order init() makes them, so destruction without cleanup() would also take
    // the page down first.
    std::unique_ptr<NotesUser> m_alice;
    std::unique_ptr<NotesUser> m_bob;
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<PageHost> m_host;
};

HL_REGISTER_TEST(NoteScreenRowChangesTest);
#include "tst_note_screen_row_changes.moc"
