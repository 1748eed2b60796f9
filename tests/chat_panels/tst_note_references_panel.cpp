/*
 * Tests the panel that lists the notes behind an answer and the preview dialog a card opens. The
 * panel is built from NoteReference values, and its cards show the title, date, likes and preview
 * text these carry, while the author's name arrives later. A click on a card opens a preview that
 * loads the note itself, so the tests change or delete the note after taking the reference and
 * check which of the two each part shows. Loads are awaited through loadFinished, names by
 * polling.
 */
#include "features/chat/views/note_author_row.h"
#include "features/chat/views/note_preview_dialog.h"
#include "features/chat/views/note_references_panel.h"
#include "features/notes/models/note_reference_of.h"
#include "note_fixtures.h"
#include "panel_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/notes/notes_user.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/richtext/rich_text_editor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUuid>

using hl::NotePreviewDialog;
using hl::NoteReference;
using hl::NoteReferencesPanel;
using hl::test::NotesUser;
using hl::test::PanelHost;

namespace {

constexpr int referencesLoadTimeoutMs = 20000;

// Collects the titles in the order findChildren returns them, which the tests compare with the
// order of the references passed in.
QStringList cardTitles(const NoteReferencesPanel &panel)
{
    QStringList titles;
    for (const QLabel *title : panel.findChildren<QLabel *>(QStringLiteral("noteTitle")))
        titles << title->text();
    return titles;
}

// Clicks the date label inside the card, so the click has to take effect from a child of the card
// too. The dialog is looked up from the top-level window and is null if none opened. An older
// preview that still exists could be found instead, so it must be gone before the next call.
NotePreviewDialog *openPreviewOf(NoteReferencesPanel &panel, int card)
{
    QWidget *target = panel.findChildren<QLabel *>(QStringLiteral("noteDate")).at(card);
    QTest::mouseClick(target, Qt::LeftButton);
    return panel.window()->findChild<NotePreviewDialog *>();
}

} // namespace

