#include "app/app_route_table.h"
#include "base/state/provider_container.h"
#include "features/notes/services/note_editor_session.h"
#include "features/notes/services/note_recovery_store.h"
#include "features/notes/view_models/note_workspace_view_model.h"
#include "features/notes/views/note_recovery_bar.h"
#include "features/notes/views/note_screen.h"
#include "features/notes/views/note_sidebar.h"
#include "features/notes/views/note_tree_model.h"
#include "features/notes/views/note_tree_view.h"
#include "features/notes/views/pane/note_editor_pane.h"
#include "router/router.h"
#include "router/views/router_view.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/light_theme.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/richtext/rich_text_editor.h"

#include <QApplication>
#include <QColor>
#include <QDropEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using hl::NoteScreen;
using hl::test::AppSession;
using hl::test::LocalBackend;
using hl::test::PageHost;

namespace {

const QString roadEmail = QStringLiteral("minji@example.com");

QString roadSql(const QString &query, const QVariantList &params = {})
{
    return LocalBackend::instance().sqlValue(query, params);
}

QModelIndex treeRowNamed(const hl::NoteTreeModel &model, const QString &text, const QModelIndex &parent = {})
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.data().toString() == text)
            return index;
        const QModelIndex inside = treeRowNamed(model, text, index);
        if (inside.isValid())
            return inside;
    }
    return {};
}

// A small picture on disk, as a user would drop it from a file manager.
QString writeRoadPicture(const QTemporaryDir &folder)
{
    QImage picture(12, 8, QImage::Format_RGB32);
    picture.fill(QColor(QStringLiteral("#4a7bd0")));
    const QString path = folder.filePath(QStringLiteral("whiteboard.png"));
    return picture.save(path, "PNG") ? path : QString();
}

// Text arrives the way a Korean input method delivers it: committed strings, not key codes.
void typeIntoEditor(QWidget &editor, const QString &text)
{
    QInputMethodEvent typing;
    typing.setCommitString(text);
    QCoreApplication::sendEvent(&editor, &typing);
}

void dropOnEditor(hl::richtext::RichTextEditor &editor, const QString &path)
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

