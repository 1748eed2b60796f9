/*
 * Drives the selection toolbar of the rich text editor through real widget events and checks the
 * document it leaves behind, as well as when and where the toolbar appears. Most cases build an
 * editor inside its area, select text either by calling the controller or by simulated mouse and
 * key input, operate a control, then compare the printed document with expected JSON in canonical
 * form. The visibility cases depend on the event loop: some checks are made straight after an
 * input and others wait, because showing and hiding can lag behind the selection.
 */
#include "editor_fixture.h"
#include "support/test_registry.h"
#include "ui/richtext/color_palette.h"
#include "ui/richtext/color_palette_dialog.h"
#include "ui/richtext/rich_text_editor_area.h"
#include "ui/richtext/selection_toolbar.h"
#include "ui/theme_palettes.h"

#include <QComboBox>
#include <QLayout>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using hl::richtext::RichTextEditorArea;
using hl::richtext::SelectionToolbar;
using hl::test::EditorFixture;

namespace {

// The editor in its area, in a window big enough for the toolbar's placement rule to matter.
struct AreaFixture
{
    explicit AreaFixture(const QByteArray &content) : editor(content)
    {
        // The raw pointer is never deleted here: adding the area to the window's layout makes the
        // window its parent, so it goes when the window does.
        area = new RichTextEditorArea(editor.editor, &editor.window);
        editor.window.layout()->addWidget(area);
        editor.window.resize(1200, 800);
        // One pass of the event loop lets pending layout and resize events be handled before a
        // test asks for caret coordinates.
        QTest::qWait(0);
    }

    SelectionToolbar *toolbar() const { return area->toolbar(); }

    // Presses on one character, drags to another and lets go.
    void dragSelect(int from, int to)
    {
        QWidget *viewport = editor.editor->viewport();
        // Both points are worked out before the press, so nothing the press does to the view can
        // shift the place where the drag ends.
        const QPoint start = caretPoint(from);
        const QPoint end = caretPoint(to);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QTest::mouseMove(viewport, end);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
    }

    // The point is in viewport coordinates and depends on the current scroll offset. A position
    // scrolled out of view gives a point outside the viewport, so scroll first, then ask.
    QPoint caretPoint(int position)
    {
        QTextCursor cursor(editor.controller.textDocument());
        cursor.setPosition(position);
        return editor.editor->cursorRect(cursor).center();
    }

    // Declared before the area because the constructor builds the area from this editor and its
    // window.
    EditorFixture editor;
    RichTextEditorArea *area = nullptr;
};

// Positions used throughout: "one" is 0 to 2, its newline 3, "two" 4 to 6, its newline 7, "three"
// 8 to 12. A selection from 1 to 10 therefore covers "ne", all of "two" and "th", touching all
// three lines.
const QByteArray threeLines = R"([{"insert":"one\ntwo\nthree\n"}])";

} // namespace

// Qt Test runs each private slot as a test and calls the slot with the _data suffix first to
// supply its rows. Q_OBJECT inside a .cpp file is why the generated .moc is included at the end.
class SelectionToolbarTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void controlsWriteExactlyTheirAttribute_data();
    void controlsWriteExactlyTheirAttribute();
    void normalRemovesTheHeaderItShows();
    void headerFourShowsAsNormal();
    void boldTogglesOverTheWholeSelection();
    void dismissingTheColourDialogChangesNothing();
    void paletteValues_data();
    void paletteValues();
    void showsOnReleaseOverASelection();
    void hidesFiftyMillisecondsAfterTheSelectionCollapses();
    void followsKeyboardSelections();
    void staysInsideTheWindow();
};

