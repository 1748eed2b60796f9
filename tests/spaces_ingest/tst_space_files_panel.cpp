// The chat workspace's space files panel over the local backend: the delayed reveal, the sections of
// the chosen spaces with their files, and how each kind of entry is labelled.
#include "features/spaces/view_models/space_file_kind.h"
#include "features/spaces/views/note_content_dialog.h"
#include "features/spaces/views/space_files_panel.h"
#include "support/backend/local_backend.h"
#include "support/screenshot.h"
#include "support/spaces/spaces_user.h"
#include "support/test_registry.h"
#include "ui/richtext/rich_text_editor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using hl::SpaceFilesPanel;
using hl::test::LocalBackend;

namespace {

// Reads the panel as a user would: isVisibleTo(&root) is true for a label that neither it nor a
// parent below the root hides, whether or not the root itself is on screen. A label scrolled out
// of sight still counts. Passing QString() as the name drops the name filter, so that every label
// below the root is considered; the checks on unnamed texts rely on this.
QStringList textsNamed(QWidget &root, const QString &name)
{
    QStringList texts;
    for (QLabel *label : root.findChildren<QLabel *>(name))
        if (label->isVisibleTo(&root))
            texts.append(label->text());
    return texts;
}

} // namespace

// Qt Test runs kinds() once per row of kinds_data(), pairing them by the _data suffix. The other
// three tests share one process-wide backend, so each resets it before making its user.
class SpaceFilesPanelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kinds_data();
    void kinds();
    void showsTheChosenSpacesAndTheirFiles();
    void collapsingHidesAtOnce();
    void aNoteOpensInTheNoteViewer();
};

void SpaceFilesPanelTest::kinds_data()
{
    QTest::addColumn<QString>("fileExt");
    QTest::addColumn<QString>("text");

    QTest::newRow("note") << QStringLiteral("note") << QStringLiteral("Note");
    // Upper and mixed case inputs pin that the lookup ignores case: "PDF" here, and "Docx" in the
    // next row, which must still be found as Word.
    QTest::newRow("pdf in capitals") << QStringLiteral("PDF") << QStringLiteral("PDF");
    QTest::newRow("Docx") << QStringLiteral("Docx") << QStringLiteral("Word");
    QTest::newRow("hwpx") << QStringLiteral("hwpx") << QStringLiteral("HWP");
    QTest::newRow("xls") << QStringLiteral("xls") << QStringLiteral("Excel");
    QTest::newRow("pptx") << QStringLiteral("pptx") << QStringLiteral("PowerPoint");
    QTest::newRow("txt") << QStringLiteral("txt") << QStringLiteral("Text");
    // An extension without a name of its own falls back to itself in upper case, so "csv" gives
    // "CSV" rather than an empty label.
    QTest::newRow("anything else in capitals") << QStringLiteral("csv") << QStringLiteral("CSV");
}

void SpaceFilesPanelTest::kinds()
{
    QFETCH(QString, fileExt);
    QFETCH(QString, text);
    QCOMPARE(hl::SpaceFileKind::of(fileExt).text, text);
}

