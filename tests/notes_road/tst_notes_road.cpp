#include "app/app_route_table.h"
#include "base/state/provider_container.h"
#include "document/delta_operation.h"
#include "document/document_reader.h"
#include "document/embed.h"
#include "features/canvas/views/drawing_view_module.h"
#include "features/canvas/views/excalidraw_screen.h"
#include "features/collab/views/search_note_widget.h"
#include "features/notes/services/note_recovery_store.h"
#include "features/notes/view_models/note_editor_session.h"
#include "features/notes/view_models/note_pane_view_model.h"
#include "features/notes/view_models/note_workspace_view_model.h"
#include "features/notes/views/editing/item_search_dropdown.h"
#include "features/notes/views/editing/note_link_picker_dialog.h"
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
#include "support/backend/refused_privilege.h"
#include "support/backend/stopped_backend.h"
#include "support/console_capture.h"
#include "support/item_rows.h"
#include "support/notes/notes_page.h"
#include "support/screenshot.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "ui/light_theme.h"
#include "ui/message_bar.h"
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
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <memory>

#include <QCoroTask>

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

// The drag of a file from a file manager, let go at `point` of the editor's viewport.
void dropOnEditor(hl::richtext::RichTextEditor &editor, const QString &path, QPoint point)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &move);
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &drop);
}

// The real drawing screens over the page the build bundled, each in a browser profile of this test.
class RoadDrawings : public hl::DrawingViewFactory
{
public:
    explicit RoadDrawings(QString profileFolder) : m_profileFolder(std::move(profileFolder)) {}

    bool isAvailable() const override { return true; }
    hl::DrawingView *create(std::shared_ptr<hl::CanvasModel> canvas, hl::DrawingView::CanvasUpdated onUpdated,
                            QWidget *parent) override
    {
        hl::ExcalidrawScreen::Options options;
        options.pagePath = QStringLiteral(HL_BINARY_DIR "/src/drawing/index.html");
        options.profileFolder = m_profileFolder;
        return new hl::ExcalidrawScreen(std::move(canvas), std::move(onUpdated), options, parent);
    }

private:
    QString m_profileFolder;
};

// Two shapes added through the drawing app's own API, as the user's pointer would.
const QString roadShapes = QStringLiteral(R"JS((() => {
  const elements = ExcalidrawLib.convertToExcalidrawElements([
    { type: "rectangle", id: "road-rect", x: 80, y: 180, width: 240, height: 150, backgroundColor: "#a5d8ff" },
    { type: "ellipse", id: "road-ellipse", x: 380, y: 200, width: 170, height: 170, backgroundColor: "#ffc9c9" },
  ], { regenerateIds: false });
  ExcalidrawApp.updateScene({ elements });
  return elements.length;
})())JS");

// Every message bar the window showed while this lives, by its text, each bar once.
class ShownBars
{
public:
    explicit ShownBars(QWidget &window) : m_window(&window)
    {
        m_poll.setInterval(0);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto *bar =
                m_window ? m_window->findChild<hl::MessageBar *>(QStringLiteral("messageBar")) : nullptr;
            if (bar && !m_seen.contains(bar)) {
                m_seen.append(bar);
                m_texts.append(bar->text());
                m_colours.append(bar->colour());
            }
        });
        m_poll.start();
    }

    const QStringList &texts() const { return m_texts; }
    // The colour of each, in the same order.
    const QList<QColor> &colours() const { return m_colours; }

private:
    QPointer<QWidget> m_window;
    QList<QPointer<hl::MessageBar>> m_seen;
    QStringList m_texts;
    QList<QColor> m_colours;
    QTimer m_poll;
};

