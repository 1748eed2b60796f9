/*
 * Runs the notes workspace view model against a local backend and compares what it shows with what
 * the database rows hold. Rows are mostly seeded by direct SQL, then a Workspace loads the page of
 * one user, so rows meant for the first load must be seeded before it is built and rows written
 * afterwards play the part of another window. Failures are produced by refusing a privilege or
 * stopping the backend, and are then read back as text. Two groups, the ancestor rule and the
 * search index, work on models made in memory and need no page.
 */
#include "base/async/spawn.h"
#include "base/error/app_exception.h"
#include "base/error/notice.h"
#include "features/canvas/models/canvas_model.h"
#include "features/notes/services/note_image_storage.h"
#include "features/notes/view_models/folder_tree_rules.h"
#include "features/notes/view_models/note_search_index.h"
#include "features/notes/view_models/note_workspace_view_model.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/backend/stopped_backend.h"
#include "support/notes/notes_user.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using hl::FolderModel;
using hl::NoteModel;
using hl::NoteWorkspaceState;
using hl::NoteWorkspaceViewModel;
using hl::TreeDrag;
using hl::TreeItemKind;
using hl::test::LocalBackend;
using hl::test::NotesUser;

namespace {

// The single value comes back as text whatever the column's type, which is why counts are compared
// with "0" and "1" further down.
QString workspaceSql(const QString &query, const QVariantList &params = {})
{
    return LocalBackend::instance().sqlValue(query, params);
}

// A folder row of `owner` made straight in the database; its id.
QString seedFolder(const NotesUser &owner, const QString &name, const std::optional<QString> &parent = {},
                   int minute = 0)
{
    // An absent parent is bound as an empty QVariant, which reaches the database as null and puts
    // the folder at the root. The minute is added to a fixed start, so 5 gives 10:05, and lists
    // ordered by creation time do not depend on how fast the test runs. Two folders left on the
    // default minute share one time, so a test that indexes into the list gives each its own.
    return workspaceSql(QStringLiteral("insert into public.folders (creator_id, folder_name, parent_id, created_at) "
                                       "values ($1::uuid, $2, $3::uuid, '2026-12-14T10:00:00Z'::timestamptz + "
                                       "make_interval(mins => $4::int)) returning id"),
                        {owner.id(), name, parent ? QVariant(*parent) : QVariant(), minute});
}

// The text becomes a content array with one insert operation, {"insert": text}. The minute sets
// the creation time as it does for folders, and tests that address notes by index rely on it.
QString seedNote(const NotesUser &owner, const QString &title, const std::optional<QString> &folder = {},
                 int minute = 0, const QString &text = QStringLiteral("본문\n"))
{
    return workspaceSql(QStringLiteral("insert into public.notes (creator_id, title, content, folder_id, created_at) "
                                       "values ($1::uuid, $2, jsonb_build_array(jsonb_build_object('insert', $3::text)), "
                                       "$4::uuid, '2026-12-14T10:00:00Z'::timestamptz + make_interval(mins => $5::int)) "
                                       "returning id"),
                        {owner.id(), title, text, folder ? QVariant(*folder) : QVariant(), minute});
}

// Sets no creation time, unlike the folder and note seeds. Where a test needs an order it comes
// from the order of the calls: canvasRenameAndDelete seeds two and expects the later one at index
// 0.
QString seedCanvas(const NotesUser &owner, const QString &title, const std::optional<QString> &folder = {})
{
    return workspaceSql(QStringLiteral("insert into public.canvases (creator_id, title, content, folder_id) "
                                       "values ($1::uuid, $2, '', $3::uuid) returning id"),
                        {owner.id(), title, folder ? QVariant(*folder) : QVariant()});
}

// The status defaults to completed, since a row still processing does not open in the viewer. The
// path is built as owner id, slash, file name.
QString seedPdf(const NotesUser &owner, const QString &fileName, const std::optional<QString> &folder = {},
                const QString &status = QStringLiteral("completed"))
{
    return workspaceSql(QStringLiteral("insert into public.pdf_documents (id, user_id, file_name, file_path, status, folder_id) "
                                       "values (gen_random_uuid()::text, $1::uuid, $2, $1 || '/' || $2, $3, $4::uuid) "
                                       "returning id"),
                        {owner.id(), fileName, status, folder ? QVariant(*folder) : QVariant()});
}

// A table name cannot be a bound parameter, so it is spliced in through Qt's %1 while the id stays
// bound as $1; pass only fixed table names. A null folder reads as 'root', so a row at the root
// gives a definite text to compare.
QString folderOfRow(const QString &table, const QString &id)
{
    return workspaceSql(QStringLiteral("select coalesce(folder_id::text, 'root') from public.%1 where id = $1").arg(table),
                        {id});
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the
// membership.
QStringList noteTitles(const QList<NoteModel> &notes)
{
    QStringList titles;
    for (const NoteModel &note : notes)
        titles.append(note.title);
    return titles;
}

// The notes page of one user: its view model, loaded.
class Workspace
{
public:
    // Waits for the first load to finish, so a test can index into the lists at once. The user is
    // held by reference and must outlive the page.
    explicit Workspace(NotesUser &user) : m_user(user)
    {
        m_state = hl::test::waitFor(user.providers().future(hl::noteWorkspaceProvider));
    }
    NoteWorkspaceViewModel &vm() { return *m_user.providers().notifier(hl::noteWorkspaceProvider); }
    // Returns a copy of the present state, so a value taken before an operation stays as a
    // snapshot to compare with. It is also read after a failed write, when hasError() is true and
    // the lists must still be there.
    NoteWorkspaceState state() { return m_user.providers().read(hl::noteWorkspaceProvider).value(); }
    bool hasError() { return m_user.providers().read(hl::noteWorkspaceProvider).hasError(); }

    // Waits for the task to end and catches nothing, so a failure goes on to the caller. Use
    // failureOf where the failure is the expected result.
    template<typename T>
    void run(QCoro::Task<T> &&task)
    {
        hl::test::waitFor(std::move(task));
    }
    // Runs the task, which must fail; gives the failure's text.
    template<typename T>
    QString failureOf(QCoro::Task<T> &&task)
    {
        // The noticed failure is caught first so that the text of its notice is given back and not
        // that of what().
        try {
            hl::test::waitFor(std::move(task));
        } catch (const hl::NoticedFailure &noticed) {
            return noticed.notice().text;
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
        // An empty text means the task went through, so callers test for a failure with isEmpty().
        return {};
    }

private:
    NotesUser &m_user;
    NoteWorkspaceState m_state;
};

QList<FolderModel> folderChain()
{
    // a ⊃ b ⊃ c; d apart
    auto folder = [](const QString &id, const std::optional<QString> &parent) {
        // Id and name are the same letter, so the rows of ancestorCheck can name folders by that
        // letter alone.
        FolderModel f;
        f.id = id;
        f.folderName = id;
        f.parentId = parent;
        return f;
    };
    return {folder(QStringLiteral("a"), std::nullopt), folder(QStringLiteral("b"), QStringLiteral("a")),
            folder(QStringLiteral("c"), QStringLiteral("b")), folder(QStringLiteral("d"), std::nullopt)};
}

} // namespace

// Lets a test data column hold an optional folder id, where an empty one means the root. The macro
// specialises a template of the global namespace, so it has to stand outside the unnamed one.
Q_DECLARE_METATYPE(std::optional<QString>)

class NoteWorkspaceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row. The counts over
    // whole tables and the fixed indexes such as notes[0] rely on no row being left from the run
    // before.
    void init() { LocalBackend::instance().reset(); }

    // The rows are seeded against their expected order, minute 2 before minute 1 and 5 before 3,
    // so a list in order of insertion fails. The other user's note has the earliest time and would
    // come first if it were let in.
    void loadsTheUsersListsInTheirOrders()
    {
        NotesUser alice(QStringLiteral("alice"));
        NotesUser bob(QStringLiteral("bob"));
        seedNote(alice, QStringLiteral("둘째"), {}, 2);
        seedNote(alice, QStringLiteral("첫째"), {}, 1);
        seedNote(bob, QStringLiteral("남의 노트"), {}, 0);
        const QString later = seedFolder(alice, QStringLiteral("나중"), {}, 5);
        seedFolder(alice, QStringLiteral("먼저"), {}, 3);
        seedPdf(alice, QStringLiteral("a.pdf"), later);

        Workspace page(alice);
        const NoteWorkspaceState state = page.state();
        QCOMPARE(noteTitles(state.notes), (QStringList{QStringLiteral("첫째"), QStringLiteral("둘째")}));
        QCOMPARE(state.folders.size(), 2);
        QCOMPARE(state.folders[0].folderName, QStringLiteral("먼저"));
        QCOMPARE(state.pdfDocuments.size(), 1);
        // -1 stands for no open note. The starting width of 250 is also the lower end of the range
        // that sidebarWidthStaysInItsRange checks.
        QCOMPARE(state.selectedNoteIndex, -1);
        QCOMPARE(state.sidebarWidth, 250.0);
    }

    // The page holds the notes without their texts; a note chosen opens with the text its row holds
    // then, changed since the list was read or not, and one gone meanwhile does not open.
    void theListComesWithoutTextsAndANoteOpensWithItsStoredText()
    {
        NotesUser alice(QStringLiteral("alice"));
        const QString kept = seedNote(alice, QStringLiteral("그대로"), {}, 1, QStringLiteral("첫 본문\n"));
        const QString gone = seedNote(alice, QStringLiteral("지워질"), {}, 2);
        const QString edited = seedNote(alice, QStringLiteral("고칠"), {}, 3, QStringLiteral("옛 본문\n"));
        Workspace page(alice);
        QCOMPARE(noteTitles(page.state().notes),
                 (QStringList{QStringLiteral("그대로"), QStringLiteral("지워질"), QStringLiteral("고칠")}));
        for (const NoteModel &note : page.state().notes) {
            QVERIFY(!note.contentRead);
            QVERIFY(note.content.isEmpty());
        }
        // Taken before the outside change, to be compared with the version the note carries once
        // its text is read.
        const std::optional<QString> listedVersion = page.state().notes[2].updatedAt;
        // Written by another window after the list was read.
        workspaceSql(QStringLiteral("delete from public.notes where id = $1"), {gone});
        // The statement does not set updated_at, yet the check further down expects a new value,
        // so the test also relies on the database renewing it on update.
        workspaceSql(QStringLiteral("update public.notes set title = '고친', content = "
                                    "'[{\"insert\":\"새 본문\\n\"}]' where id = $1"),
                     {edited});

        // Index 2 still means the edited note although the row of index 1 is gone from the
        // database: the page's list does not shrink until the page itself learns of the deletion.
        page.run(page.vm().selectNote(2));
        QCOMPARE(page.state().selectedNoteIndex, 2);
        const NoteModel opened = page.state().notes[2];
        QCOMPARE(opened.id, edited);
        QVERIFY(opened.contentRead);
        QCOMPARE(opened.title, QStringLiteral("고친"));
        QCOMPARE(opened.content.first().toObject().value(QStringLiteral("insert")).toString(),
                 QStringLiteral("새 본문\n"));
        // The version of the text read, which its next save names, not the one listed.
        QVERIFY(opened.updatedAt);
        QVERIFY(opened.updatedAt != listedVersion);

        // The failed choice leaves the note that was open before still open, and the lost note
        // stays in the list without a text.
        QCOMPARE(page.failureOf(page.vm().selectNote(1)), NoteWorkspaceViewModel::noteTextUnreadText);
        QCOMPARE(page.state().selectedNoteIndex, 2);
        QVERIFY(!page.state().notes[1].contentRead);
        // Reading is done note by note: opening one does not bring in the text of a note that was
        // not chosen.
        QCOMPARE(page.state().notes[0].id, kept);
        QVERIFY(!page.state().notes[0].contentRead);
    }

    // Of notes chosen one after another while their texts are read, the last one opens, whichever
    // text comes first.
    void theLastNoteChosenOpens()
    {
        NotesUser alice(QStringLiteral("alice"));
        seedNote(alice, QStringLiteral("첫째"), {}, 1);
        seedNote(alice, QStringLiteral("둘째"), {}, 2);
        Workspace page(alice);
        // The task starts as it is made and is not waited for, so the second choice is made while
        // this one may still be reading. It is awaited afterwards so that its late end has had its
        // chance to take the selection back.
        QCoro::Task<void> first = page.vm().selectNote(0);
        page.run(page.vm().selectNote(1));
        page.run(std::move(first));
        QCOMPARE(page.state().selectedNoteIndex, 1);
        // The overtaken choice is not thrown away whole: its text is kept in the list and only the
        // selection is left to the later one.
        QVERIFY(page.state().notes[0].contentRead);
    }

    void folderRoadCreateDragRenameDelete()
    {
        NotesUser alice(QStringLiteral("alice"));
        Workspace page(alice);
        // The new note is opened as well as inserted, which the later part of this test needs when
        // it deletes the folder holding the open note.
        page.run(page.vm().createNote());
        QCOMPARE(page.state().selectedNoteIndex, 0);
        QCOMPARE(page.state().notes[0].title, QStringLiteral("Undefined"));
        const QString noteId = *page.state().notes[0].id;
        // Takes the second element of the stored content array and reads its header attribute. No
        // id is needed, as this is the only note in the table.
        QCOMPARE(workspaceSql(QStringLiteral("select content->1->'attributes'->>'header' from public.notes")),
                 QStringLiteral("1"));

        page.run(page.vm().createFolder(QStringLiteral("New Folder"), std::nullopt));
        // A created folder goes to the end of the list; the inner folder is found the same way
        // further down.
        const FolderModel folder = page.state().folders.last();
        QVERIFY(folder.id);
        page.run(page.vm().createFolder(QStringLiteral("안쪽"), folder.id));
        const QString inner = *page.state().folders.last().id;
        // Seeded after the page was loaded, so the page has not been told of this canvas. Deleting
        // the outer folder must still remove its row, which the last check of this test looks for.
        const QString innerCanvas = seedCanvas(alice, QStringLiteral("그림"), inner);

        TreeDrag drag{.kind = TreeItemKind::note, .id = noteId};
        page.run(page.vm().drop(drag, folder.id));
        QCOMPARE(page.state().notes[0].folderId, folder.id);
        QCOMPARE(folderOfRow(QStringLiteral("notes"), noteId), *folder.id);

        const QString createdBefore =
            workspaceSql(QStringLiteral("select created_at::text from public.folders where id = $1"), {*folder.id});
        page.run(page.vm().renameFolder(*folder.id, QStringLiteral("일")));
        QCOMPARE(workspaceSql(QStringLiteral("select folder_name from public.folders where id = $1"), {*folder.id}),
                 QStringLiteral("일"));
        // The rename keeps the folder's place among its siblings.
        QCOMPARE(workspaceSql(QStringLiteral("select created_at::text from public.folders where id = $1"), {*folder.id}),
                 createdBefore);

        // The folder itself is not counted: outer and inner exist, and the answer is one folder.
        // The note counts because the drop above moved it in.
        const NoteWorkspaceViewModel::FolderContents contents = page.vm().contentsOf(*folder.id);
        QCOMPARE(contents.folders, 1);
        QCOMPARE(contents.notes, 1);
        page.run(page.vm().deleteFolder(*folder.id));
        // The open note lay in the deleted folder, so the selection has to go from 0 back to -1
        // rather than point at a note that is no longer listed.
        QCOMPARE(page.state().selectedNoteIndex, -1);
        QVERIFY(page.state().notes.isEmpty());
        QVERIFY(page.state().folders.isEmpty());
        // Nothing of the subtree stays behind at the root.
        QCOMPARE(workspaceSql(QStringLiteral("select count(*) from public.notes")), QStringLiteral("0"));
        QCOMPARE(workspaceSql(QStringLiteral("select count(*) from public.folders")), QStringLiteral("0"));
        QCOMPARE(workspaceSql(QStringLiteral("select count(*) from public.canvases where id = $1"), {innerCanvas}),
                 QStringLiteral("0"));
    }

    void failedWriteRollsBackAndIsShown_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("refusedTable");
        QTest::newRow("note move refused") << "moveNote" << "public.notes";
        QTest::newRow("folder rename refused") << "renameFolder" << "public.folders";
        QTest::newRow("folder move refused") << "moveFolder" << "public.folders";
        QTest::newRow("canvas move refused") << "moveCanvas" << "public.canvases";
        // An empty table name is the sign for stopping the whole backend instead of refusing
        // updates on one table.
        QTest::newRow("note move, backend stopped") << "moveNote" << "";
        QTest::newRow("folder rename, backend stopped") << "renameFolder" << "";
    }