void SelectionToolbarTest::controlsWriteExactlyTheirAttribute_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    // Block attributes sit on the newline that ends a line, so a selection from 1 to 10 must mark
    // all three newlines, even though the first and last lines are only partly selected.
    const auto lines = [](const char *attributes) -> QByteArray {
        const QByteArray a(attributes);
        return R"([{"insert":"one"},{"insert":"\n","attributes":)" + a +
               R"(},{"insert":"two"},{"insert":"\n","attributes":)" + a +
               R"(},{"insert":"three"},{"insert":"\n","attributes":)" + a + "}]";
    };
    // Inline attributes cover just the selected characters: "o" and "ree" stay plain, and the
    // newlines inside the selection carry no attribute, which splits the result into three marked
    // runs.
    const auto inlineRun = [](const char *attributes) -> QByteArray {
        return R"([{"insert":"o"},{"insert":"ne","attributes":)" + QByteArray(attributes) +
               R"(},{"insert":"\n"},{"insert":"two","attributes":)" + QByteArray(attributes) +
               R"(},{"insert":"\n"},{"insert":"th","attributes":)" + QByteArray(attributes) +
               R"(},{"insert":"ree\n"}])";
    };
    QTest::addRow("heading 1") << "heading"
                               << "h1" << lines(R"({"header":1})");
    QTest::addRow("heading 2 on three lines") << "heading"
                                              << "h2" << lines(R"({"header":2})");
    QTest::addRow("heading 3") << "heading"
                               << "h3" << lines(R"({"header":3})");
    // Choosing normal where there is no header must leave the document as it was, with no header
    // attribute written.
    QTest::addRow("normal without a header") << "heading"
                                             << "normal" << threeLines;
    QTest::addRow("bold") << "toggle"
                          << "bold" << inlineRun(R"({"bold":true})");
    QTest::addRow("italic") << "toggle"
                            << "italic" << inlineRun(R"({"italic":true})");
    QTest::addRow("underline") << "toggle"
                               << "underline" << inlineRun(R"({"underline":true})");
    // Left is also what an unaligned line reports, yet choosing it must still store an explicit
    // attribute.
    QTest::addRow("align left is written") << "align"
                                           << "left" << lines(R"({"align":"left"})");
    QTest::addRow("align center") << "align"
                                  << "center" << lines(R"({"align":"center"})");
    QTest::addRow("align right") << "align"
                                 << "right" << lines(R"({"align":"right"})");
    QTest::addRow("align justify") << "align"
                                   << "justify" << lines(R"({"align":"justify"})");
    QTest::addRow("text red") << "color"
                              << "#f44336" << inlineRun(R"({"color":"#f44336"})");
    QTest::addRow("text black") << "color"
                                << "#000000" << inlineRun(R"({"color":"#000000"})");
    QTest::addRow("background amber") << "background"
                                      << "#ffc107" << inlineRun(R"({"background":"#ffc107"})");
}

void SelectionToolbarTest::controlsWriteExactlyTheirAttribute()
{
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    AreaFixture fixture(threeLines);
    QVERIFY(fixture.editor.exposed);
    fixture.editor.controller.updateSelection(1, 10);
    SelectionToolbar *toolbar = fixture.toolbar();
    if (control == QLatin1String("heading")) {
        // Changing a combo box from code does not emit activated, so the signal is sent by hand
        // with the index that a user's choice would carry.
        Q_EMIT toolbar->headingMenu()->activated(toolbar->headingMenu()->findData(value));
    } else if (control == QLatin1String("toggle")) {
        QTest::mouseClick(toolbar->toggleButton(value), Qt::LeftButton);
    } else if (control == QLatin1String("align")) {
        const QList<QAction *> actions = toolbar->alignmentButton()->menu()->actions();
        const auto action = std::find_if(actions.begin(), actions.end(),
                                         [&](QAction *a) { return a->data().toString() == value; });
        // QVERIFY returns from the test on failure, so the end iterator is never dereferenced
        // below.
        QVERIFY(action != actions.end());
        (*action)->trigger();
    } else {
        QToolButton *button =
            control == QLatin1String("color") ? toolbar->textColorButton() : toolbar->backgroundColorButton();
        // The click must return while the dialog exists, since the lookup comes next. A dialog run
        // with a blocking exec() would stall the test here.
        QTest::mouseClick(button, Qt::LeftButton);
        auto *dialog = toolbar->findChild<hl::richtext::ColorPaletteDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), control == QLatin1String("color") ? QStringLiteral("텍스트 색상 선택")
                                                                          : QStringLiteral("배경색 선택"));
        QCOMPARE(dialog->findChildren<QToolButton *>().size(), 16);
        // Swatches are found by object name, which is the stored colour value such as "#f44336".
        // Picking one must also close the dialog, with no separate confirmation.
        QTest::mouseClick(dialog->findChild<QToolButton *>(value), Qt::LeftButton);
        QVERIFY(dialog->isHidden());
    }
    QCOMPARE(fixture.editor.printedDocument(), EditorFixture::canonical(expected));
}