void SpaceFilesPanelTest::showsTheChosenSpacesAndTheirFiles()
{
    // The reset must come before the user is created, since the user and the spaces live in the
    // backend that it empties.
    LocalBackend::instance().reset();
    hl::test::SpacesUser me(QStringLiteral("minji"));
    const QString library = me.createSpace({.title = QStringLiteral("연구 자료")});
    const QString empty = me.createSpace({.title = QStringLiteral("빈 공간")});
    me.addFile(library, QStringLiteral("1_report"), QStringLiteral("분기 보고서.Docx"));
    me.addFile(library, QStringLiteral("2_table"), QStringLiteral("data.csv"));
    // Written straight into the table so that the row can carry a title, an author and an address.
    // Its extension is txt, yet the entry must be labelled by its author and not as a text file,
    // which the checks below tell apart.
    LocalBackend::instance().sql(
        QStringLiteral(
            "insert into public.space_files (file_id, space_id, file_name, file_ext, status, title, author, "
            "url) values ('youtube_x', $1, '강의', 'txt', 'processed', '양자 강의', '교수', "
            "'https://youtu.be/abcDEF12345')"),
        {library});
    // Declared after the user, so it is destroyed first and takes the panel with it while the
    // providers the panel was given still exist.
    QWidget window;
    window.resize(420, 700);
    int toggles = 0;
    auto *panel = new SpaceFilesPanel(
        me.providers(), {library, empty}, false, [&] { ++toggles; }, &window);
    panel->resize(window.size());
    window.show();

    // Drawn once the reveal delay is over and the lists have arrived.
    QVERIFY(!panel->isContentVisible());
    // The reveal only says that the content area is shown. The two lists load on their own, hence
    // the separate waits for the file labels and for the text of the empty space.
    QTRY_VERIFY_WITH_TIMEOUT(panel->isContentVisible(), 10000);
    // The space holds three entries but two kind labels: the video entry has no label of that name
    // and shows its author instead.
    QTRY_COMPARE_WITH_TIMEOUT(textsNamed(*panel, QStringLiteral("spaceFileKind")).size(), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(textsNamed(*panel, QString()).contains(QStringLiteral("파일이 없습니다")),
                             10000);
    // The order counts: data.csv was added after the report and is expected first. "Docx" appears
    // here as "Word", so the panel's labels agree with the names checked in kinds(), followed by
    // the word for file.
    QCOMPARE(textsNamed(*panel, QStringLiteral("spaceFileKind")),
             (QStringList{QStringLiteral("CSV 파일"), QStringLiteral("Word 파일")}));
    QVERIFY(textsNamed(*panel, QString()).contains(QStringLiteral("by 교수")));
    // The helper returns a description of what went wrong, and an empty string means that the
    // picture passed.
    const QString problem = hl::test::checkedScreenshot(*panel, QStringLiteral("space_files_panel.png"),
                                                        QStringLiteral("파일이 없습니다"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // The button only reports the click through the callback given to the constructor. The click
    // is delivered synchronously, so the count can be compared without waiting.
    QTest::mouseClick(panel->findChild<QToolButton *>(QStringLiteral("collapseSpaceFiles")), Qt::LeftButton);
    QCOMPARE(toggles, 1);
}

// Hiding and showing are not symmetric: setCollapsed(true) takes effect within the call, while
// setCollapsed(false) starts the reveal delay again. The space list is empty, which shows that the
// reveal does not depend on there being anything to list.
void SpaceFilesPanelTest::collapsingHidesAtOnce()
{
    LocalBackend::instance().reset();
    hl::test::SpacesUser me(QStringLiteral("minji"));
    QWidget window;
    auto *panel = new SpaceFilesPanel(
        me.providers(), {}, false, [] {}, &window);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(panel->isContentVisible(), 10000);
    panel->setCollapsed(true);
    QVERIFY(!panel->isContentVisible());
    QVERIFY(panel->findChild<QToolButton *>(QStringLiteral("expandSpaceFiles")));
    // Expanding, collapsing and expanding again within the delay: the first reveal shows the content.
    panel->setCollapsed(false);
    panel->setCollapsed(true);
    panel->setCollapsed(false);
    // Checked right after the last call, with no event loop in between, so content shown without
    // the delay would fail here.
    QVERIFY(!panel->isContentVisible());
    QTRY_VERIFY_WITH_TIMEOUT(panel->isContentVisible(), 10000);
}

// A note entry opens the read-only viewer over the panel, under the file's name, with the note as it is
// now; nothing is downloaded.
void SpaceFilesPanelTest::aNoteOpensInTheNoteViewer()
{
    LocalBackend::instance().reset();
    hl::test::SpacesUser me(QStringLiteral("minji"));
    const QString library = me.createSpace({.title = QStringLiteral("회의 공간")});
    const QJsonArray content{QJsonObject{{QStringLiteral("insert"), QStringLiteral("지금의 회의록 본문\n")}}};
    // The note's title differs on purpose from the file name stored further down, so the tooltip
    // check can tell which of the two the viewer shows. The content is an array of insert
    // operations, sent as compact JSON text and cast to jsonb by the statement.
    const QString noteId = LocalBackend::instance().sqlValue(
        QStringLiteral(
            "insert into public.notes (title, content, creator_id) values ($1, $2::jsonb, $3) returning id"),
        {QStringLiteral("바뀐 제목"),
         QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact)), me.id()});
    // The entry refers to its note only through this id: for a note N it reads
    // note_N_1718000000000. The viewer has to take N out of the middle, and the comparison with
    // noteId below fails if the prefix or the trailing digits stay attached.
    const QString fileId = u"note_" + noteId + u"_1718000000000";
    LocalBackend::instance().sql(
        QStringLiteral(
            "insert into public.space_files (file_id, space_id, file_name, file_ext, status) values "
            "($1, $2, '회의록', 'note', 'processed')"),
        {fileId, library});
    QWidget window;
    window.resize(1000, 800);
    auto *panel = new SpaceFilesPanel(
        me.providers(), {library}, false, [] {}, &window);
    panel->resize(400, 800);
    window.show();
    // The button clicked next belongs to this entry, so the list must have arrived first;
    // otherwise findChild would return null.
    QTRY_COMPARE_WITH_TIMEOUT(textsNamed(*panel, QStringLiteral("spaceFileKind")),
                              QStringList{QStringLiteral("Note 파일")}, 10000);

    panel->findChild<QToolButton *>(QStringLiteral("openSpaceFile"))->click();
    hl::NoteContentDialog *viewer = nullptr;
    // The search starts at the window because the viewer covers more than the panel. The
    // assignment sits inside the condition so that the pointer is refreshed on each poll and is
    // set once the wait succeeds.
    QTRY_VERIFY((viewer = window.findChild<hl::NoteContentDialog *>()) != nullptr);
    QVERIFY(viewer->isModal());
    QCOMPARE(viewer->findChild<QLabel *>(QStringLiteral("noteFileName"))->toolTip(),
             QStringLiteral("회의록"));
    // The dialog opens before its note is there. The error text, the note and the editor's text
    // mean something only after loading has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!viewer->isLoading(), 10000);
    QCOMPARE(viewer->errorText(), QString());
    // Guards the dereference in the next comparison, since a failed check leaves the test
    // function.
    QVERIFY(viewer->note());
    QCOMPARE(*viewer->note()->id, noteId);
    const auto *document = viewer->findChild<hl::richtext::RichTextEditor *>();
    QVERIFY(document && document->toPlainText().contains(QStringLiteral("지금의 회의록 본문")));
    viewer->close();
}

HL_REGISTER_TEST(SpaceFilesPanelTest);

#include "tst_space_files_panel.moc"
