#include "base/state/provider_container.h"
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
#include "support/item_rows.h"
#include "support/notes/notes_user.h"
#include "support/test_registry.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/richtext/rich_text_editor.h"

#include <QApplication>
#include <QColor>
#include <QDropEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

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
        auto *screen = new NoteScreen;
        m_host = std::make_unique<PageHost>(screen);
        m_host->resize(1280, 800);
        m_host->show();
        const bool loaded = hl::test::waitUntil([] {
            const auto state = hl::container().read(hl::noteWorkspaceProvider);
            return state.hasValue() && !state.isLoading();
        });
        if (!loaded)
            qWarning("The notes page did not load its lists.");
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
