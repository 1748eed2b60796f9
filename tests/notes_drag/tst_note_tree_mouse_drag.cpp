// Moving notes in the folder tree the way a person does: press on a row, move the mouse, let go over a
// folder, with the drag running through the platform's drag loop in between.
#include "base/state/provider_container.h"
#include "features/notes/view_models/note_workspace_view_model.h"
#include "features/notes/views/note_screen.h"
#include "features/notes/views/note_sidebar.h"
#include "features/notes/views/note_tree_model.h"
#include "features/notes/views/note_tree_view.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/item_rows.h"
#include "support/notes/notes_page.h"
#include "support/test_providers.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include <memory>

using hl::NoteScreen;
using hl::NoteTreeModel;
using hl::test::AppSession;
using hl::test::LocalBackend;
using hl::test::PageHost;

namespace {

QString sqlValue(const QString &query, const QVariantList &params = {})
{
    return LocalBackend::instance().sqlValue(query, params);
}

} // namespace

class NoteTreeMouseDragTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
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

    void aNoteDraggedOntoAFolderMovesIntoIt()
    {
        const QString folder = seed(QStringLiteral("folders"), QStringLiteral("보관함"), 1);
        const QString note = seed(QStringLiteral("notes"), QStringLiteral("옮길 노트"), 2);
        NoteScreen &screen = openPage();
        NoteTreeModel &model = *screen.sidebar()->treeModel();
        QTRY_COMPARE(model.rowCount(), 2);
        hl::NoteTreeView &tree = *screen.sidebar()->tree();

        dragWithTheMouse(tree, tree.visualRect(hl::test::itemNamed(model, QStringLiteral("옮길 노트"))).center(),
                         tree.visualRect(hl::test::itemNamed(model, QStringLiteral("보관함"))).center());

        QTRY_COMPARE(folderOf(note), folder);
        QTRY_COMPARE(model.rowCount(), 1);
        // The drag was not also taken for a tap on the note.
        QCOMPARE(screen.contentKey(), QStringLiteral("empty"));
    }

private:
    NoteScreen &openPage()
    {
        auto *screen = hl::test::newNotesPage();
        m_host = hl::test::showNotesPage(screen);
        if (!QTest::qWaitForWindowExposed(m_host.get()))
            qWarning("The notes page was never exposed.");
        return *screen;
    }

    // Presses at `from`, moves past the drag distance, and lets go at `to`. The view takes the first move
    // for the start of a drag and starts it at the next one; the drag loop then runs inside that move, so
    // the rest of the gesture is sent from inside the loop.
    static void dragWithTheMouse(hl::NoteTreeView &tree, QPoint from, QPoint to)
    {
        QWidget *viewport = tree.viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        const QPoint away = from + QPoint(0, QApplication::startDragDistance() + 4);
        QTest::mouseMove(viewport, away);
        QTimer::singleShot(50, viewport, [viewport, to] {
            QTest::mouseMove(viewport, to);
            QTimer::singleShot(50, viewport, [viewport, to] {
                QTest::mouseMove(viewport, to);
                QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
            });
        });
        QTest::mouseMove(viewport, away + QPoint(0, 2));
    }

    QString seed(const QString &table, const QString &name, int minute)
    {
        if (table == u"folders")
            return sqlValue(QStringLiteral("insert into public.folders (creator_id, folder_name, created_at) values "
                                           "($1::uuid, $2, now() + make_interval(mins => $3::int)) returning id"),
                            {m_userId, name, minute});
        return sqlValue(QStringLiteral("insert into public.notes (creator_id, title, content, created_at) values "
                                       "($1::uuid, $2, jsonb_build_array(jsonb_build_object('insert', $2 || E'\\n')), "
                                       "now() + make_interval(mins => $3::int)) returning id"),
                        {m_userId, name, minute});
    }

    static QString folderOf(const QString &note)
    {
        return sqlValue(QStringLiteral("select coalesce(folder_id::text, 'root') from public.notes where id = $1"),
                        {note});
    }

    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<PageHost> m_host;
    QString m_userId;
};

HL_REGISTER_TEST(NoteTreeMouseDragTest);
#include "tst_note_tree_mouse_drag.moc"
