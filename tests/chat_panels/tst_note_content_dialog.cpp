/*
 * Tests the dialog that shows a note found through a file id. One table checks how the note id is
 * cut out of the file id; the other tests store a note with a NotesUser, open the dialog in a
 * PanelHost window, wait for the load and then inspect the labels and the editor. The failures
 * covered are an id that cannot be extracted and a note that was deleted. The user is declared
 * before the host, so the host's window is gone before the user's container is.
 */
#include "features/spaces/views/note_content_dialog.h"
#include "note_fixtures.h"
#include "panel_host.h"
#include "support/async_wait.h"
#include "support/console_capture.h"
#include "support/notes/notes_user.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/richtext/rich_text_editor.h"

#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using hl::NoteContentDialog;
using hl::test::NotesUser;
using hl::test::PanelHost;

// Lets QVariant carry the optional, which the data column and QFETCH of noteIdFromFileId need.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

constexpr int loadTimeoutMs = 20000;
// Kept in lower case: the tests derive the id that must not match from it with toUpper().
const QString uuid = QStringLiteral("3f2b8c1e-9a4d-4c6b-8e21-0b7d5a9c4e10");

// Returns at once, normally with the load still running, since open() does not block. The dialog
// deletes itself once closed, so the pointer must not be used after close().
NoteContentDialog *openViewer(PanelHost &host, const QString &fileId, const QString &fileName)
{
    auto *dialog = new NoteContentDialog(host.providers(), fileId, fileName, &host.window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// Returns false on a timeout. The state is checked first because a load that ended before the spy
// existed would never reach it, and the wait would then run its full 20 seconds and fail.
bool waitForLoad(NoteContentDialog *dialog)
{
    if (!dialog->isLoading())
        return true;
    QSignalSpy loaded(dialog, &NoteContentDialog::loadFinished);
    return loaded.wait(loadTimeoutMs);
}

// A missing label and a hidden one both give an empty string, so comparing with a non-empty text
// also proves that the label is visible.
QString shownText(const NoteContentDialog &dialog, const QString &name)
{
    const auto *label = dialog.findChild<QLabel *>(name);
    return label && label->isVisible() ? label->text() : QString();
}

} // namespace

// The viewer of a note kept in a knowledge space, over the local backend.
class NoteContentDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noteIdFromFileId_data()
    {
        QTest::addColumn<QString>("fileId");
        QTest::addColumn<std::optional<QString>>("noteId");
        const std::optional<QString> none;
        QTest::addRow("note file") << u"note_" + uuid + u"_1718000000000" << std::optional(uuid);
        QTest::addRow("one digit is enough") << u"note_" + uuid + u"_7" << std::optional(uuid);
        QTest::addRow("inside a longer id") << u"space_x/note_" + uuid + u"_12.json" << std::optional(uuid);
        // Two well-formed ids stand in this string; the expected result is the one further left,
        // not the zero one.
        QTest::addRow("first match wins")
            << u"note_" + uuid + u"_1-note_00000000-0000-0000-0000-000000000000_2" << std::optional(uuid);
        // From here on no id may be found: the match is case-sensitive and needs the prefix, a
        // full uuid, an underscore and at least one digit after it.
        QTest::addRow("upper-case uuid") << u"note_" + uuid.toUpper() + u"_1718000000000" << none;
        QTest::addRow("no digits") << u"note_" + uuid + u"_" << none;
        QTest::addRow("no underscore") << u"note_" + uuid << none;
        QTest::addRow("short id") << QStringLiteral("note_3f2b8c1e_1718000000000") << none;
        QTest::addRow("upper-case prefix") << u"NOTE_" + uuid + u"_1" << none;
        QTest::addRow("other file") << QStringLiteral("pdf_report_1718000000000") << none;
    }

    void noteIdFromFileId()
    {
        QFETCH(QString, fileId);
        QFETCH(std::optional<QString>, noteId);
        QCOMPARE(NoteContentDialog::_extractNoteIdFromFileId(fileId), noteId);
    }

    void showsTheCurrentNoteUnderTheFileName_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("visibility");
        QTest::addRow("shared") << true << QStringLiteral("공개");
        QTest::addRow("private") << false << QStringLiteral("비공개");
    }

    void showsTheCurrentNoteUnderTheFileName()
    {
        QFETCH(bool, shared);
        QFETCH(QString, visibility);
        NotesUser user(shared ? QStringLiteral("jiwoo") : QStringLiteral("jiwoo.private"));
        PanelHost host(&user);
        hl::NoteModel note = hl::test::storedNote(
            user, QStringLiteral("연구 노트"),
            hl::test::linesDocument({QStringLiteral("연구 노트"), QStringLiteral("실험 결과 요약")}), shared);
        // The stored note, which has its id by now, gets a new second line. Finding 갱신 in the
        // viewer later proves that it shows the updated content and not the first version.
        note.content =
            hl::test::linesDocument({QStringLiteral("연구 노트"), QStringLiteral("실험 결과 갱신")});
        hl::test::waitFor(user.repository().updateNote(note, user.id()));
        host.window().show();

        const QString fileId = u"note_" + *note.id + u"_1718000000000";
        // The file name differs from the note's title on purpose, so the tooltip check below can
        // tell which of the two the dialog uses.
        NoteContentDialog *dialog = openViewer(host, fileId, QStringLiteral("예전 제목.note"));
        QVERIFY(waitForLoad(dialog));
        QCOMPARE(dialog->errorText(), QString());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("noteFileName"))->toolTip(),
                 QStringLiteral("예전 제목.note"));
        const auto *viewer = dialog->findChild<hl::richtext::RichTextEditor *>();
        QVERIFY(viewer && viewer->isVisible());
        QVERIFY(viewer->toPlainText().contains(QStringLiteral("실험 결과 갱신")));
        QVERIFY(viewer->controller()->isReadOnly());
        QCOMPARE(shownText(*dialog, QStringLiteral("noteVisibility")), visibility);
        QCOMPARE(shownText(*dialog, QStringLiteral("noteCreatedAt")),
                 note.createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        // No likes, no heart.
        QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("noteLikes")));
        // With the host's window at 1000 by 700 this expects 700 by 560.
        QCOMPARE(dialog->size(), QSize(int(host.window().width() * 0.7), int(host.window().height() * 0.8)));
        if (shared) {
            const QString problem = hl::test::checkedScreenshot(
                *dialog, QStringLiteral("chat_space_note_viewer.png"), QStringLiteral("공개"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        dialog->close();
    }

    void fileIdWithoutANoteShowsTheExtractionError()
    {
        PanelHost host;
        host.window().show();
        // The capture has to exist before the dialog opens, or the line logged by the failing load
        // could be missed.
        hl::test::ConsoleCapture console;
        // The upper-case uuid finds no match, so the load fails at the extraction and no stored
        // note or user is needed.
        const QString fileId = u"note_" + uuid.toUpper() + u"_1718000000000";
        NoteContentDialog *dialog = openViewer(host, fileId, QStringLiteral("노트"));
        QVERIFY(waitForLoad(dialog));
        // One text is expected in three places: errorText(), the visible error label and, behind a
        // prefix, the console.
        const QString expected = u"Exception: 파일 ID에서 노트 ID를 추출할 수 없습니다: " + fileId;
        QCOMPARE(dialog->errorText(), expected);
        QCOMPARE(shownText(*dialog, QStringLiteral("noteContentError")), expected);
        QVERIFY(!dialog->note());
        QVERIFY(console.lines().contains(u"❌ 노트 로드 오류: " + expected));
        const QString problem =
            hl::test::checkedScreenshot(*dialog, QStringLiteral("chat_space_note_viewer_error.png"),
                                        QStringLiteral("오류가 발생했습니다"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        dialog->close();
    }

    void goneNoteShowsTheBackendError()
    {
        NotesUser user(QStringLiteral("hana"));
        PanelHost host(&user);
        host.window().show();
        const hl::NoteModel note = hl::test::storedNote(user, QStringLiteral("곧 지움"),
                                                        hl::test::linesDocument({QStringLiteral("곧 지움")}));
        // The note is deleted but its id stays well formed, so the extraction succeeds and the
        // error comes from loading. The test asks only for some error text, since the wording is
        // the backend's.
        hl::test::waitFor(user.repository().deleteNote(*note.id, user.id()));
        NoteContentDialog *dialog = openViewer(host, u"note_" + *note.id + u"_1", QStringLiteral("곧 지움"));
        QVERIFY(waitForLoad(dialog));
        QVERIFY(!dialog->errorText().isEmpty());
        QVERIFY(!dialog->note());
        QVERIFY(!dialog->findChild<hl::richtext::RichTextEditor *>());
        dialog->close();
    }

    void localImagePathsInTheNoteAreNotRead()
    {
        NotesUser user(QStringLiteral("yuna"));
        PanelHost host(&user);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("red.png"));
        QImage red(60, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        // The picture must really exist and be readable; otherwise a viewer that does read local
        // paths would also show no red and the test would prove nothing.
        QVERIFY(red.save(path));
        const QJsonArray content{
            QJsonObject{{QStringLiteral("insert"), QJsonObject{{QStringLiteral("image"), path}}}},
            QJsonObject{{QStringLiteral("insert"), QStringLiteral("\n")}}};
        const hl::NoteModel note = hl::test::storedNote(user, QStringLiteral("그림"), content);
        host.window().show();
        NoteContentDialog *dialog = openViewer(host, u"note_" + *note.id + u"_1", QStringLiteral("그림"));
        QVERIFY(waitForLoad(dialog));
        auto *viewer = dialog->findChild<hl::richtext::RichTextEditor *>();
        QVERIFY(viewer);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The image is the first insert of the content, hence 0.
        const QRectF box = viewer->embedRect(0);
        QVERIFY(!box.isEmpty());
        // The box is relative to the viewport while grab() paints the whole viewer, so the point,
        // ten pixels in from the box's corner, is mapped from one to the other.
        const QPoint inside = viewer->viewport()->mapTo(viewer, (box.topLeft() + QPointF(10, 10)).toPoint());
        const QColor seen = viewer->grab().toImage().pixelColor(inside);
        // The space viewer's failure box, not the picture on disk.
        QVERIFY2(seen.rgb() == QColor(0x42, 0x42, 0x42).rgb(), qPrintable(seen.name()));
        dialog->close();
    }
};

HL_REGISTER_TEST(NoteContentDialogTest);

#include "tst_note_content_dialog.moc"