void SelectionToolbarTest::normalRemovesTheHeaderItShows()
{
    AreaFixture fixture(threeLines);
    fixture.editor.controller.updateSelection(1, 10);
    QComboBox *menu = fixture.toolbar()->headingMenu();
    Q_EMIT menu->activated(menu->findData(QStringLiteral("h2")));
    // Emitting activated does not move the combo box itself, so reading h2 here shows that the
    // toolbar took the value back into its menu after applying it.
    QCOMPARE(menu->currentData().toString(), QStringLiteral("h2"));
    Q_EMIT menu->activated(menu->findData(QStringLiteral("normal")));
    QCOMPARE(fixture.editor.printedDocument(), EditorFixture::canonical(threeLines));
}

void SelectionToolbarTest::headerFourShowsAsNormal()
{
    // A level 4 header has no entry in the menu and must read as normal, while the missing align
    // attribute must read as left.
    AreaFixture fixture(R"([{"insert":"deep"},{"insert":"\n","attributes":{"header":4}}])");
    fixture.editor.controller.updateSelection(0, 2);
    QCOMPARE(fixture.toolbar()->_getCurrentHeaderValue(), QStringLiteral("normal"));
    QCOMPARE(fixture.toolbar()->headingMenu()->currentText(), QStringLiteral("Normal"));
    QCOMPARE(fixture.toolbar()->_getSelectedAlignment(), QStringLiteral("left"));
}

void SelectionToolbarTest::boldTogglesOverTheWholeSelection()
{
    AreaFixture fixture(R"([{"insert":"ab"},{"insert":"cd","attributes":{"bold":true}},{"insert":"\n"}])");
    // Only the bold "cd" is selected, so the button starts checked and the click clears bold. The
    // two runs then merge into a single "abcd\n".
    fixture.editor.controller.updateSelection(2, 4);
    QToolButton *bold = fixture.toolbar()->toggleButton(QStringLiteral("bold"));
    QVERIFY(bold->isChecked());
    QTest::mouseClick(bold, Qt::LeftButton);
    QCOMPARE(fixture.editor.printedDocument(), EditorFixture::canonical(R"([{"insert":"abcd\n"}])"));
    QVERIFY(!bold->isChecked());
    fixture.editor.controller.updateSelection(0, 4);
    QTest::mouseClick(bold, Qt::LeftButton);
    QCOMPARE(fixture.editor.printedDocument(),
             EditorFixture::canonical(R"([{"insert":"abcd","attributes":{"bold":true}},{"insert":"\n"}])"));
    QVERIFY(bold->isChecked());
}

void SelectionToolbarTest::dismissingTheColourDialogChangesNothing()
{
    AreaFixture fixture(threeLines);
    fixture.editor.controller.updateSelection(1, 10);
    QTest::mouseClick(fixture.toolbar()->textColorButton(), Qt::LeftButton);
    auto *dialog = fixture.toolbar()->findChild<hl::richtext::ColorPaletteDialog *>();
    QVERIFY(dialog);
    dialog->reject();
    QCOMPARE(fixture.editor.printedDocument(), EditorFixture::canonical(threeLines));
}

void SelectionToolbarTest::paletteValues_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value");
    const char *values[] = {"#f44336", "#e91e63", "#9c27b0", "#3f51b5", "#2196f3", "#03a9f4",
                            "#00bcd4", "#009688", "#4caf50", "#8bc34a", "#cddc39", "#ffeb3b",
                            "#ffc107", "#ff9800", "#ff5722", "#000000"};
    for (int i = 0; i < 16; ++i)
        QTest::addRow("%d", i + 1) << i << QString::fromLatin1(values[i]);
}