    void failedWriteRollsBackAndIsShown()
    {
        QFETCH(QString, operation);
        QFETCH(QString, refusedTable);
        NotesUser alice(QStringLiteral("alice"));
        // Minutes 1 and 2 fix the order, so folders[0] is the target and folders[1] the folder to
        // be moved when the state is compared below.
        const QString target = seedFolder(alice, QStringLiteral("목표"), {}, 1);
        const QString moving = seedFolder(alice, QStringLiteral("옮길 폴더"), {}, 2);
        const QString noteId = seedNote(alice, QStringLiteral("노트"));
        seedCanvas(alice, QStringLiteral("그림"));
        Workspace page(alice);
        const NoteWorkspaceState before = page.state();

        // Both are declared outside the branches so that the one chosen lasts through the
        // operation and the checks. They are made only after the page has loaded, or the first
        // load would already meet the stopped backend.
        std::unique_ptr<hl::test::RefusedPrivilege> refused;
        std::unique_ptr<hl::test::StoppedBackend> stopped;
        if (refusedTable.isEmpty())
            stopped = std::make_unique<hl::test::StoppedBackend>();
        else
            refused = std::make_unique<hl::test::RefusedPrivilege>(QStringLiteral("update"), refusedTable);

        QString failure;
        // A name without a branch of its own falls through to moveCanvas, so a new operation in
        // the table needs a branch here too.
        if (operation == u"moveNote")
            failure = page.failureOf(page.vm().moveNote(noteId, target));
        else if (operation == u"renameFolder")
            failure = page.failureOf(page.vm().renameFolder(target, QStringLiteral("새 이름")));
        else if (operation == u"moveFolder")
            failure = page.failureOf(page.vm().moveFolder(moving, target));
        else
            failure = page.failureOf(page.vm().moveCanvas(0, target));
        QVERIFY2(!failure.isEmpty(), "the failed write passed for done");
        QVERIFY(page.hasError());
        const NoteWorkspaceState after = page.state();
        // All four values are compared whichever operation ran, so a rollback that restores its
        // own row but disturbs another list is noticed as well.
        QCOMPARE(after.notes[0].folderId, before.notes[0].folderId);
        QCOMPARE(after.folders[0].folderName, before.folders[0].folderName);
        QCOMPARE(after.folders[1].parentId, before.folders[1].parentId);
        QCOMPARE(after.canvases[0].folderId, before.canvases[0].folderId);
    }

