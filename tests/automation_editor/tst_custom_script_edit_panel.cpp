/*
 * Drives the script editor's panel as a user would, with clicks and key strokes, and checks what
 * its widgets, signals and console lines say. Widgets are found by object name, and each panel
 * gets a fresh provider container in which the environment manager is replaced by the one the test
 * program shares. Cells run in a real Python child, so results arrive later and are waited for
 * through the event loop. Tests that open a panel end by waiting for closeSession() while the
 * panel still exists.
 */
#include "base/state/provider_container.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "features/automation/view_models/custom_script_edit_view_model.h"
#include "features/automation/views/code_cell_card.h"
#include "features/automation/views/code_cell_output.h"
#include "features/automation/views/custom_script_edit_panel.h"
#include "features/automation/views/python_code_editor.h"
#include "support/async_wait.h"
#include "support/automation/shared_environment.h"
#include "support/console_capture.h"
#include "support/test_registry.h"
#include "support/text_contrast.h"
#include "support/text_spacing.h"
#include "ui/light_theme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <memory>

using hl::CodeCellCard;
using hl::CustomScriptEditPanel;
using hl::test::environmentWaitMs;
using hl::test::sharedEnvironmentManager;

namespace {

// A container whose environment manager is the test program's shared one.
std::unique_ptr<hl::ProviderContainer> providers()
{
    // Callers hold the container in a variable declared before the panel. The panel gets it by
    // reference, and this order destroys the panel first.
    auto container = std::make_unique<hl::ProviderContainer>();
    // The deleter does nothing because the container does not own the shared manager. An ordinary
    // shared_ptr would delete it along with the first container, and the following tests would use
    // a dead object.
    container->overrideWith(hl::virtualEnvironmentManagerProvider, [](hl::Ref &) {
        return std::shared_ptr<hl::VirtualEnvironmentManager>(&sharedEnvironmentManager(),
                                                              [](hl::VirtualEnvironmentManager *) {});
    });
    return container;
}

// The cards in their order: each is named after its position.
QList<CodeCellCard *> cards(const QWidget &panel)
{
    // The number of cards found so far is also the next index to look for, so the search stops at
    // the first missing name. After a deletion the list is complete just when the remaining cards
    // are named 0, 1, 2 without a gap.
    QList<CodeCellCard *> found;
    while (auto *card = panel.findChild<CodeCellCard *>(QStringLiteral("cell_%1").arg(found.size())))
        found.append(card);
    return found;
}

QToolButton *button(CodeCellCard *card, const char *name)
{
    // Gives null when the card has no button of that name.
    return card->findChild<QToolButton *>(QString::fromLatin1(name));
}

} // namespace

class CustomScriptEditPanelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test runs this once before the other tests. Getting the environment may take long and
        // has its own limit here, so the limits further down need to cover just the session's
        // start and the runs.
        hl::test::waitFor(sharedEnvironmentManager().getVirtualEnvironment(), environmentWaitMs);
    }

    void runsACellAndShowsItsOutput()
    {
        auto container = providers();
        // A script handed in means editing: the button then reads "Update", where a new script has
        // "Save".
        CustomScriptEditPanel panel(*container,
                                    hl::EditedScript{QStringLiteral("Sums"), {"print(6*7)", "1/0"}});
        panel.resize(900, 800);
        panel.show();
        QCOMPARE(panel.findChild<QPushButton *>(QStringLiteral("Update"))->text(), QStringLiteral("Update"));
        auto *chip = panel.findChild<QLabel *>(QStringLiteral("sessionChip"));
        // Until its child is ready the session is on its way, not missing.
        QCOMPARE(chip->text(), QStringLiteral("Preparing Python..."));
        // The session starts in the background. The wait keeps the event loop going, without which
        // the chip could not change.
        QVERIFY(hl::test::waitUntil([&] { return chip->text() == QStringLiteral("Active"); }, 60000));

        const QList<CodeCellCard *> shown = cards(panel);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0]->editor()->text(), QStringLiteral("print(6*7)"));
        QTest::mouseClick(button(shown[0], "runCell"), Qt::LeftButton);
        // The output area becomes visible once there is a result, so its visibility serves as the
        // sign that the run has ended.
        auto *output = shown[0]->findChild<hl::CodeCellOutput *>();
        QVERIFY(hl::test::waitUntil([&] { return output->isVisible(); }, 60000));
        QCOMPARE(output->shownText(), QStringLiteral("42\n"));
        QVERIFY(shown[0]->findChild<QLabel *>(QStringLiteral("lastRun"))->text().startsWith("Last run: "));

        // Run All takes in the first cell too, whose output is already visible. The wait is
        // therefore on the second card, which has had no result until now.
        QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("Run All")), Qt::LeftButton);
        auto *failure = shown[1]->findChild<hl::CodeCellOutput *>();
        QVERIFY(hl::test::waitUntil([&] { return failure->isVisible(); }, 60000));
        // The user sees the short message of the exception, not Python's traceback.
        QCOMPARE(failure->shownText(), QStringLiteral("Error: division by zero"));
        hl::test::waitFor(panel.viewModel().closeSession());
    }

    // The shown result, output or error, is monospace of 12 pixels with its lines spaced at 1.4, also
    // when a later result replaces it.
    void spacesTheLinesOfTheResult()
    {
        // The widget is tested by itself here, without a panel or a Python session.
        hl::CodeCellOutput output;
        output.setResult(QStringLiteral("1\n2\n"), QString(), 1);
        auto *text = output.findChild<QTextEdit *>(QStringLiteral("cellOutputText"));
        QVERIFY(text);
        QCOMPARE(text->font().pixelSize(), 12);
        // 140 is the line height in percent, the 1.4 named above. The helper lists the blocks that
        // differ, so an empty list means that all of them fit.
        QCOMPARE(hl::test::blocksNotSpacedAt(*text->document(), 140), QStringList());
        // With both an output and an error given, the error is what is shown. Line spacing in a
        // text document belongs to its blocks, so it is checked again once the text has been
        // replaced by three new lines.
        output.setResult(QStringLiteral("1"), QStringLiteral("Traceback:\n  line 1\nValueError"), 2);
        QCOMPARE(output.shownText(), QStringLiteral("Traceback:\n  line 1\nValueError"));
        QCOMPARE(text->document()->blockCount(), 3);
        QCOMPARE(hl::test::blocksNotSpacedAt(*text->document(), 140), QStringList());
    }

    void editsAddsAndDeletesCellsByRow()
    {
        auto container = providers();
        // No script given means a new one, which opens with a single empty cell.
        CustomScriptEditPanel panel(*container, std::nullopt);
        panel.show();
        QCOMPARE(panel.findChild<QPushButton *>(QStringLiteral("Save"))->text(), QStringLiteral("Save"));
        CodeCellCard *first = cards(panel).value(0);
        QVERIFY(first);
        // The only cell cannot be deleted; the button comes to life with the second cell and is
        // disabled again below when one is left.
        QVERIFY(!button(first, "deleteCell")->isEnabled());

        QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("Add Cell")), Qt::LeftButton);
        QCOMPARE(cards(panel).size(), 2);
        // Compares the pointers: adding a cell must keep the existing card and not build it anew.
        // The test goes on using this pointer to the end.
        QCOMPARE(cards(panel).value(0), first);
        QVERIFY(button(first, "deleteCell")->isEnabled());
        // Typed text reaches the cell.
        QTest::keyClicks(first->editor()->field(), QStringLiteral("a = 1"));
        QCOMPARE(panel.viewModel().getCurrentCells(), (QStringList{"a = 1", ""}));

        QTest::mouseClick(button(cards(panel).value(1), "deleteCell"), Qt::LeftButton);
        // The card may outlive the click that deletes it, so its disappearance is waited for.
        QVERIFY(hl::test::waitUntil([&] { return cards(panel).size() == 1; }));
        QCOMPARE(cards(panel).value(0), first);
        QVERIFY(!button(first, "deleteCell")->isEnabled());
        hl::test::waitFor(panel.viewModel().closeSession());
    }

    void savesTheScriptOrClosesWhenThereIsNothingToSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<QString>("savedName");
        // The name is saved as typed, spaces included, and the empty second cell is saved too. A
        // name of spaces alone falls back to "Custom Script". If no cell has any code, the same
        // button closes the editor without saving.
        QTest::newRow("named") << " Report " << QStringList{"print(1)", ""} << true << " Report ";
        QTest::newRow("blank name") << "   " << QStringList{"x = 1"} << true << "Custom Script";
        QTest::newRow("only blank cells") << "Report" << QStringList{"", " \n"} << false << "";
    }

    void savesTheScriptOrClosesWhenThereIsNothingToSave()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, codes);
        QFETCH(bool, saves);
        QFETCH(QString, savedName);
        auto container = providers();
        CustomScriptEditPanel panel(*container, hl::EditedScript{QStringLiteral("Old"), codes});
        // Both signals are watched, as exactly one of them may come: saving does not also ask to
        // close, and closing does not save.
        QSignalSpy saved(&panel, &CustomScriptEditPanel::saveRequested);
        QSignalSpy closed(&panel, &CustomScriptEditPanel::closeRequested);
        panel.findChild<QLineEdit *>(QStringLiteral("scriptName"))->setText(name);
        QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("Update")), Qt::LeftButton);
        QCOMPARE(saved.size(), saves ? 1 : 0);
        QCOMPARE(closed.size(), saves ? 0 : 1);
        if (saves) {
            // The first argument of the signal is the name, the second the code of the cells in
            // order.
            QCOMPARE(saved[0][0].toString(), savedName);
            QCOMPARE(saved[0][1].toStringList(), codes);
        }
        hl::test::waitFor(panel.viewModel().closeSession());
    }

    void namesTheScriptWhatTheUserTypes_data()
    {
        QTest::addColumn<bool>("editing");
        // Each entry is one visit to the name field: focus elsewhere, click into the field, type.
        QTest::addColumn<QStringList>("typings");
        QTest::addColumn<QString>("savedName");
        // A new script's "Custom Script" stands until the user types; the typing replaces it.
        QTest::newRow("new script, clicked and typed")
            << false << QStringList{"Alice's report"} << "Alice's report";
        // Once the user has typed, coming back to the field adds to the name.
        QTest::newRow("new script, typed, left and came back")
            << false << QStringList{"Alice", " 2"} << "Alice 2";
        // A stored script's name is the user's own: a click puts the caret in it.
        QTest::newRow("stored script, clicked at the end and typed")
            << true << QStringList{" v2"} << "Sums v2";
    }

    void namesTheScriptWhatTheUserTypes()
    {
        QFETCH(bool, editing);
        QFETCH(QStringList, typings);
        QFETCH(QString, savedName);
        auto container = providers();
        std::optional<hl::EditedScript> edited;
        if (editing)
            edited = hl::EditedScript{.name = QStringLiteral("Sums"), .cellCodes = {QStringLiteral("x = 1")}};
        CustomScriptEditPanel panel(*container, edited);
        panel.resize(900, 700);
        panel.show();
        // Keyboard focus is given in an active window only, and the rows depend on focus entering
        // and leaving the name field.
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        auto *name = panel.findChild<QLineEdit *>(QStringLiteral("scriptName"));
        CodeCellCard *cell = cards(panel).value(0);
        QVERIFY(name && cell);
        // A new script has one blank cell, and with that alone the button would close the editor
        // instead of saving. The code makes sure that the name is reported.
        if (!editing)
            panel.viewModel().setCellCode(0, QStringLiteral("x = 1"));
        for (const QString &typed : typings) {
            // Somewhere else first, so that the click brings the focus in.
            cell->editor()->field()->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY(!name->hasFocus());
            // The click lands near the right edge, behind the text, so the caret goes to the end:
            // "Sums" with " v2" typed becomes "Sums v2".
            QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(name->width() - 4, name->height() / 2));
            QTRY_VERIFY(name->hasFocus());
            // What the focus brings with it is done once the events are handled.
            QCoreApplication::processEvents();
            QTest::keyClicks(name, typed);
        }
        QSignalSpy saved(&panel, &CustomScriptEditPanel::saveRequested);
        QTest::mouseClick(
            panel.findChild<QPushButton *>(editing ? QStringLiteral("Update") : QStringLiteral("Save")),
            Qt::LeftButton);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0][0].toString(), savedName);
        hl::test::waitFor(panel.viewModel().closeSession());
    }

    // In the app's look (whose fields are see-through, for light pages) the name field's text stands
    // out from the dark panel as body text should.
    void theNameReadsOnTheDarkPanel()
    {
        // The theme is set on the whole application, which other tests share, so the former look
        // is kept. The guard restores it even when a check fails and returns early. Being declared
        // before the panel, it runs after the panel is gone.
        const QPalette palette = qApp->palette();
        const QString styleSheet = qApp->styleSheet();
        hl::applyLightTheme(*qApp);
        const auto restore = qScopeGuard([&] {
            qApp->setStyleSheet(styleSheet);
            qApp->setPalette(palette);
        });
        auto container = providers();
        CustomScriptEditPanel panel(*container, std::nullopt);
        panel.resize(900, 700);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto *name = panel.findChild<QLineEdit *>(QStringLiteral("scriptName"));
        // Without the focus: the caret would stand out whatever the text's colour.
        name->clearFocus();
        QTRY_VERIFY(!name->hasFocus());
        const double contrast = hl::test::fieldTextContrast(panel, *name);
        // On failure the measured contrast is printed, as a bare "false" would not tell how far
        // off it is.
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        hl::test::waitFor(panel.viewModel().closeSession());
    }

    void printsWhatItOpensOn_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("new script") << false << QStringList()
                                    << QStringList{"Create mode - New script", "Creating new empty cell",
                                                   "Total cells initialized: 1"};
        // Each cell gets a line numbered from 1. The code is cut at 50 characters, so 60 become
        // 50, and the three dots follow in any case, even after a short code or "(empty)".
        QTest::newRow("stored cells")
            << true << QStringList{"print(1)", "", QString(60, u'x')}
            << QStringList{"Edit mode - Loading existing script: Sums", "Existing cells count: 3",
                           "Loading 3 existing cells", "Loading cell 1: print(1)...", "Loading cell 2: (empty)...",
                           "Loading cell 3: " + QString(50, u'x') + "...", "Total cells initialized: 3"};
    }

    // The console tells what the editor opened on.
    void printsWhatItOpensOn()
    {
        QFETCH(bool, editing);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, printed);
        auto container = providers();
        // Starts before the panel is made, because the lines are printed while it opens.
        hl::test::ConsoleCapture console;
        std::optional<hl::EditedScript> edited;
        if (editing)
            edited = hl::EditedScript{.name = QStringLiteral("Sums"), .cellCodes = cells};
        {
            CustomScriptEditPanel panel(*container, edited);
            const QStringList lines = console.lines();
            // Looks from the first expected line on, so other output before or after does no harm,
            // but the expected lines must follow each other directly. If the first one is missing,
            // the comparison fails.
            QCOMPARE(lines.mid(lines.indexOf(printed.first()), printed.size()), printed);
            hl::test::waitFor(panel.viewModel().closeSession());
        }
    }
};

HL_REGISTER_TEST(CustomScriptEditPanelTest);

#include "tst_custom_script_edit_panel.moc"