void SelectionToolbarTest::paletteValues()
{
    QFETCH(int, index);
    QFETCH(QString, value);
    const QList<QColor> palette = hl::theme::notePalette();
    // Checked before the indexed access, because a failed comparison leaves the function and keeps
    // at() within range.
    QCOMPARE(palette.size(), 16);
    QCOMPARE(hl::richtext::storedColorValue(palette.at(index)), value);
}

void SelectionToolbarTest::showsOnReleaseOverASelection()
{
    AreaFixture fixture(threeLines);
    QVERIFY(fixture.editor.exposed);
    QWidget *viewport = fixture.editor.editor->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, fixture.caretPoint(5));
    QVERIFY(!fixture.area->isToolbarShown());
    // The toolbar's own 50 ms timer, had the click started one, comes due before this one, of the
    // same kind and started after it.
    QTimer later;
    later.setSingleShot(true);
    later.setTimerType(Qt::CoarseTimer);
    QSignalSpy due(&later, &QTimer::timeout);
    later.start(50);
    // The 5000 ms is only an upper limit; the wait ends as soon as the 50 ms timer fires.
    QVERIFY(due.wait(5000));
    QVERIFY(!fixture.area->isToolbarShown());
    fixture.dragSelect(4, 7);
    QCOMPARE(fixture.editor.controller.selectionStart(), 4);
    QCOMPARE(fixture.editor.controller.selectionEnd(), 7);
    QVERIFY(fixture.area->isToolbarShown());
    QVERIFY(fixture.toolbar()->isVisible());
}

void SelectionToolbarTest::hidesFiftyMillisecondsAfterTheSelectionCollapses()
{
    AreaFixture fixture(threeLines);
    fixture.dragSelect(4, 7);
    QVERIFY(fixture.area->isToolbarShown());
    // Position 9 lies in "three", outside the selected "two", so the click collapses the
    // selection. The toolbar must still be up right afterwards, since hiding is delayed.
    QTest::mouseClick(fixture.editor.editor->viewport(), Qt::LeftButton, {}, fixture.caretPoint(9));
    QVERIFY(fixture.editor.controller.isCollapsed());
    QVERIFY(fixture.area->isToolbarShown());
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.area->isToolbarShown(), 2000);
}

void SelectionToolbarTest::followsKeyboardSelections()
{
    AreaFixture fixture(threeLines);
    fixture.editor.placeCaret(0);
    QTest::keyClick(fixture.editor.editor, Qt::Key_Right, Qt::ShiftModifier);
    // Unlike a mouse release, a keyboard selection must not show the toolbar at once; it appears
    // only after the event loop has run.
    QVERIFY(!fixture.area->isToolbarShown());
    QTRY_VERIFY_WITH_TIMEOUT(fixture.area->isToolbarShown(), 2000);
}

void SelectionToolbarTest::staysInsideTheWindow()
{
    QByteArray many = R"([{"insert":")";
    for (int i = 0; i < 40; ++i)
        many += "line " + QByteArray::number(i) + "\\n";
    many += R"("}])";
    AreaFixture fixture(many);
    // On the top line, both the shift left and the shift up would go negative, so the toolbar is
    // held at the window's corner.
    fixture.dragSelect(0, 3);
    QTRY_COMPARE(fixture.toolbar()->pos(), QPoint(0, 0));

    // Lower down the toolbar stands 200 px above the selection, and never below H - 200.
    fixture.editor.editor->verticalScrollBar()->setValue(0);
    const int start = int(fixture.editor.controller.plainText().indexOf(QStringLiteral("line 25")));
    fixture.dragSelect(start, start + 4);
    // The expected y below has no lower bound of its own, so the comparison needs a position more
    // than 200 px down. For example, (500, 450) gives (20, 250), and a y of 850 would be capped at
    // 600.
    QTRY_VERIFY(fixture.area->toolbarPosition().y() > 200);
    const QPoint where = fixture.area->toolbarPosition();
    QCOMPARE(fixture.toolbar()->pos(),
             QPoint(std::max(0, where.x() - 480), std::min(where.y() - 200, 800 - 200)));
}

HL_REGISTER_TEST(SelectionToolbarTest);

#include "tst_selection_toolbar.moc"