// The notes page walked as a user does: through the app's routes to "/notes", writing a new note,
// moving to another, dropping a picture and following a link.
class NotesRoadTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { hl::applyLightTheme(*qApp); }

    void init()
    {
        LocalBackend::instance().reset();
        m_session = std::make_unique<AppSession>();
        m_userId = hl::test::createAccount(roadEmail, QStringLiteral("minji"));
        m_session->signIn(roadEmail);
    }

    void cleanup()
    {
        m_host.reset();
        m_session.reset();
    }

    void newNoteIsWrittenAndSavedWhenAnotherOpens()
    {
        const QString minutesId =
            seedNote(QStringLiteral("회의록"), QStringLiteral("[{\"insert\":\"회의록\\n\"}]"));
        NoteScreen &screen = openNotes();

        screen.sidebar()->headerButton(QStringLiteral("Create Note"))->click();
        QTRY_VERIFY(screen.notePane());
        hl::NoteEditorPane &pane = *screen.notePane();
        QVERIFY(!pane.controller().isReadOnly());
        const QString newId = screen.contentKey().mid(QStringLiteral("note:").size());
        QVERIFY(!newId.isEmpty());

        // The new note's heading line is replaced, then a line of text follows it.
        hl::richtext::RichTextEditor &editor = *pane.editor();
        editor.setFocus();
        pane.controller().updateSelection(0, int(hl::NoteWorkspaceViewModel::newNoteTitle.size()));
        typeIntoEditor(editor, QStringLiteral("주간 계획"));
        QTest::keyClick(&editor, Qt::Key_Return);
        typeIntoEditor(editor, QStringLiteral("월요일 회의 준비"));

        clickTreeRow(screen, QStringLiteral("회의록"));
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + minutesId);
        QCOMPARE(roadSql(QStringLiteral("select title from public.notes where id = $1"), {newId}),
                 QStringLiteral("주간 계획"));
        QVERIFY(roadSql(QStringLiteral("select content::text from public.notes where id = $1"), {newId})
                    .contains(QStringLiteral("월요일 회의 준비")));
        // The tree shows the saved title.
        QTRY_VERIFY(treeRowNamed(*screen.sidebar()->treeModel(), QStringLiteral("주간 계획")).isValid());

        // The tree and the editor draw their own text, so the picture is only checked for being drawn at all.
        const QString problem =
            hl::test::checkedScreenshot(*m_host, QStringLiteral("note_screen_open_note.png"), QString());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void droppedPictureIsStoredInTheImageBucket()
    {
        const QString noteId =
            seedNote(QStringLiteral("스케치"), QStringLiteral("[{\"insert\":\"스케치\\n\"}]"));
        QTemporaryDir pictures;
        const QString path = writeRoadPicture(pictures);
        QVERIFY(!path.isEmpty());
        NoteScreen &screen = openNotes();
        clickTreeRow(screen, QStringLiteral("스케치"));
        QTRY_VERIFY(screen.notePane());
        hl::NoteEditorPane &pane = *screen.notePane();
        pane.controller().updateSelection(3, 3);

        dropOnEditor(*pane.editor(), path);

        const QString stored = QStringLiteral("select content::text from public.notes where id = $1");
        QTRY_VERIFY(roadSql(stored, {noteId}).contains(QStringLiteral("/note-images/")));
        QVERIFY(!roadSql(stored, {noteId}).contains(path));
        QTRY_COMPARE(m_host->messageBarText(), QStringLiteral("이미지가 삽입되었습니다."));
    }

    void linkTapOpensItsNote()
    {
        const QString targetId =
            seedNote(QStringLiteral("참고 자료"), QStringLiteral("[{\"insert\":\"참고 자료\\n\"}]"));
        seedNote(
            QStringLiteral("목차"),
            QStringLiteral(
                "[{\"insert\":\"목차\\n\"},{\"insert\":{\"noteLink\":\"참고 자료\"}},{\"insert\":\"\\n\"}]"));
        NoteScreen &screen = openNotes();
        clickTreeRow(screen, QStringLiteral("목차"));
        QTRY_VERIFY(screen.notePane());
        hl::richtext::RichTextEditor &editor = *screen.notePane()->editor();
        const int link = int(QStringLiteral("목차\n").size());
        QTRY_VERIFY(!editor.embedRect(link).isEmpty());

        QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, editor.embedRect(link).center().toPoint());

        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + targetId);
        QVERIFY(screen.notePane());
        QCOMPARE(screen.editorSession()->openedNote().value().title, QStringLiteral("참고 자료"));
    }

    void recoveryCopyIsOfferedWhenTheNoteOpens_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<QString>("shownText");
        QTest::newRow("restored") << true << QStringLiteral("일기\n못 다 쓴 문장\n");
        QTest::newRow("discarded") << false << QStringLiteral("일기\n");
    }

    void recoveryCopyIsOfferedWhenTheNoteOpens()
    {
        QFETCH(bool, restore);
        QFETCH(QString, shownText);
        const QString noteId = seedNote(QStringLiteral("일기"), QStringLiteral("[{\"insert\":\"일기\\n\"}]"));
        const hl::NoteRecoveryStore store;
        const QJsonArray copy{
            QJsonObject{{QStringLiteral("insert"), QStringLiteral("일기\n못 다 쓴 문장\n")}}};
        QVERIFY(store.write(m_userId, noteId, copy));
        NoteScreen &screen = openNotes();
        clickTreeRow(screen, QStringLiteral("일기"));
        QTRY_VERIFY(screen.notePane());
        QTRY_VERIFY(screen.recoveryBar()->isVisible());
        QCOMPARE(screen.notePane()->controller().plainText(), QStringLiteral("일기\n"));
        if (restore) {
            const QString problem = hl::test::checkedScreenshot(
                *m_host, QStringLiteral("note_screen_recovery_offer.png"), hl::NoteRecoveryBar::offerText);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }

        QTest::mouseClick(restore ? screen.recoveryBar()->restoreButton()
                                  : screen.recoveryBar()->discardButton(),
                          Qt::LeftButton);

        QVERIFY(!screen.recoveryBar()->isVisible());
        QCOMPARE(screen.notePane()->controller().plainText(), shownText);
        // A discarded copy is gone; a restored one stays until a save writes the note.
        QCOMPARE(store.read(m_userId, noteId).has_value(), restore);
        if (restore) {
            QVERIFY(hl::test::waitFor(screen.editorSession()->saveNote()));
            QVERIFY(!store.read(m_userId, noteId).has_value());
            QCOMPARE(roadSql(QStringLiteral("select title from public.notes where id = $1"), {noteId}),
                     QStringLiteral("일기"));
            QVERIFY(roadSql(QStringLiteral("select content::text from public.notes where id = $1"), {noteId})
                        .contains(QStringLiteral("못 다 쓴 문장")));
        }
    }

private:
    NoteScreen &openNotes()
    {
        m_router = std::make_shared<hl::Router>(hl::makeAppRouteTable(), QStringLiteral("/notes"));
        auto *view = new hl::RouterView(m_router);
        m_host = std::make_unique<PageHost>(view);
        m_host->resize(1280, 800);
        m_host->show();
        auto *screen = qobject_cast<NoteScreen *>(view->currentPage());
        if (!screen)
            qFatal("\"/notes\" does not show the notes page.");
        const bool loaded = hl::test::waitUntil([] {
            const auto state = hl::container().read(hl::noteWorkspaceProvider);
            return state.hasValue() && !state.isLoading();
        });
        if (!loaded)
            qWarning("The notes page did not load its lists.");
        return *screen;
    }

    void clickTreeRow(NoteScreen &screen, const QString &name)
    {
        hl::NoteTreeModel &model = *screen.sidebar()->treeModel();
        QVERIFY(hl::test::waitUntil([&] { return treeRowNamed(model, name).isValid(); }));
        hl::NoteTreeView &tree = *screen.sidebar()->tree();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                          tree.visualRect(treeRowNamed(model, name)).center());
    }

    QString seedNote(const QString &title, const QString &content)
    {
        return roadSql(QStringLiteral("insert into public.notes (creator_id, title, content) "
                                      "values ($1::uuid, $2, $3::jsonb) returning id"),
                       {m_userId, title, content});
    }

    std::unique_ptr<AppSession> m_session;
    std::shared_ptr<hl::Router> m_router;
    std::unique_ptr<PageHost> m_host;
    QString m_userId;
};

HL_REGISTER_TEST(NotesRoadTest);
#include "tst_notes_road.moc"