// The warnings of the product's log areas while this lives, each passed on as before.
class LoggedWarnings
{
public:
    LoggedWarnings()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LoggedWarnings::handle);
    }
    ~LoggedWarnings()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LoggedWarnings(const LoggedWarnings &) = delete;
    LoggedWarnings &operator=(const LoggedWarnings &) = delete;

    const QStringList &lines() const { return m_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg && context.category && QByteArray(context.category).startsWith("hl."))
            s_current->m_lines.append(message);
        s_current->m_previous(type, context, message);
    }

    static inline LoggedWarnings *s_current = nullptr;
    QtMessageHandler m_previous;
    QStringList m_lines;
};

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
        QTRY_VERIFY(
            hl::test::itemNamed(*screen.sidebar()->treeModel(), QStringLiteral("주간 계획")).isValid());

        // The tree and the editor draw their own text, so the picture is only checked for being drawn at all.
        const QString problem =
            hl::test::checkedScreenshot(*m_host, QStringLiteral("note_screen_open_note.png"), QString());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void aNoteOpenedFromAListTakesTheTyping_data()
    {
        QTest::addColumn<bool>("fromSearch");
        QTest::addRow("a row of the tree") << false;
        QTest::addRow("a row of the search") << true;
    }

    // A note picked in the tree or the search is there to be written in: what is typed next goes to
    // its text, not to the list that was clicked, and is saved with the note.
    void aNoteOpenedFromAListTakesTheTyping()
    {
        QFETCH(bool, fromSearch);
        const QString diaryId =
            seedNote(QStringLiteral("일기"), QStringLiteral("[{\"insert\":\"일기\\n\"}]"));
        const QString otherId =
            seedNote(QStringLiteral("다른 노트"), QStringLiteral("[{\"insert\":\"다른 노트\\n\"}]"));
        NoteScreen &screen = openNotes();
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        if (fromSearch)
            QVERIFY(openOwnFromSearch(screen, QStringLiteral("일기")));
        else
            clickTreeRow(screen, QStringLiteral("일기"));
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + diaryId);
        QTRY_VERIFY(screen.notePane());

        // Keys, and what a Korean input method commits, go where the focus is.
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClicks(focused, QStringLiteral("Today "));
        typeIntoEditor(*focused, QStringLiteral("맑음 "));
        QVERIFY2(screen.notePane()->controller().plainText().contains(QStringLiteral("Today 맑음 ")),
                 qPrintable(screen.notePane()->controller().plainText()));

        clickTreeRow(screen, QStringLiteral("다른 노트"));
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + otherId);
        QVERIFY(roadSql(QStringLiteral("select content::text from public.notes where id = $1"), {diaryId})
                    .contains(QStringLiteral("Today 맑음 ")));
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

        dropOnEditor(*pane.editor(), path, pane.editor()->viewport()->rect().center());

        const QString stored = QStringLiteral("select content::text from public.notes where id = $1");
        QTRY_VERIFY(roadSql(stored, {noteId}).contains(QStringLiteral("/note-images/")));
        QVERIFY(!roadSql(stored, {noteId}).contains(path));
        QTRY_COMPARE(m_host->messageBarText(), QStringLiteral("이미지가 삽입되었습니다."));
    }

    void droppedPictureLandsWhereItIsDroppedAndNeverInTheTitle_data()
    {
        QTest::addColumn<int>("dropPosition");
        QTest::addColumn<QString>("storedText");
        QTest::addRow("on the title line") << 2 << QStringLiteral("스케치\n\uFFFC\n본문\n");
        // Beside text a picture would make the line as tall as itself, over a blank band.
        QTest::addRow("in the body") << 5 << QStringLiteral("스케치\n본\n\uFFFC\n문\n");
        QTest::addRow("after a paragraph") << 6 << QStringLiteral("스케치\n본문\n\uFFFC\n");
        QTest::addRow("before a paragraph") << 4 << QStringLiteral("스케치\n\uFFFC\n본문\n");
    }

    // The caret stands in the title when a picture is dropped: it goes where the pointer let go, and
    // a drop on the title line puts it on a line of its own below the title, which keeps its text
    // and so stays the name that links find.
    void droppedPictureLandsWhereItIsDroppedAndNeverInTheTitle()
    {
        QFETCH(int, dropPosition);
        QFETCH(QString, storedText);
        const QString noteId = seedNote(
            QStringLiteral("스케치"),
            QStringLiteral(
                R"([{"insert":"스케치"},{"insert":"\n","attributes":{"header":1}},{"insert":"본문\n"}])"));
        const QString indexId = seedNote(
            QStringLiteral("목차"),
            QStringLiteral(R"([{"insert":"목차\n"},{"insert":{"noteLink":"스케치"}},{"insert":"\n"}])"));
        QTemporaryDir pictures;
        const QString path = writeRoadPicture(pictures);
        QVERIFY(!path.isEmpty());
        NoteScreen &screen = openNotes();
        clickTreeRow(screen, QStringLiteral("스케치"));
        QTRY_VERIFY(screen.notePane());
        hl::richtext::RichTextEditor &editor = *screen.notePane()->editor();
        screen.notePane()->controller().updateSelection(1, 1);
        QTextCursor target(screen.notePane()->controller().textDocument());
        target.setPosition(dropPosition);

        dropOnEditor(editor, path, editor.cursorRect(target).center());

        const QString stored = QStringLiteral("select content::text from public.notes where id = $1");
        QTRY_VERIFY(roadSql(stored, {noteId}).contains(QStringLiteral("/note-images/")));
        const QJsonArray content = QJsonDocument::fromJson(roadSql(stored, {noteId}).toUtf8()).array();
        QCOMPARE(hl::document::readDocument(content).document.plainText(), storedText);
        QCOMPARE(roadSql(QStringLiteral("select title from public.notes where id = $1"), {noteId}),
                 QStringLiteral("스케치"));
        // The note loaded back after the save shows the picture below the title, not over it.
        hl::richtext::RichTextController &controller = screen.notePane()->controller();
        QTRY_VERIFY(QJsonDocument(controller.document().toJson()).toJson().contains("/note-images/"));
        QTextCursor titleEnd(controller.textDocument());
        titleEnd.setPosition(3);
        const int picture = int(controller.plainText().indexOf(QChar::ObjectReplacementCharacter));
        QVERIFY(editor.embedRect(picture).top() >= editor.cursorRect(titleEnd).bottom());

        // A link to the note by its title still finds it.
        ShownBars bars(*m_host);
        clickTreeRow(screen, QStringLiteral("목차"));
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + indexId);
        QVERIFY(screen.notePane());
        hl::richtext::RichTextEditor &index = *screen.notePane()->editor();
        const int link = int(QStringLiteral("목차\n").size());
        QTRY_VERIFY(!index.embedRect(link).isEmpty());
        QTest::mouseClick(index.viewport(), Qt::LeftButton, {}, index.embedRect(link).center().toPoint());
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + noteId);
        QVERIFY(!bars.texts().contains(QStringLiteral("참조된 노트를 찾을 수 없습니다.")));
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
        // A discarded copy is gone; a restored one stays until a save writes the note. The session's
        // store removes it on a worker of its own.
        QTRY_COMPARE(store.read(m_userId, noteId).has_value(), restore);
        if (restore) {
            QVERIFY(hl::test::waitFor(screen.editorSession()->saveNote()));
            QTRY_VERIFY(!store.read(m_userId, noteId).has_value());
            QCOMPARE(roadSql(QStringLiteral("select title from public.notes where id = $1"), {noteId}),
                     QStringLiteral("일기"));
            QVERIFY(roadSql(QStringLiteral("select content::text from public.notes where id = $1"), {noteId})
                        .contains(QStringLiteral("못 다 쓴 문장")));
        }
    }

    // "@" typed in the note opens the picker over the page; the chosen note becomes a link, and the
    // relation between the two notes is stored.
    void atOpensThePickerAndLinksTheChosenNote()
    {
        const QString indexId =
            seedNote(QStringLiteral("목차"), QStringLiteral("[{\"insert\":\"목차\\n\"}]"));
        const QString targetId =
            seedNote(QStringLiteral("참고 자료"), QStringLiteral("[{\"insert\":\"참고 자료\\n\"}]"));
        NoteScreen &screen = openNotes();
        clickTreeRow(screen, QStringLiteral("목차"));
        QTRY_VERIFY(screen.notePane());
        hl::NoteEditorPane &pane = *screen.notePane();
        hl::richtext::RichTextEditor &editor = *pane.editor();
        editor.setFocus();
        pane.controller().updateSelection(2, 2);

        // The picker is answered from a timer, once it shows.
        QString problem = QStringLiteral("the picker did not open");
        QStringList offered;
        bool answered = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<hl::NoteLinkPickerDialog *>(QApplication::activePopupWidget());
            if (!dialog || answered)
                return;
            answered = true;
            for (const hl::SearchableItem &item : dialog->picker()->allItems())
                offered.append(item.fileName);
            problem = pickerOverPageProblem(*dialog);
            dialog->picker()->filterField()->setText(QStringLiteral("참고"));
            QListWidget *list = dialog->picker()->list();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(0)).center());
        });
        poll.start();
        QTest::keyClick(&editor, Qt::Key_At, Qt::ShiftModifier);

        QTRY_VERIFY(answered);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The open note is not offered.
        QCOMPARE(offered, QStringList{QStringLiteral("참고 자료")});
        // The link goes in when the page takes the picker's answer, a turn of the event loop after it
        // closes.
        QTRY_VERIFY(pane.controller().document().operations().size() > 1);
        const QList<hl::document::DeltaOperation> operations = pane.controller().document().operations();
        QCOMPARE(operations.at(0).insertText(), QStringLiteral("목차"));
        QCOMPARE(operations.at(1).insertEmbed(),
                 hl::document::Embed(QStringLiteral("noteLink"), QStringLiteral("참고 자료")));
        QTRY_COMPARE(roadSql(QStringLiteral("select count(*) from public.note_relations "
                                            "where source_note_id = $1 and target_note_id = $2"),
                             {indexId, targetId}),
                     QStringLiteral("1"));
    }

    // A shared note of another user, found with the search and edited in fork mode, comes back with its
    // working copy when the user returns to it; the shared row is not touched.
    void aForkShowsItsWorkingCopyWhenReopened()
    {
        const QString ownerId =
            hl::test::createAccount(QStringLiteral("seojun@example.com"), QStringLiteral("seojun"));
        const QString sharedId = roadSql(
            QStringLiteral(
                "insert into public.notes (creator_id, title, content, is_shared) values "
                "($1::uuid, '공유 레시피', '[{\"insert\":\"공유 레시피\\n\"}]'::jsonb, true) returning id"),
            {ownerId});
        const QString ownId =
            seedNote(QStringLiteral("내 노트"), QStringLiteral("[{\"insert\":\"내 노트\\n\"}]"));
        NoteScreen &screen = openNotes();
        QVERIFY(hl::test::openSharedFromSearch(screen, QStringLiteral("레시피")));
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + sharedId);
        QVERIFY(screen.notePane()->controller().isReadOnly());

        screen.notePane()->_createFork();
        QTRY_VERIFY(!screen.notePane()->controller().isReadOnly());
        hl::NoteEditorPane &forked = *screen.notePane();
        forked.controller().updateSelection(6, 6);
        typeIntoEditor(*forked.editor(), QStringLiteral(" 변형"));
        QCOMPARE(forked.controller().plainText(), QStringLiteral("공유 레시피 변형\n"));

        clickTreeRow(screen, QStringLiteral("내 노트"));
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + ownId);
        QVERIFY(hl::test::openSharedFromSearch(screen, QStringLiteral("레시피")));
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + sharedId);

        hl::NoteEditorPane &reopened = *screen.notePane();
        QVERIFY(reopened.viewModel().forkState().isForkMode);
        QVERIFY(!reopened.controller().isReadOnly());
        QCOMPARE(reopened.controller().plainText(), QStringLiteral("공유 레시피 변형\n"));
        QCOMPARE(roadSql(QStringLiteral("select content::text from public.notes where id = $1"), {sharedId}),
                 QStringLiteral("[{\"insert\": \"공유 레시피\\n\"}]"));
    }

    // A save the backend refuses is told once; the note stays open with its text, and the next save
    // moment writes it.
    void aRefusedSaveIsShownOnceAndKeepsTheText()
    {
        const QString todoId =
            seedNote(QStringLiteral("할 일"), QStringLiteral("[{\"insert\":\"할 일\\n\"}]"));
        const QString otherId =
            seedNote(QStringLiteral("다른 노트"), QStringLiteral("[{\"insert\":\"다른 노트\\n\"}]"));
        NoteScreen &screen = openNotes();
        clickTreeRow(screen, QStringLiteral("할 일"));
        QTRY_VERIFY(screen.notePane());
        hl::NoteEditorPane &pane = *screen.notePane();
        pane.controller().updateSelection(3, 3);
        typeIntoEditor(*pane.editor(), QStringLiteral(" 목록"));
        const QString storedTitle = QStringLiteral("select title from public.notes where id = $1");
        {
            const hl::test::RefusedPrivilege refused(QStringLiteral("update"),
                                                     QStringLiteral("public.notes"));
            const ShownBars bars(*m_host);
            clickTreeRow(screen, QStringLiteral("다른 노트"));
            QTRY_COMPARE(bars.texts().size(), 1);
            QVERIFY2(bars.texts().first().startsWith(QStringLiteral("노트를 저장하지 못했습니다: ")),
                     qPrintable(bars.texts().first()));
            // A failed save reads as a failure, never as an ordinary message.
            QCOMPARE(bars.colours().first(), hl::noticeColour(hl::Severity::Failure));
            QCOMPARE(screen.contentKey(), QStringLiteral("note:") + todoId);
            QCOMPARE(screen.notePane(), &pane);
            QCOMPARE(pane.controller().plainText(), QStringLiteral("할 일 목록\n"));
            QCOMPARE(roadSql(storedTitle, {todoId}), QStringLiteral("할 일"));
            QCOMPARE(bars.texts().size(), 1);
        }

        clickTreeRow(screen, QStringLiteral("다른 노트"));
        QTRY_COMPARE(screen.contentKey(), QStringLiteral("note:") + otherId);
        QCOMPARE(roadSql(storedTitle, {todoId}), QStringLiteral("할 일 목록"));
    }

    // A backend that cannot be reached is said in the product's words; its own words go to the log
    // as a warning, and the typing stays for the next save.
    void aSaveTheBackendCannotTakeIsToldInTheProductsWords()
    {
        const QString todoId =
            seedNote(QStringLiteral("할 일"), QStringLiteral("[{\"insert\":\"할 일\\n\"}]"));
        const QString otherId =
            seedNote(QStringLiteral("다른 노트"), QStringLiteral("[{\"insert\":\"다른 노트\\n\"}]"));
        NoteScreen &screen = openNotes();
        clickTreeRow(screen, QStringLiteral("할 일"));
        QTRY_VERIFY(screen.notePane());
        hl::NoteEditorPane &pane = *screen.notePane();
        pane.controller().updateSelection(3, 3);
        typeIntoEditor(*pane.editor(), QStringLiteral(" 목록"));
        {
            const LoggedWarnings warnings;
            const ShownBars bars(*m_host);
            const hl::test::StoppedBackend stopped;
            clickTreeRow(screen, QStringLiteral("다른 노트"));
            QTRY_COMPARE_WITH_TIMEOUT(bars.texts().size(), 1, 30000);
            QCOMPARE(bars.texts().first(),
                     QStringLiteral(
                         "노트를 저장하지 못했습니다: 서버에 연결할 수 없습니다. 입력한 내용은 편집기에 "
                         "그대로 있으며, 다음에 저장할 때 다시 시도합니다."));
            QCOMPARE(bars.colours().first(), hl::noticeColour(hl::Severity::Failure));
            QCOMPARE(screen.contentKey(), QStringLiteral("note:") + todoId);
            QCOMPARE(pane.controller().plainText(), QStringLiteral("할 일 목록\n"));
            QVERIFY(!pane.controller().isReadOnly());
            const QStringList saveWarnings = warnings.lines().filter(QStringLiteral("Error saving note: "));
            QCOMPARE(saveWarnings.size(), 1);
            QVERIFY2(saveWarnings.first().size() > QStringLiteral("Error saving note: ").size(),
                     qPrintable(saveWarnings.first()));
        }

        clickTreeRow(screen, QStringLiteral("다른 노트"));
        QTRY_COMPARE_WITH_TIMEOUT(screen.contentKey(), QStringLiteral("note:") + otherId, 30000);
        QCOMPARE(roadSql(QStringLiteral("select title from public.notes where id = $1"), {todoId}),
                 QStringLiteral("할 일 목록"));
    }

    void leavingOneOfTwoNotesPagesSavesThatPage_data()
    {
        QTest::addColumn<int>("left");
        QTest::newRow("the first page") << 0;
        QTest::newRow("the second page") << 1;
    }

    // Two notes pages in one process, each in a window of its own router, hold different typing over
    // the same note. Leaving one of them stores what that page holds, never the other's typing.
    void leavingOneOfTwoNotesPagesSavesThatPage()
    {
        QFETCH(int, left);
        const QString title = QStringLiteral("공유 메모");
        const QString noteId = seedNote(title, QStringLiteral("[{\"insert\":\"공유 메모\\n\"}]"));
        const QString typed[2] = {QStringLiteral(" 첫째 창"), QStringLiteral(" 둘째 창")};
        std::shared_ptr<hl::Router> routers[2];
        std::unique_ptr<PageHost> hosts[2];
        NoteScreen *pages[2] = {};
        for (int i = 0; i < 2; ++i) {
            routers[i] = std::make_shared<hl::Router>(hl::makeAppRouteTable(hl::test::providers()),
                                                      QStringLiteral("/notes"));
            auto *view = new hl::RouterView(routers[i]);
            hosts[i] = std::make_unique<PageHost>(view);
            hosts[i]->resize(1280, 800);
            hosts[i]->show();
            pages[i] = qobject_cast<NoteScreen *>(view->currentPage());
            QVERIFY(pages[i]);
        }
        for (NoteScreen *page : pages) {
            if (page->contentKey() != QStringLiteral("note:") + noteId)
                clickTreeRow(*page, title);
            QTRY_COMPARE(page->contentKey(), QStringLiteral("note:") + noteId);
            QTRY_VERIFY(page->notePane());
        }
        for (int i = 0; i < 2; ++i) {
            hl::NoteEditorPane &pane = *pages[i]->notePane();
            pane.controller().updateSelection(int(title.size()), int(title.size()));
            typeIntoEditor(*pane.editor(), typed[i]);
            QCOMPARE(pane.controller().plainText(), title + typed[i] + u'\n');
        }

        hl::test::ConsoleCapture console;
        routers[left]->go(QStringLiteral("/extension"));
        const bool moved = hl::test::waitUntil([&] { return routers[left]->location() == "/extension"; });
        const QString printed = console.text();
        QVERIFY(moved);
        QCOMPARE(printed.count(QStringLiteral("Successfully saved note before route exit")), 1);
        const QString stored =
            roadSql(QStringLiteral("select content::text from public.notes where id = $1"), {noteId});
        QVERIFY2(stored.contains(typed[left]) && !stored.contains(typed[1 - left]), qPrintable(stored));
        QCOMPARE(roadSql(QStringLiteral("select title from public.notes where id = $1"), {noteId}),
                 title + typed[left]);
        // The page still shown keeps its own typing.
        QCOMPARE(pages[1 - left]->notePane()->controller().plainText(), title + typed[1 - left] + u'\n');
    }

    // The one road through a real drawing page: it takes the browser engine's start.
    void aCanvasIsDrawnAndSavedBeforeANoteOpens()
    {
        const QString canvasId =
            roadSql(QStringLiteral(
                        "insert into public.canvases (creator_id, title) values ($1::uuid, '서비스 구조도') "
                        "returning id"),
                    {m_userId});
        const QString noteId =
            seedNote(QStringLiteral("설계 메모"), QStringLiteral("[{\"insert\":\"설계 메모\\n\"}]"));
        QTemporaryDir profile;
        hl::test::providers().overrideWith(
            hl::drawingViewFactoryProvider, [path = profile.path()](hl::Ref &) {
                return std::shared_ptr<hl::DrawingViewFactory>(std::make_shared<RoadDrawings>(path));
            });
        NoteScreen &screen = openNotes();

        clickTreeRow(screen, QStringLiteral("서비스 구조도"));
        QTRY_VERIFY(screen.drawing());
        auto *drawing = static_cast<hl::ExcalidrawScreen *>(screen.drawing());
        QCOMPARE(screen.content(), drawing);
        QCOMPARE(drawing->canvas()->id, std::optional<QString>(canvasId));
        // The first start of the browser engine on a loaded machine takes a while.
        QVERIFY(hl::test::waitUntil([drawing] { return drawing->isContentLoaded(); }, 90000));
        QCOMPARE(hl::test::waitFor(drawing->evaluateJavaScript(roadShapes), 30000).toInt(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!drawing->statusMessage(), 30000);
        const QString problem = hl::test::checkedScreenshot(*m_host, QStringLiteral("note_screen_canvas.png"),
                                                            QStringLiteral("서비스 구조도"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // At once, before the page's own save: the switch saves the drawing on its way out.
        clickTreeRow(screen, QStringLiteral("설계 메모"));
        QTRY_COMPARE_WITH_TIMEOUT(screen.contentKey(), QStringLiteral("note:") + noteId, 30000);
        QVERIFY(screen.notePane());
        const QString stored =
            QStringLiteral("select coalesce(content, '') from public.canvases where id = $1");
        QTRY_VERIFY_WITH_TIMEOUT(roadSql(stored, {canvasId}).contains(QStringLiteral("road-ellipse")), 30000);
        QVERIFY(roadSql(stored, {canvasId}).contains(QStringLiteral("road-rect")));
    }

private:
    NoteScreen &openNotes()
    {
        m_router = std::make_shared<hl::Router>(hl::makeAppRouteTable(hl::test::providers()),
                                                QStringLiteral("/notes"));
        auto *view = new hl::RouterView(m_router);
        m_host = std::make_unique<PageHost>(view);
        m_host->resize(1280, 800);
        m_host->show();
        auto *screen = qobject_cast<NoteScreen *>(view->currentPage());
        if (!screen)
            qFatal("\"/notes\" does not show the notes page.");
        const bool loaded = hl::test::waitUntil([] {
            const auto state = hl::test::providers().read(hl::noteWorkspaceProvider);
            return state.hasValue() && !state.isLoading();
        });
        if (!loaded)
            qWarning("The notes page did not load its lists.");
        return *screen;
    }

    // The picker as the user sees it, over the page: the window and the popup in one picture.
    QString pickerOverPageProblem(QWidget &picker)
    {
        QImage picture(m_host->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        m_host->render(&painter);
        picker.render(&painter, m_host->mapFromGlobal(picker.mapToGlobal(QPoint(0, 0))), {},
                      QWidget::DrawChildren);
        painter.end();
        const QString path = hl::test::testOutputPath(QStringLiteral("note_screen_link_picker.png"));
        if (!picture.save(path))
            return QStringLiteral("could not write ") + path;
        return hl::test::screenshotProblem(*m_host, picture);
    }

    void clickTreeRow(NoteScreen &screen, const QString &name)
    {
        hl::NoteTreeModel &model = *screen.sidebar()->treeModel();
        QVERIFY(hl::test::waitUntil([&] { return hl::test::itemNamed(model, name).isValid(); }));
        hl::NoteTreeView &tree = *screen.sidebar()->tree();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                          tree.visualRect(hl::test::itemNamed(model, name)).center());
    }

    // Opens, as a user does, the only note of the user's own that the search panel finds for `text`.
    static bool openOwnFromSearch(NoteScreen &screen, const QString &text)
    {
        screen.sidebar()->headerButton(QStringLiteral("Search Note"))->click();
        if (!hl::test::waitUntil([&] { return screen.searchPanel() && screen.searchPanel()->isVisible(); }))
            return false;
        auto *search = qobject_cast<hl::SearchNoteWidget *>(screen.searchPanel());
        if (!search)
            return false;
        search->searchField()->setText(text);
        search->tabs()->setCurrentIndex(0);
        hl::RowView &mine = *search->myNotesList();
        if (!hl::test::waitUntil([&] { return mine.isVisible() && mine.model()->rowCount() == 1; }))
            return false;
        QTest::mouseClick(mine.viewport(), Qt::LeftButton, {},
                          mine.visualRect(mine.model()->index(0, 0)).center());
        return true;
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
