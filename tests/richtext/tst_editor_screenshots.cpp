/*
 * Drives the rich text editor with simulated mouse input inside a real window and takes
 * screenshots of the result. The first test serves a picture from a fake web site, rebuilds the
 * page layout around the editor, and checks the image box, the toolbar's place and the pointer
 * shape before the screenshot. Its steps build on each other: the picture must arrive before its
 * box is measured, and the selection must exist before the toolbar is. The second test opens the
 * colour dialog from the toolbar. checkedScreenshot() reports a problem as text, so an empty
 * string means success.
 */
#include "editor_fixture.h"
#include "png_bytes.h"
#include "styled_note.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "support/web_fakes/fake_web_site.h"
#include "ui/richtext/color_palette_dialog.h"
#include "ui/richtext/rich_text_editor_area.h"
#include "ui/richtext/selection_toolbar.h"

#include <QBuffer>
#include <QGlyphRun>
#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The sidebar column with its divider, and the note's information row, that the notes page puts left
// of and above the editor area. The toolbar's placement counts from the window's corner but is
// measured inside the area, so where it lands next to a selection depends on this offset.
constexpr int kSidebarColumn = 252;
constexpr int kInformationRow = 64;

// Nests the layouts as sidebar beside a column of information row over area. The window must
// already have a layout, which takes the page; adding the area to the column makes it a descendant
// of that page.
void placeLikeTheNotesPage(QWidget &window, QWidget *area)
{
    auto *page = new QWidget(&window);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *sidebar = new QWidget(page);
    sidebar->setFixedWidth(kSidebarColumn);
    // A plain child widget does not paint its own background, so without this the palette colour
    // would not show.
    sidebar->setAutoFillBackground(true);
    sidebar->setPalette(QPalette(QColor(0x42, 0x42, 0x42)));
    row->addWidget(sidebar);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    auto *information = new QWidget(page);
    information->setFixedHeight(kInformationRow);
    column->addWidget(information);
    column->addWidget(area);
    row->addLayout(column);
    window.layout()->addWidget(page);
}

// Where the toolbar's top-left corner belongs, in the area, for a selection starting at `start`
// (window coordinates): 480 px left of and 200 px above it, kept inside the window.
QPoint toolbarPlaceFor(const QPoint &start, const QSize &window)
{
    // For a 1152 by 1100 window the limits are 432 and 900: a start at (600, 500) gives (120,
    // 300), and one at (300, 150) gives (0, 0). The inner max() keeps the upper limit from going
    // below 0 in a small window, which std::clamp does not allow.
    return {std::clamp(start.x() - 480, 0, std::max(0, window.width() - 720)),
            std::clamp(start.y() - 200, 0, std::max(0, window.height() - 200))};
}

} // namespace

class EditorScreenshotsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noteWithEveryStyleAndTheToolbar();
    void colourDialog();
};

