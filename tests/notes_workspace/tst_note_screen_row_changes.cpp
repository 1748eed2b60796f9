#include "base/state/provider_container.h"
#include "features/collab/views/merge_request_list_screen.h"
#include "features/notes/services/note_editor_session.h"
#include "features/notes/view_models/note_pane_view_model.h"
#include "features/notes/view_models/note_view_model.h"
#include "features/notes/view_models/note_workspace_view_model.h"
#include "features/notes/views/note_screen.h"
#include "features/notes/views/note_sidebar.h"
#include "features/notes/views/note_tree_model.h"
#include "features/notes/views/note_tree_view.h"
#include "features/notes/views/pane/note_action_column.h"
#include "features/notes/views/pane/note_editor_pane.h"
#include "features/notes/views/pane/note_info_row.h"
#include "features/notes/views/pane/note_visibility_switch.h"
#include "features/notes/views/pane/rotating_plus_button.h"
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

constexpr int rowWait = 10000;

const QString storedContent = QStringLiteral("select content::text from public.notes where id = $1");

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
    hl::NoteViewModel &bobs = *bob.providers().notifier(hl::noteProvider);
    const hl::NoteModel found = hl::test::waitFor(bob.repository().getNote(noteId));
    const QString snapshot = hl::test::waitFor(bobs.createFork(bob.id(), found, noteId));
    hl::NoteModel edited = found;
    edited.content = linesDocument(proposed);
    const QString proposal = hl::test::waitFor(bobs.createFork(bob.id(), edited, noteId));
    hl::test::waitFor(bobs.createMergeRequest(bob.id(), QStringLiteral("오후 날씨"), proposal, noteId,
                                              snapshot, QStringLiteral("비 소식")));
    return rowSql(QStringLiteral("select id from public.merge_requests where forked_note_id = $1"),
                  {proposal});
}

// Text arrives the way a Korean input method delivers it: committed strings, not key codes.
void typeAt(NoteEditorPane &pane, int position, const QString &text)
{
    pane.controller().updateSelection(position, position);
    QInputMethodEvent typing;
    typing.setCommitString(text);
    QCoreApplication::sendEvent(pane.editor(), &typing);
}

int endOfLine(NoteEditorPane &pane, int line)
{
    const QString text = pane.controller().plainText();
    int end = -1;
    for (int i = 0; i <= line; ++i)
        end = int(text.indexOf(u'\n', end + 1));
    return end;
}

void clickAction(NoteEditorPane &pane, const QString &tooltip)
{
    if (!pane.buttonsExpanded())
        QTest::mouseClick(pane.actionColumn()->mainButton(), Qt::LeftButton);
    QToolButton *button = nullptr;
    QVERIFY(
        hl::test::waitUntil([&] { return (button = pane.actionColumn()->actionButton(tooltip)); }, rowWait));
    QTest::mouseClick(button, Qt::LeftButton);
}

void dropPicture(hl::richtext::RichTextEditor &editor, const QString &path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint point = editor.viewport()->rect().center();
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

        clickAction(*screen.notePane(), QStringLiteral("Merge Requests"));
        hl::MergeRequestListScreen *list = nullptr;
        QTRY_VERIFY((list = screen.notePane()->findChild<hl::MergeRequestListScreen *>()));
        hl::RowView *requests = list->requestList();
        QTRY_VERIFY_WITH_TIMEOUT(requests->isVisible() && requests->model()->rowCount() > 0, rowWait);
        QTest::mouseClick(requests->viewport(), Qt::LeftButton, {},
                          requests->visualRect(requests->model()->index(0, 0)).center());
        QPushButton *accept = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((accept = list->findChild<QPushButton *>(QStringLiteral("acceptButton"))),
                                 rowWait);
        QTest::mouseClick(accept, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(
            rowSql(QStringLiteral("select status from public.merge_requests where id = $1"), {requestId}),
            QStringLiteral("merged"), rowWait);
        QTRY_COMPARE_WITH_TIMEOUT(screen.notePane()->controller().plainText(),
                                  QStringLiteral("산책 일지\n맑음\n오후에 비\n"), rowWait);

        clickRow(screen, QStringLiteral("장보기"));
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + otherId);
        clickRow(screen, QStringLiteral("산책 일지"));
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + walkId);
        QCOMPARE(screen.notePane()->controller().plainText(), QStringLiteral("산책 일지\n맑음\n오후에 비\n"));

        NoteEditorPane &pane = *screen.notePane();
        clickAction(pane, QStringLiteral("create Fork"));
        QTRY_VERIFY(!pane.controller().isReadOnly());
        typeAt(pane, endOfLine(pane, 1), QStringLiteral(", 바람"));
        clickRow(screen, QStringLiteral("장보기"));
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + otherId);
        const QString stored = rowSql(storedContent, {walkId});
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
        typeAt(pane, endOfLine(pane, 1), QStringLiteral(", 바람"));

        hl::test::waitFor(
            m_alice->providers().notifier(hl::noteProvider)->acceptMergeRequest(requestId, m_alice->id()));
        const QString merged = rowSql(storedContent, {walkId});
        QVERIFY(merged.contains(QStringLiteral("오후에 비")));

        clickRow(screen, QStringLiteral("장보기"));
        QTRY_COMPARE_WITH_TIMEOUT(m_host->messageBarText(), hl::NoteEditorSession::changedElsewhereText,
                                  rowWait);
        QCOMPARE(screen.contentKey(), QStringLiteral("note:") + walkId);
        QCOMPARE(screen.notePane(), &pane);
        QCOMPARE(pane.controller().plainText(), QStringLiteral("산책 일지\n맑음, 바람\n"));
        QCOMPARE(rowSql(storedContent, {walkId}), merged);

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
        pane.controller().updateSelection(endOfLine(pane, 0), endOfLine(pane, 0));

        dropPicture(*pane.editor(), path);
        QTRY_VERIFY_WITH_TIMEOUT(rowSql(storedContent, {sketchId}).contains(QStringLiteral("/note-images/")),
                                 rowWait);
        const QString saved = rowSql(storedContent, {sketchId});
        QVERIFY2(saved.contains(QStringLiteral("스케치 초안")), qPrintable(saved));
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
        QCOMPARE(read.content, QJsonDocument::fromJson(saved.toUtf8()).array());
    }

private:
    NoteScreen &openPage()
    {
        auto *screen = new NoteScreen(hl::test::providers());
        m_host = hl::test::showNotesPage(screen);
        return *screen;
    }

    static void clickRow(NoteScreen &screen, const QString &name)
    {
        hl::NoteTreeModel &model = *screen.sidebar()->treeModel();
        QVERIFY(hl::test::waitUntil([&] { return hl::test::itemNamed(model, name).isValid(); }));
        hl::NoteTreeView &tree = *screen.sidebar()->tree();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                          tree.visualRect(hl::test::itemNamed(model, name)).center());
    }

    std::unique_ptr<NotesUser> m_alice;
    std::unique_ptr<NotesUser> m_bob;
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<PageHost> m_host;
};

HL_REGISTER_TEST(NoteScreenRowChangesTest);
#include "tst_note_screen_row_changes.moc"