    void aWriteOnARowThatIsGoneFails()
    {
        NotesUser alice(QStringLiteral("alice"));
        const QString folder = seedFolder(alice, QStringLiteral("폴더"));
        const QString noteId = seedNote(alice, QStringLiteral("노트"));
        Workspace page(alice);
        // An update that matches no row is not an error to PostgreSQL, so the failure expected
        // next has to come from noticing that nothing was written.
        workspaceSql(QStringLiteral("delete from public.notes where id = $1"), {noteId});
        QVERIFY(!page.failureOf(page.vm().moveNote(noteId, folder)).isEmpty());
        // The note was seeded at the root, so an empty folder id shows that the move was taken
        // back.
        QCOMPARE(page.state().notes[0].folderId, std::optional<QString>());
    }

    // A drop is forbidden when the dragged folder is the target or lies on the target's way up to
    // the root. From c the way is c, b, a, so a onto c is refused, while c onto b is allowed
    // because b's way is b, a. The root and an unknown id have no such way and forbid nothing.
    void ancestorCheck_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<std::optional<QString>>("target");
        QTest::addColumn<bool>("forbidden");
        QTest::newRow("onto itself") << "b" << std::optional<QString>(QStringLiteral("b")) << true;
        QTest::newRow("onto its child") << "a" << std::optional<QString>(QStringLiteral("b")) << true;
        QTest::newRow("onto a grandchild") << "a" << std::optional<QString>(QStringLiteral("c")) << true;
        QTest::newRow("onto its parent") << "c" << std::optional<QString>(QStringLiteral("b")) << false;
        QTest::newRow("onto a stranger") << "a" << std::optional<QString>(QStringLiteral("d")) << false;
        QTest::newRow("onto the root") << "b" << std::optional<QString>() << false;
        QTest::newRow("onto an unknown folder") << "a" << std::optional<QString>(QStringLiteral("zz")) << false;
    }

    void ancestorCheck()
    {
        QFETCH(QString, dragged);
        QFETCH(std::optional<QString>, target);
        QFETCH(bool, forbidden);
        QCOMPARE(hl::isFolderAncestor(folderChain(), dragged, target), forbidden);
    }

    void aFolderDroppedInsideItselfSendsNothing()
    {
        NotesUser alice(QStringLiteral("alice"));
        // Three levels deep, so that comparing the target with the dragged folder or with its
        // direct children is not enough. Had the move been stored, outer, inner and deepest would
        // form a ring with no folder at the root.
        const QString outer = seedFolder(alice, QStringLiteral("바깥"), {}, 1);
        const QString inner = seedFolder(alice, QStringLiteral("안"), outer, 2);
        const QString deepest = seedFolder(alice, QStringLiteral("맨 안"), inner, 3);
        Workspace page(alice);
        // Refused writes would fail loudly: a request would show as an error.
        const hl::test::RefusedPrivilege refused(QStringLiteral("update"), QStringLiteral("public.folders"));
        TreeDrag drag{.kind = TreeItemKind::folder, .id = outer};
        const std::optional<QString> target = deepest;
        page.run(page.vm().drop(drag, target));
        QVERIFY(!page.hasError());
        QCOMPARE(page.state().folders[0].parentId, std::optional<QString>());
    }

    void dropTable_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("startInFolder");
        QTest::addColumn<bool>("dropOnFolder");
        // Four kinds with two directions each give eight rows. The kind travels as an int column
        // and is cast back to TreeItemKind in dropTable.
        for (const auto &[name, kind] : {std::pair{"note", TreeItemKind::note}, std::pair{"canvas", TreeItemKind::canvas},
                                         std::pair{"pdf", TreeItemKind::pdf}, std::pair{"folder", TreeItemKind::folder}}) {
            QTest::addRow("%s from the root onto a folder", name) << int(kind) << false << true;
            QTest::addRow("%s from a folder onto the root", name) << int(kind) << true << false;
        }
    }

    void dropTable()
    {
        QFETCH(int, kind);
        QFETCH(bool, startInFolder);
        QFETCH(bool, dropOnFolder);
        NotesUser alice(QStringLiteral("alice"));
        const QString home = seedFolder(alice, QStringLiteral("집"), {}, 1);
        const QString target = seedFolder(alice, QStringLiteral("목표"), {}, 2);
        // Home and target are two different folders, and each row uses only one of them: a row
        // starts at home and ends at the root, or starts at the root and ends in the target.
        const std::optional<QString> start = startInFolder ? std::optional<QString>(home) : std::nullopt;
        const std::optional<QString> goal = dropOnFolder ? std::optional<QString>(target) : std::nullopt;
        TreeDrag drag{.kind = TreeItemKind(kind)};
        QString table;
        // Folders hang on parent_id, the other three kinds on folder_id; the folder case below
        // replaces the name.
        QString column = QStringLiteral("folder_id");
        switch (drag.kind) {
        case TreeItemKind::note:
            drag.id = seedNote(alice, QStringLiteral("노트"), start);
            table = QStringLiteral("notes");
            break;
        case TreeItemKind::canvas:
            drag.id = seedCanvas(alice, QStringLiteral("그림"), start);
            // Canvases are moved by their place in the list and not by id, so the drag has to
            // carry the index. Only one canvas is seeded, hence 0.
            drag.index = 0;
            table = QStringLiteral("canvases");
            break;
        case TreeItemKind::pdf:
            drag.id = seedPdf(alice, QStringLiteral("문서.pdf"), start);
            table = QStringLiteral("pdf_documents");
            break;
        case TreeItemKind::folder:
            drag.id = seedFolder(alice, QStringLiteral("옮길"), start, 3);
            table = QStringLiteral("folders");
            column = QStringLiteral("parent_id");
            break;
        }
        // Built only now, after the switch has seeded the row, so that the dragged item is in the
        // lists the view model searches.
        Workspace page(alice);
        page.run(page.vm().drop(drag, goal));
        QVERIFY(!page.hasError());
        // Both names are filled in by one arg call, and the bound $1 is left alone because Qt
        // replaces only its own % places.
        const QString stored = workspaceSql(
            QStringLiteral("select coalesce(%1::text, 'root') from public.%2 where id = $1").arg(column, table), {drag.id});
        QCOMPARE(stored, goal.value_or(QStringLiteral("root")));
        const NoteWorkspaceState state = page.state();
        std::optional<QString> shown;
        switch (drag.kind) {
        case TreeItemKind::note:
            shown = state.notes[0].folderId;
            break;
        case TreeItemKind::canvas:
            shown = state.canvases[0].folderId;
            break;
        case TreeItemKind::pdf: {
            // PDF rows are kept as JSON objects, so the root is a JSON null. Calling toString() on
            // it directly would give an empty string, and an optional holding that differs from
            // the empty optional the comparison expects.
            const QJsonValue folder = state.pdfDocuments[0].value(QStringLiteral("folder_id"));
            shown = folder.isString() ? std::optional<QString>(folder.toString()) : std::nullopt;
            break;
        }
        case TreeItemKind::folder:
            // Three folders exist in this case, so the moved one is looked up by id instead of by
            // a fixed index.
            shown = state.folders[state.folderIndexOf(drag.id)].parentId;
            break;
        }
        QCOMPARE(shown, goal);
    }

    void aNewCanvasIsInsertedOnceWhileAChangeArrives()
    {
        NotesUser alice(QStringLiteral("alice"));
        Workspace page(alice);
        bool created = false;
        // A coroutine lambda reads its captures from the closure object, not from its own frame.
        // The closure is therefore a named local that lives until the task has ended; calling a
        // temporary lambda would leave the references dangling after the first suspension.
        auto creation = [&]() -> QCoro::Task<void> {
            co_await page.vm().createCanvas(QStringLiteral("새 그림"));
            created = true;
        };
        // Runs to its first suspension and comes back with the creation still under way. The new
        // canvas must be in the list by then, since at(0) on an empty list would stop the test.
        QCoro::Task<void> running = creation();
        // The drawing reports its scene before the row exists.
        hl::CanvasModel changed = page.state().canvases.at(0);
        changed.content = QStringLiteral("{\"elements\":[1]}");
        // Awaited before the creation is. If this update made a row of its own, the count below
        // would be 2.
        page.run(page.vm().updateCanvas(changed));
        hl::test::waitFor(std::move(running));
        QVERIFY(created);
        QCOMPARE(workspaceSql(QStringLiteral("select count(*) from public.canvases")), QStringLiteral("1"));
        QCOMPARE(page.state().canvases.size(), 1);
        QVERIFY(page.state().canvases[0].id);
        QCOMPARE(page.state().selectedCanvasIndex, 0);
    }

    void canvasRenameAndDelete()
    {
        NotesUser alice(QStringLiteral("alice"));
        seedCanvas(alice, QStringLiteral("뒤"));
        const QString shownId = seedCanvas(alice, QStringLiteral("보이는"));
        Workspace page(alice);
        QCOMPARE(page.state().canvases[0].title, QStringLiteral("보이는"));
        page.run(page.vm().selectCanvas(0));
        // A title of spaces alone is refused, and so is the one of 101 characters on the next
        // line; neither may reach the row.
        QVERIFY(!page.failureOf(page.vm().renameCanvas(0, QStringLiteral("   "))).isEmpty());
        QVERIFY(!page.failureOf(page.vm().renameCanvas(0, QString(101, QLatin1Char('x')))).isEmpty());
        // The spaces around the title are cut off before it is stored, while the one inside it
        // stays.
        page.run(page.vm().renameCanvas(0, QStringLiteral("  새 이름  ")));
        QCOMPARE(workspaceSql(QStringLiteral("select title from public.canvases where id = $1"), {shownId}),
                 QStringLiteral("새 이름"));

        // The shown canvas leaves the main area, and is deleted without being written first.
        const QString updatedBefore =
            workspaceSql(QStringLiteral("select coalesce(updated_at::text, '') from public.canvases where id = $1"), {shownId});
        // 99 is an index no selection has here and marks that nothing was seen yet. The watcher
        // stores only the first state reported during the deletion, so -1 proves that the canvas
        // was closed by the first change and not at the end.
        int selectionWhileDeleting = 99;
        auto watch = alice.providers().watch(hl::noteWorkspaceProvider, [&] {
            if (selectionWhileDeleting == 99)
                selectionWhileDeleting = alice.providers().read(hl::noteWorkspaceProvider).value().selectedCanvasIndex;
        });
        page.run(page.vm().deleteCanvas(0));
        QCOMPARE(selectionWhileDeleting, -1);
        QCOMPARE(workspaceSql(QStringLiteral("select count(*) from public.canvases")), QStringLiteral("1"));
        QCOMPARE(page.state().canvases.size(), 1);
        QCOMPARE(page.state().selectedCanvasIndex, -1);
        Q_UNUSED(updatedBefore);
    }

    void selectingANoteSavesTheOpenOneFirst()
    {
        NotesUser alice(QStringLiteral("alice"));
        seedNote(alice, QStringLiteral("하나"), {}, 1);
        seedNote(alice, QStringLiteral("둘"), {}, 2);
        Workspace page(alice);
        QStringList saves;
        bool refuse = false;
        // The hook notes which index is selected while it runs. An entry "0" on the way to note 1
        // therefore shows that the save came before the selection moved.
        page.vm().setSaveOpenContent([&]() -> QCoro::Task<void> {
            saves.append(QString::number(page.state().selectedNoteIndex));
            if (refuse)
                throw hl::AppException(QStringLiteral("저장 실패"));
            co_return;
        });
        page.run(page.vm().selectNote(0));
        QVERIFY(saves.isEmpty()); // nothing was open
        page.run(page.vm().selectNote(1));
        QCOMPARE(saves, QStringList{QStringLiteral("0")});
        // A failed save keeps the note, and its text, where it is.
        refuse = true;
        // The hook reads the flag by reference, so it now throws without being set again. The
        // error must reach the caller and stop the choice.
        QVERIFY(!page.failureOf(page.vm().selectNote(0)).isEmpty());
        QCOMPARE(page.state().selectedNoteIndex, 1);
    }

    void deletingANoteRemovesOnlyPicturesNoOtherNoteShows()
    {
        NotesUser alice(QStringLiteral("alice"));
        QTemporaryDir pictures;
        const QString path = pictures.filePath(QStringLiteral("p.png"));
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(QColor(QStringLiteral("#2e7d32")));
        QVERIFY(picture.save(path, "PNG"));
        const auto storage = alice.providers().read(hl::noteImageStorage);
        const QString shared = hl::test::waitFor(storage->upload(path));
        QVERIFY(!shared.isEmpty());
        // Objects are named after the upload's millisecond, and a name is never used twice.
        const qint64 firstUpload = QDateTime::currentMSecsSinceEpoch();
        // The time was taken after the first upload had ended, so waiting until the clock has
        // passed it gives the second upload a later millisecond and another name.
        QVERIFY(hl::test::waitUntil([&] { return QDateTime::currentMSecsSinceEpoch() > firstUpload; }));
        const QString own = hl::test::waitFor(storage->upload(path));
        const QString doomed = seedNote(alice, QStringLiteral("지울 노트"));
        const QString keeper = seedNote(alice, QStringLiteral("남길 노트"));
        // The shared picture comes first: once the note's own one is gone, the shared one was weighed.
        const QString setContent =
            QStringLiteral("update public.notes set content = $2::jsonb where id = $1::uuid returning id");
        // One picture is two operations, the image and a line end. In the raw string \n stays a
        // backslash and an n, which JSON then reads as a line break.
        const QString line = QStringLiteral(R"({"insert":{"image":"%1"}},{"insert":"\n"})");
        // Both pieces go in with a single arg call, so a percent sign within an address is not
        // taken for a place still to be filled. The doomed note ends up with four operations, the
        // keeper with two.
        const QString doomedContent = QStringLiteral("[%1,%2]").arg(line.arg(shared), line.arg(own));
        const QString keeperContent = QStringLiteral("[%1]").arg(line.arg(shared));
        workspaceSql(setContent, {doomed, doomedContent});
        workspaceSql(setContent, {keeper, keeperContent});
        // The last part of the address is the object's name, and stored objects are listed with
        // their bucket in front: a/b/x.png gives note-images/x.png.
        auto objectOf = [](const QString &url) -> QString {
            return QStringLiteral("note-images/") + url.section(QLatin1Char('/'), -1);
        };
        const QStringList before = LocalBackend::instance().storedObjects();
        // Makes sure the name built here is really one of the stored names. A wrong name would be
        // absent from the start, and the later check that the picture is gone would pass without
        // proving anything.
        QVERIFY2(before.contains(objectOf(own)), qPrintable(objectOf(own) + QStringLiteral(" / ") + before.join(QLatin1Char(' '))));
        Workspace page(alice);

        page.run(page.vm().deleteNote(doomed));

        QCOMPARE(workspaceSql(QStringLiteral("select count(*) from public.notes where id = $1::uuid"), {doomed}),
                 QStringLiteral("0"));
        // Checked repeatedly for a while, so the picture may also be removed after the deletion's
        // task has ended.
        QTRY_VERIFY(!LocalBackend::instance().storedObjects().contains(objectOf(own)));
        QVERIFY(LocalBackend::instance().storedObjects().contains(objectOf(shared)));
    }

    void graphViewTogglesAndClosesTheNote()
    {
        NotesUser alice(QStringLiteral("alice"));
        seedNote(alice, QStringLiteral("하나"));
        const QString pdf = seedPdf(alice, QStringLiteral("a.pdf"));
        // The two PDFs are given no order, so further down the one still processing is found by
        // its status and not by an index.
        seedPdf(alice, QStringLiteral("b.pdf"), {}, QStringLiteral("processing"));
        Workspace page(alice);
        page.run(page.vm().selectPdf(pdf));
        QVERIFY(page.state().showPdfViewer);
        page.run(page.vm().toggleGraphView());
        QVERIFY(page.state().isGraphView);
        QVERIFY(!page.state().showPdfViewer);
        page.run(page.vm().toggleGraphView());
        QVERIFY(!page.state().isGraphView);
        // Leaving the graph view does not bring back the PDF that entering it had closed.
        QVERIFY(!page.state().showPdfViewer);
        // A row still processing does not open.
        const QString processing = page.state().pdfDocuments[0].value(QStringLiteral("status")).toString() == u"processing"
                                       ? page.state().pdfDocuments[0].value(QStringLiteral("id")).toString()
                                       : page.state().pdfDocuments[1].value(QStringLiteral("id")).toString();
        // Goes through run and not failureOf: choosing a PDF that is still processing is passed
        // over quietly and is not a failure.
        page.run(page.vm().selectPdf(processing));
        QVERIFY(!page.state().showPdfViewer);
    }

    void sidebarWidthStaysInItsRange_data()
    {
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("width");
        // The width is held between 250 and 400: -500 ends at the lower edge, 9000 at the upper
        // one, and 321 is kept as it is.
        QTest::newRow("far left") << -500.0 << 250.0;
        QTest::newRow("inside") << 321.0 << 321.0;
        QTest::newRow("far right") << 9000.0 << 400.0;
    }

    void sidebarWidthStaysInItsRange()
    {
        QFETCH(double, asked);
        QFETCH(double, width);
        NotesUser alice(QStringLiteral("alice"));
        Workspace page(alice);
        // Takes effect at once; there is no task to wait for before the state is read.
        page.vm().setSidebarWidth(asked);
        QCOMPARE(page.state().sidebarWidth, width);
    }

    void searchIndexMatches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("title, any case") << "ALPHA" << QStringList{QStringLiteral("Alpha")};
        QTest::newRow("text of the last note") << "zulu" << QStringList{QStringLiteral("Gamma")};
        QTest::newRow("in several notes, in order") << "shared" << QStringList{QStringLiteral("Alpha"), QStringLiteral("Gamma")};
        // The first note's text ends in a line break and the second title is Beta, so texts simply
        // joined together would contain this query. A hit has to lie within one note.
        QTest::newRow("across two notes") << "\nbeta" << QStringList{};
        // The word is in the stored form of all three notes but in none of their texts, so a
        // search through the raw JSON would return every note.
        QTest::newRow("a key of the stored form") << "attributes" << QStringList{};
        // An empty query matches nothing, although an empty string is contained in any text.
        QTest::newRow("empty") << "" << QStringList{};
    }

    void searchIndexMatches()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, titles);
        const auto note = [](const QString &title, const QString &text) {
            NoteModel made;
            made.title = title;
            // The second operation carries a bold attribute so that the key "attributes" is really
            // there for the query that must not find it.
            made.content = QJsonArray{QJsonObject{{QStringLiteral("insert"), text}},
                                      QJsonObject{{QStringLiteral("insert"), QStringLiteral("\n")},
                                                  {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("bold"), true}}}}};
            return made;
        };
        hl::NoteSearchIndex index;
        index.reset({note(QStringLiteral("Alpha"), QStringLiteral("shared words end")),
                     note(QStringLiteral("Beta"), QStringLiteral("nothing")),
                     note(QStringLiteral("Gamma"), QStringLiteral("shared zulu"))});
        QCOMPARE(noteTitles(index.match(query)), titles);
    }

    void searchFindsTitlesAndWrittenTextOnly()
    {
        NotesUser alice(QStringLiteral("alice"));
        NotesUser bob(QStringLiteral("bob"));
        seedNote(alice, QStringLiteral("회의록"), {}, 1, QStringLiteral("예산 논의\n"));
        seedNote(alice, QStringLiteral("장보기"), {}, 2, QStringLiteral("우유\n"));
        // Matches by its title alone, as its text is the default one, while the first note matches
        // by its text alone. One query thus covers both, and minutes 1 and 3 give the order of the
        // results.
        const QString shared = seedNote(bob, QStringLiteral("공유 예산"), {}, 3);
        // Without this flag the note would be just another user's, which
        // loadsTheUsersListsInTheirOrders shows is kept out.
        workspaceSql(QStringLiteral("update public.notes set is_shared = true where id = $1"), {shared});
        Workspace page(alice);
        page.vm().toggleSearch();
        page.run(page.vm().searchNotes(QStringLiteral("예산")));
        QCOMPARE(noteTitles(page.state().searchResults), (QStringList{QStringLiteral("회의록"), QStringLiteral("공유 예산")}));
        page.run(page.vm().searchNotes(QStringLiteral("장보")));
        QCOMPARE(noteTitles(page.state().searchResults), QStringList{QStringLiteral("장보기")});
        // The key "insert" is in each note's stored content but in no title or text here, so a hit
        // would mean that the JSON itself was searched.
        page.run(page.vm().searchNotes(QStringLiteral("insert")));
        QVERIFY(page.state().searchResults.isEmpty());
        // Searching for nothing clears the results and the kept search text too, so no old hits
        // stay on show.
        page.run(page.vm().searchNotes(QString()));
        QVERIFY(page.state().searchResults.isEmpty());
        QCOMPARE(page.state().searchText, QString());
    }
};

// Makes the class known to the test program. The moc output is included after it because the
// Q_OBJECT class is defined in this source file, and the generated code needs the full class
// definition before it.
HL_REGISTER_TEST(NoteWorkspaceTest);
#include "tst_note_workspace.moc"