// The notes an answer was grounded in, and the preview a card opens, over the local backend.
class NoteReferencesPanelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void contentPreview_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("preview");
        QTest::addRow("runs joined") << QByteArray(R"([{"insert":"회의 "},{"insert":"메모\n"}])")
                                     << "회의 메모";
        // Three breaks in a row become one blank, and the blank left by the last break is trimmed.
        QTest::addRow("line breaks fold into one blank")
            << QByteArray(R"([{"insert":"first\n\n\nsecond\n"}])") << "first second";
        QTest::addRow("only embeds") << QByteArray(
                                            R"([{"insert":{"image":"a.png"}},{"insert":{"noteLink":"n"}}])")
                                     << "";
        QTest::addRow("embeds between words add nothing")
            << QByteArray(R"([{"insert":"a"},{"insert":{"image":"p"}},{"insert":"b\n"}])") << "ab";
        // The number and the bare string are no objects, the insert of 5 is no text and the retain
        // has no insert. Only " kept \n" is left, which trims to "kept".
        QTest::addRow("malformed operations add nothing")
            << QByteArray(R"([7,"text",{"insert":5},{"retain":3},{"insert":" kept \n"}])") << "kept";
        QTest::addRow("empty") << QByteArray("[]") << "";
    }

    void contentPreview()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, preview);
        QCOMPARE(NoteReferencesPanel::_extractContentPreview(QJsonDocument::fromJson(content).array()),
                 preview);
    }

    void cardsShowTheReferenceAndCloseCallsBack()
    {
        NotesUser user(QStringLiteral("minji"));
        PanelHost host(&user);
        NoteReference first;
        first.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        first.title = QStringLiteral("회의록 정리");
        first.content =
            hl::test::linesDocument({QStringLiteral("오늘 회의에서 결정한 일"), QStringLiteral("다음 일정")});
        first.creatorId = user.id();
        // A fixed moment instead of the current time keeps the date label expected below constant.
        first.createdAt = QDateTime(QDate(2024, 5, 3), QTime(9, 30), Qt::UTC);
        first.likesCount = 4;
        // The copy keeps the creator and the date; the id, title, content and likes are replaced
        // below.
        NoteReference second = first;
        second.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        second.title = QStringLiteral("Embeds only");
        second.content = QJsonArray{
            QJsonObject{{QStringLiteral("insert"),
                         QJsonObject{{QStringLiteral("image"), QStringLiteral("https://x/a.png")}}}}};
        second.likesCount = 0;
        int closes = 0;
        auto *panel = new NoteReferencesPanel(
            host.providers(), {first, second}, [&closes] { ++closes; }, &host.window());
        host.showPanel(panel);

        QCOMPARE(panel->width(), NoteReferencesPanel::panelWidth);
        QCOMPARE(cardTitles(*panel), (QStringList{first.title, second.title}));
        const auto previews = panel->findChildren<QLabel *>(QStringLiteral("notePreviewText"));
        // The two lines are separate inserts, and the newline between them shows up as one blank.
        QCOMPARE(previews.at(0)->toolTip(), QStringLiteral("오늘 회의에서 결정한 일 다음 일정"));
        // An image alone gives an empty preview; the label still exists, so previews keeps one
        // entry per card, but it is hidden.
        QVERIFY(previews.at(1)->isHidden());
        const auto likes = panel->findChildren<QLabel *>(QStringLiteral("noteLikes"));
        QCOMPARE(likes.at(0)->text(), QStringLiteral("♥ 4"));
        // A count of zero is still written out on a card.
        QCOMPARE(likes.at(1)->text(), QStringLiteral("♥ 0"));
        QCOMPARE(panel->findChildren<QLabel *>(QStringLiteral("noteDate")).at(0)->text(),
                 QStringLiteral("2024-05-03"));
        const auto *author = panel->findChild<hl::NoteAuthorRow *>();
        // The reference built here carries only the creator's id, so the name has to be looked up
        // and may appear after the panel does.
        QTRY_COMPARE_WITH_TIMEOUT(author->shownName(), QStringLiteral("minji"), referencesLoadTimeoutMs);

        const QString problem = hl::test::checkedScreenshot(
            *panel, QStringLiteral("chat_note_references_panel.png"), QStringLiteral("참조된 노트"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        QTest::mouseClick(panel->findChild<QToolButton *>(QStringLiteral("panelCloseButton")),
                          Qt::LeftButton);
        QCOMPARE(closes, 1);
    }

    void emptyListLeavesTheHeaderOnly()
    {
        PanelHost host;
        // Neither references nor a close callback are passed; the panel must still build and show
        // its header.
        auto *panel = new NoteReferencesPanel(host.providers(), {}, {}, &host.window());
        host.showPanel(panel);
        QVERIFY(cardTitles(*panel).isEmpty());
        QVERIFY(panel->findChild<QLabel *>(QStringLiteral("panelTitle"))->isVisible());
    }

    void previewShowsTheCurrentNoteWithTheReferencesCounts()
    {
        NotesUser user(QStringLiteral("seoyeon"));
        PanelHost host(&user);
        hl::NoteModel note = hl::test::storedNote(
            user, QStringLiteral("여행 계획"),
            hl::test::linesDocument({QStringLiteral("여행 계획"), QStringLiteral("첫째 날: 박물관")}));
        // The reference is taken before the update, so it keeps the old text with 박물관 while the
        // stored note moves on to 미술관.
        NoteReference reference = noteReferenceOf(note);
        reference.likesCount = 7; // as the answer carried it; the note has none now
        // The note changes after the answer: the preview shows it as it is now.
        note.content =
            hl::test::linesDocument({QStringLiteral("여행 계획"), QStringLiteral("첫째 날: 미술관")});
        hl::test::waitFor(user.repository().updateNote(note, user.id()));

        auto *panel = new NoteReferencesPanel(host.providers(), {reference}, {}, &host.window());
        host.showPanel(panel);
        NotePreviewDialog *preview = openPreviewOf(*panel, 0);
        QVERIFY(preview);
        // Also guards the wait below: while the load is still running, loadFinished lies ahead and
        // the spy cannot have missed it.
        QVERIFY(preview->isLoading());
        QSignalSpy loaded(preview, &NotePreviewDialog::loadFinished);
        QVERIFY(loaded.wait(referencesLoadTimeoutMs));
        QCOMPARE(preview->errorText(), QString());
        const auto *viewer = preview->findChild<hl::richtext::RichTextEditor *>();
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        QVERIFY(viewer->toPlainText().contains(QStringLiteral("미술관")));
        QVERIFY(viewer->controller()->isReadOnly());
        // 750 for the host's window width of 1000.
        QCOMPARE(preview->width(), int(host.window().width() * 0.75));
        const auto *author = preview->findChild<hl::NoteAuthorRow *>();
        QTRY_COMPARE_WITH_TIMEOUT(author->shownName(), QStringLiteral("seoyeon"), referencesLoadTimeoutMs);
        QVERIFY(preview->findChildren<QLabel *>().size() > 0);
        // The counts label is found by the end of its text, and one visible match is enough. The 7
        // can only come from the reference, as the stored note has no likes.
        bool countsShown = false;
        for (const QLabel *label : preview->findChildren<QLabel *>())
            countsShown |= label->isVisible() && label->text().endsWith(QStringLiteral(" · 7 likes"));
        QVERIFY(countsShown);
        const QString problem =
            hl::test::checkedScreenshot(*preview, QStringLiteral("chat_note_preview.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // Closed and opened again, the note is loaded anew.
        preview->close();
        // Closing does not remove the dialog at once. Without this wait openPreviewOf could return
        // the old one, and the checks below would look at the wrong dialog.
        QTRY_VERIFY(!panel->window()->findChild<NotePreviewDialog *>());
        NotePreviewDialog *again = openPreviewOf(*panel, 0);
        // Being in the loading state again shows that the second preview does not simply reuse the
        // first one's result.
        QVERIFY(again && again->isLoading());
        QSignalSpy reloaded(again, &NotePreviewDialog::loadFinished);
        QVERIFY(reloaded.wait(referencesLoadTimeoutMs));
        again->close();
    }

    void previewOfAGoneNoteShowsTheLoadError()
    {
        NotesUser user(QStringLiteral("dohyun"));
        PanelHost host(&user);
        const hl::NoteModel note = hl::test::storedNote(user, QStringLiteral("지운 노트"),
                                                        hl::test::linesDocument({QStringLiteral("곧 삭제")}));
        // The reference outlives the note: the card is still built from it after the deletion, and
        // only the preview finds out that the note is gone.
        const NoteReference reference = noteReferenceOf(note);
        hl::test::waitFor(user.repository().deleteNote(*note.id, user.id()));

        auto *panel = new NoteReferencesPanel(host.providers(), {reference}, {}, &host.window());
        host.showPanel(panel);
        NotePreviewDialog *preview = openPreviewOf(*panel, 0);
        // The spy is set up right after the click, before the test waits for anything, so that it
        // sees the load end.
        QSignalSpy loaded(preview, &NotePreviewDialog::loadFinished);
        QVERIFY(loaded.wait(referencesLoadTimeoutMs));
        QVERIFY(!preview->errorText().isEmpty());
        const auto *shown = preview->findChild<QLabel *>(QStringLiteral("previewError"));
        QVERIFY(shown->isVisible());
        // The label puts its own prefix before the text that errorText() returns without it.
        QCOMPARE(shown->text(), QStringLiteral("Error loading note: ") + preview->errorText());
        // After a failed load there must be no editor at all, not just an empty or hidden one.
        QVERIFY(!preview->findChild<hl::richtext::RichTextEditor *>());
        preview->close();
    }
};

HL_REGISTER_TEST(NoteReferencesPanelTest);

#include "tst_note_references_panel.moc"