void EditorScreenshotsTest::noteWithEveryStyleAndTheToolbar()
{
    hl::test::FakeWebSite site;
    QImage picture(QSize(160, 100), QImage::Format_ARGB32);
    picture.fill(QColor(0x4c, 0xaf, 0x50));
    QPainter painter(&picture);
    painter.fillRect(QRect(20, 20, 60, 40), QColor(0xff, 0xeb, 0x3b));
    // Painting has to end before the image is encoded below.
    painter.end();
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    site.setPage(QStringLiteral("/photo.png"), png, "image/png");
    auto images = std::make_shared<hl::richtext::ImageStore>();
    const QString url = site.url(QStringLiteral("/photo.png")).toString();
    // The spy exists before the fixture, so no signal can slip by while the editor is being built.
    QSignalSpy loaded(images.get(), &hl::richtext::ImageStore::pictureChanged);

    hl::test::EditorFixture fixture(hl::test::styledNote(url), {}, images);
    auto *area = new hl::richtext::RichTextEditorArea(fixture.editor, &fixture.window);
    placeLikeTheNotesPage(fixture.window, area);
    // Leaves at most 900 by 1036 pixels for the area once the sidebar and the information row are
    // taken off.
    fixture.window.resize(1152, 1100);
    QVERIFY(fixture.exposed);
    // The returned pixmap is dropped; the call is made for its side effect of painting the editor
    // before the wait for the picture.
    fixture.editor->grab();
    QVERIFY(loaded.wait(5000));

    // The pointer over the image shows its border and handle.
    const int image = int(fixture.controller.plainText().lastIndexOf(QChar(0xFFFC)));
    // The image is the last embed of the styled note, so the last object replacement character is
    // the one to measure.
    const QRectF box = fixture.editor->embedRect(image);
    QVERIFY(!box.isEmpty());
    QTest::mouseMove(fixture.editor->viewport(), box.center().toPoint());

    // A selection made with the pointer shows the toolbar.
    QTextCursor cursor(fixture.controller.textDocument());
    cursor.setPosition(int(fixture.controller.plainText().indexOf(QStringLiteral("보통"))));
    const QPoint from = fixture.editor->cursorRect(cursor).center();
    // Five characters on from "보통" the selection covers "보통 문단", which stays inside the first run
    // of plain text.
    cursor.setPosition(cursor.position() + 5);
    const QPoint to = fixture.editor->cursorRect(cursor).center();
    QTest::mousePress(fixture.editor->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(fixture.editor->viewport(), to);
    QTest::mouseRelease(fixture.editor->viewport(), Qt::LeftButton, {}, to);
    QVERIFY(area->isToolbarShown());

    // The toolbar stands by the rule next to where the selection starts, clear of the selected text.
    cursor.setPosition(cursor.position() - 5);
    const QRect startCaret = fixture.editor->cursorRect(cursor);
    const QPoint start = fixture.editor->viewport()->mapTo(&fixture.window, startCaret.bottomLeft());
    // Polls, because the toolbar may take its position only after further events have run.
    QTRY_COMPARE(area->toolbarPosition(), start);
    QCOMPARE(area->toolbar()->pos(), toolbarPlaceFor(start, fixture.window.size()));
    const QRect toolbar(area->toolbar()->mapTo(&fixture.window, QPoint(0, 0)), area->toolbar()->size());
    // Runs from the top of the first caret to the middle of the last one, enough to tell whether
    // the toolbar reaches into the line.
    const QRect selectedLine(fixture.editor->viewport()->mapTo(&fixture.window, startCaret.topLeft()),
                             fixture.editor->viewport()->mapTo(&fixture.window, to));
    QVERIFY2(!toolbar.intersects(selectedLine), "the toolbar covers the selection");
    QVERIFY(toolbar.bottom() < selectedLine.top());
    // Together with the next check this puts the start of the selection within the toolbar's
    // width, so the toolbar is above it and not off to one side.
    QVERIFY(toolbar.left() <= start.x());
    QVERIFY(toolbar.right() > start.x());
    // Selecting moved the pointer away from the image, so it goes back to have the border and
    // handle in the screenshot.
    QTest::mouseMove(fixture.editor->viewport(), box.center().toPoint() + QPoint(1, 1));
    QCOMPARE(fixture.editor->viewport()->cursor().shape(), Qt::OpenHandCursor);

    const QString problem =
        hl::test::checkedScreenshot(fixture.window, QStringLiteral("rich_text_editor.png"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Hangul without a glyph would appear as placeholder boxes, so nothing may be left over here.
    QCOMPARE(hl::test::missingHangul(QStringLiteral("회의록 제목 인용문입니다 남은 일"),
                                     fixture.controller.style().baseFont()),
             QString());
}

void EditorScreenshotsTest::colourDialog()
{
    hl::test::EditorFixture fixture(R"([{"insert":"색\n"}])");
    auto *area = new hl::richtext::RichTextEditorArea(fixture.editor, &fixture.window);
    fixture.window.layout()->addWidget(area);
    // Selects the single character "색", so the colour button has text to act on.
    fixture.controller.updateSelection(0, 1);
    QTest::mouseClick(area->toolbar()->textColorButton(), Qt::LeftButton);
    // The lookup finds the dialog only as a descendant of the toolbar, and only if the click
    // returned while the dialog was still open.
    auto *dialog = area->toolbar()->findChild<hl::richtext::ColorPaletteDialog *>();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QString problem = hl::test::checkedScreenshot(*dialog, QStringLiteral("rich_text_color_dialog.png"),
                                                        QStringLiteral("텍스트 색상 선택"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

HL_REGISTER_TEST(EditorScreenshotsTest);

#include "tst_editor_screenshots.moc"
