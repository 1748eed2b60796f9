/*
 * Drives the description editor and the two save dialogs as a user would, with clicks and key
 * presses on children found by their object names. The script dialog only returns a choice, so its
 * tests read that choice. The template dialog stores through the signed-in user's providers, so
 * its tests wait for the result and then read the database, or ask over REST as another user. Many
 * tests are tables in which the expected outcome is one joined string, so a single comparison
 * covers all its fields. The backend is reset before each row, which lets the queries go without a
 * filter.
 */
#include "features/automation/models/script_node.h"
#include "features/automation/views/markdown_description_editor.h"
#include "features/automation/views/script_save_dialog.h"
#include "features/automation/views/template_save_dialog.h"
#include "support/async_wait.h"
#include "support/automation/scripts_user.h"
#include "support/backend/local_backend.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "support/text_contrast.h"
#include "support/text_spacing.h"
#include "ui/markdown_view.h"
#include "ui/message_bar.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <memory>

using hl::MarkdownDescriptionEditor;
using hl::ScriptSaveDialog;
using hl::test::LocalBackend;

namespace {

// Looks through all descendants for one with both this type and this object name, and ends the
// whole run if there is none, so callers use the result without a null check. The parent keeps
// ownership.
template<typename W>
W *child(QWidget &parent, const QString &name)
{
    W *found = parent.findChild<W *>(name);
    if (!found)
        qFatal("no %s", qPrintable(name));
    return found;
}

// The bar is looked up from the top-level window, so any widget inside that window will do as the
// argument. No bar and an empty bar both read as an empty string.
QString messageOn(QWidget &widget)
{
    auto *bar = widget.window()->findChild<hl::MessageBar *>(QStringLiteral("messageBar"));
    return bar ? bar->text() : QString();
}

// Sends key presses instead of setting the text, so the editor goes through the same steps as with
// a real user. The text goes in at the caret.
void typeDescription(QWidget &dialog, const QString &text)
{
    auto *field = child<QTextEdit>(dialog, QStringLiteral("descriptionText"));
    field->setFocus();
    QTest::keyClicks(field, text);
}

} // namespace

// The description editor and the two dialogs that store a script or a scenario.
class SaveDialogsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each slot and before each row of a data-driven one, so counts and
    // first rows in the database belong to the current row alone.
    void init() { LocalBackend::instance().reset(); }

    // The caret is expected right after the inserted text, so it equals the offset plus the length
    // of the snippet. Bold at 5 adds 13 characters and ends at 18; the divider at 2 adds a line
    // break and "--- ", 5 characters, and ends at 7; the link at 4 adds 16 and ends at 20.
    void insertsSnippetsAtTheCaret_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");
        QTest::newRow("bold after five") << "Hello world" << 5 << "Bold"
                                         << "Hello**bold text** world" << 18;
        // The snippet brings its own leading line break even at the very start of the text, and
        // none at its end, so the old "x" follows the closing fence directly. Its 24 characters
        // are also the caret position.
        QTest::newRow("code block at start") << "x" << 0 << "Code Block"
                                             << "\n```python\ncode here\n```x" << 24;
        QTest::newRow("table unchanged")
            << "" << 0 << "Table"
            << "\n| Header 1 | Header 2 |\n|----------|----------|\n| Cell 1   | Cell 2   |\n"
            << 73;
        QTest::newRow("divider keeps its blank") << "ab" << 2 << "Divider"
                                                 << "ab\n--- " << 7;
        QTest::newRow("link") << "see " << 4 << "Link"
                              << "see [link text](url)" << 20;
    }

    void insertsSnippetsAtTheCaret()
    {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(QString, button);
        QFETCH(QString, expected);
        QFETCH(int, caret);
        MarkdownDescriptionEditor editor;
        editor.show();
        auto *field = child<QTextEdit>(editor, QStringLiteral("descriptionText"));
        field->setPlainText(text);
        field->setFocus();
        // textCursor() returns a copy, so moving it has no effect on the field until it is set
        // back.
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(offset);
        field->setTextCursor(cursor);
        // The spy starts after the text was set, so what it records comes from the click. One
        // click may be reported in several steps, which is why just the last report has to carry
        // the final text.
        QSignalSpy changes(&editor, &MarkdownDescriptionEditor::changed);
        child<QToolButton>(editor, button)->click();
        QCOMPARE(editor.text(), expected);
        QCOMPARE(field->textCursor().position(), caret);
        QVERIFY(!changes.isEmpty());
        QCOMPARE(changes.last().first().toString(), expected);
        // A pair of braces in the result would be a template mark that was never filled in.
        QVERIFY(!editor.text().contains(QStringLiteral("{}")));
    }

    void neverReportsItsExampleText()
    {
        MarkdownDescriptionEditor editor;
        QSignalSpy changes(&editor, &MarkdownDescriptionEditor::changed);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        auto *field = child<QTextEdit>(editor, QStringLiteral("descriptionText"));
        QCOMPARE(field->placeholderText(), MarkdownDescriptionEditor::exampleText);
        // Counted in code points: toUcs4() makes a character outside the basic plane count as one,
        // where QString::size() would count two.
        QCOMPARE(MarkdownDescriptionEditor::exampleText.toUcs4().size(), 495);
        QCOMPARE(editor.text(), QString());
        // Only a caret move: the owner hears the text, which is still empty.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_End);
        // The loop accepts no report at all as well as reports of an empty text. What it rules out
        // is the example text reaching the owner.
        for (const QList<QVariant> &change : std::as_const(changes))
            QCOMPARE(change.first().toString(), QString());
        // The preview renders what the field shows: the example, until the text is written and gone.
        auto *tabs = child<QTabWidget>(editor, QStringLiteral("descriptionTabs"));
        auto *preview = child<hl::MarkdownView>(editor, QStringLiteral("descriptionPreview"));
        tabs->setCurrentIndex(1);
        QVERIFY2(preview->toPlainText().contains(QStringLiteral("Describe the main purpose of your script here.")),
                 qPrintable(preview->toPlainText()));
        // The formatting buttons act on the text field, so they are hidden while the preview is in
        // front.
        QVERIFY(!child<QWidget>(editor, QStringLiteral("markdownToolbar"))->isVisible());
        tabs->setCurrentIndex(0);
        // Writing one character and deleting it leaves the text as empty as before, yet the
        // preview must now show its hint and not the example. The editor therefore has to remember
        // that something was written; the text alone cannot tell the two cases apart.
        QTest::keyClicks(field, QStringLiteral("x"));
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(editor.text(), QString());
        tabs->setCurrentIndex(1);
        QVERIFY2(preview->toPlainText().contains(QStringLiteral("Start writing to see preview...")),
                 qPrintable(preview->toPlainText()));
    }

    // Typed lines and inserted snippets alike are monospace of 14 pixels spaced at 1.4 lines.
    void spacesEveryLineOfTheDescription()
    {
        MarkdownDescriptionEditor editor;
        editor.show();
        auto *field = child<QTextEdit>(editor, QStringLiteral("descriptionText"));
        QCOMPARE(field->font().pixelSize(), 14);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("# Sums"));
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, QStringLiteral("Adds numbers."));
        // Makes sure that Return really started a second block, so the spacing check below covers
        // a line that was split off and not just the first.
        QCOMPARE(field->document()->blockCount(), 2);
        QCOMPARE(hl::test::blocksNotSpacedAt(*field->document(), 140), QStringList());
        child<QToolButton>(editor, QStringLiteral("Code Block"))->click();
        // The snippet ends with the closing fence, so this Return opens an empty block after it.
        // The spacing is then checked on typed lines, inserted lines and a line split off from an
        // inserted one.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(editor.text(), QStringLiteral("# Sums\nAdds numbers.\n```python\ncode here\n```\n"));
        QCOMPARE(hl::test::blocksNotSpacedAt(*field->document(), 140), QStringList());
        const QString problem = hl::test::checkedScreenshot(editor, QStringLiteral("description_editor.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The expected string joins name, description, visibility, access level and new or update, in
    // that order. An empty description in the table means that nothing is typed, while one of
    // blanks is typed and still has to come back as none.
    void scriptSaveDialogReturnsTheChoice_data()
    {
        QTest::addColumn<QString>("initialName");
        QTest::addColumn<bool>("existingOwned");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");
        // A blank name given to the constructor is replaced by a default title. Blanks that the
        // user leaves in the field are refused instead, as a later test shows.
        QTest::newRow("blank name, untouched") << "  " << false << QStringList() << ""
                                               << "Custom Script | none | private | fork_edit | new";
        QTest::newRow("trimmed, public, use only")
            << "  Prices  " << false << QStringList{"makePublic", "view_only"} << "  **Reads** prices "
            << "Prices | **Reads** prices | public | view_only | new";
        // Ticking, choosing view_only and unticking leaves the script private but keeps the chosen
        // level, so the level does not fall back to fork_edit.
        QTest::newRow("level kept after unticking")
            << "P" << false << QStringList{"makePublic", "view_only", "makePublic"} << "   "
            << "P | none | private | view_only | new";
        QTest::newRow("owner updates") << "Mine" << true << QStringList{"updateExisting"} << ""
                                       << "Mine | none | private | fork_edit | update";
    }

    void scriptSaveDialogReturnsTheChoice()
    {
        QFETCH(QString, initialName);
        QFETCH(bool, existingOwned);
        QFETCH(QStringList, clicks);
        QFETCH(QString, description);
        QFETCH(QString, expected);
        ScriptSaveDialog dialog(initialName, existingOwned, existingOwned);
        dialog.show();
        // Check boxes and radio buttons react on their mark and label, not on the empty space
        // beside them. The centre of a stretched one can miss both, so the click goes near the top
        // left corner.
        for (const QString &name : clicks)
            QTest::mouseClick(child<QAbstractButton>(dialog, name), Qt::LeftButton, {}, QPoint(5, 5));
        if (!description.isEmpty())
            typeDescription(dialog, description);
        child<QPushButton>(dialog, QStringLiteral("Save to Cloud"))->click();
        // The choice is empty until a save is accepted, so this has to hold before it is
        // dereferenced.
        QVERIFY(dialog.choice());
        const hl::ScriptSaveChoice &choice = *dialog.choice();
        QCOMPARE(QStringList({choice.name, choice.description.value_or(QStringLiteral("none")),
                              choice.isPublic ? QStringLiteral("public") : QStringLiteral("private"),
                              choice.shareLevel,
                              choice.isUpdate ? QStringLiteral("update") : QStringLiteral("new")})
                     .join(QStringLiteral(" | ")),
                 expected);
    }

    // The shown column is the state before any click on the sharing controls, and the expected one
    // is what saving without touching them returns. The two together show that the given sharing
    // is both displayed and handed on.
    void scriptSaveDialogStartsFromTheScriptsSharing_data()
    {
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("public, use only") << true << "view_only"
                                          << "ticked view_only"
                                          << "Mine | none | public | view_only | update";
        QTest::newRow("public, view and edit") << true << "fork_edit"
                                               << "ticked fork_edit"
                                               << "Mine | none | public | fork_edit | update";
        // A private script's own level is none of the offered ones: the usual one stays chosen.
        QTest::newRow("private") << false << "private"
                                 << "unticked fork_edit"
                                 << "Mine | none | private | fork_edit | update";
    }

    // An update of a stored script keeps its sharing unless the user changes it.
    void scriptSaveDialogStartsFromTheScriptsSharing()
    {
        QFETCH(bool, isPublic);
        QFETCH(QString, level);
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        ScriptSaveDialog dialog(QStringLiteral("Mine"), true, true,
                                hl::ScriptSharing{.isPublic = isPublic, .shareLevel = level});
        dialog.show();
        auto *makePublic = child<QAbstractButton>(dialog, QStringLiteral("makePublic"));
        // Stays empty if neither level is checked, and the comparison then fails on the missing
        // name.
        QString chosen;
        for (const QString &offered : {QStringLiteral("fork_edit"), QStringLiteral("view_only")})
            if (child<QAbstractButton>(dialog, offered)->isChecked())
                chosen = offered;
        QCOMPARE((makePublic->isChecked() ? QStringLiteral("ticked ") : QStringLiteral("unticked ")) + chosen,
                 shown);
        // The access levels are on screen just while the script is public, although the checked
        // one counts for a private script too. isVisible() would be false for every child of a
        // dialog not yet shown, hence the show() above.
        QCOMPARE(child<QWidget>(dialog, QStringLiteral("view_only"))->isVisible(), isPublic);
        QTest::mouseClick(child<QAbstractButton>(dialog, QStringLiteral("updateExisting")), Qt::LeftButton,
                          {}, QPoint(5, 5));
        child<QPushButton>(dialog, QStringLiteral("Save to Cloud"))->click();
        QVERIFY(dialog.choice());
        const hl::ScriptSaveChoice &choice = *dialog.choice();
        QCOMPARE(QStringList({choice.name, choice.description.value_or(QStringLiteral("none")),
                              choice.isPublic ? QStringLiteral("public") : QStringLiteral("private"),
                              choice.shareLevel,
                              choice.isUpdate ? QStringLiteral("update") : QStringLiteral("new")})
                     .join(QStringLiteral(" | ")),
                 expected);
    }

    // The refusal leaves three traces that are checked together: no choice, a dialog that is still
    // open, and a message in its window.
    void scriptSaveDialogRefusesABlankTitle()
    {
        ScriptSaveDialog dialog(QStringLiteral("Name"), true, false);
        dialog.show();
        // With the second of the two flags false there is no update box at all, not a disabled
        // one, so a new script is the one thing that can be saved.
        QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("updateBox")));
        child<QLineEdit>(dialog, QStringLiteral("scriptTitle"))->setText(QStringLiteral("   "));
        child<QPushButton>(dialog, QStringLiteral("Save to Cloud"))->click();
        QVERIFY(!dialog.choice());
        QVERIFY(dialog.isVisible());
        QCOMPARE(messageOn(dialog), QStringLiteral("제목을 입력해주세요."));
    }

    // The expected string joins name, description column, public flag, access level and the
    // description inside the stored template data. The description is kept in two places, and both
    // have to agree. A blank one is stored as null in both, not as an empty string.
    void templateSaveDialogStoresWhatWasChosen_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");
        QTest::newRow("untouched") << "  Flow  " << QStringList() << ""
                                   << "Flow / <null> / false / view_only / <null>";
        QTest::newRow("blank description") << "Flow" << QStringList() << "   "
                                           << "Flow / <null> / false / view_only / <null>";
        // As in the script dialog, the level survives unticking. The untouched level differs
        // between the two: view_only here, fork_edit there.
        QTest::newRow("fork and edit, then private")
            << "Flow" << QStringList{"makePublic", "fork_edit", "makePublic"} << "# Hi"
            << "Flow / # Hi / false / fork_edit / # Hi";
        QTest::newRow("public") << "Flow" << QStringList{"makePublic"} << ""
                                << "Flow / <null> / true / view_only / <null>";
    }

    void templateSaveDialogStoresWhatWasChosen()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, clicks);
        QFETCH(QString, description);
        QFETCH(QString, expected);
        // Declared before the host window, and so destroyed after it: the dialog inside the host
        // works with her providers for as long as it lives.
        hl::test::ScriptsUser alice(QStringLiteral("alice"));
        QList<std::shared_ptr<hl::ScriptNode>> nodes;
        // The three nodes have 2, 0 and 1 connections, so the dialog has to show the sum, 3.
        // Counting the nodes that have a connection would give 2.
        for (const int links : {2, 0, 1}) {
            auto node = std::make_shared<hl::ScriptNode>(QString::number(nodes.size()), QStringLiteral("N"));
            for (int i = 0; i < links; ++i)
                node->connections.append(QStringLiteral("x%1").arg(i));
            nodes.append(node);
        }
        QWidget host;
        host.resize(1000, 800);
        host.show();
        // The host owns the dialog through the parent pointer, so it is not deleted here.
        auto *dialog = new hl::TemplateSaveDialog(alice.providers(), nodes, &host);
        dialog->show();
        QCOMPARE(child<QLabel>(*dialog, QStringLiteral("nodeCount"))->text(), QStringLiteral("• 3 nodes"));
        QCOMPARE(child<QLabel>(*dialog, QStringLiteral("connectionCount"))->text(),
                 QStringLiteral("• 3 connections"));
        child<QLineEdit>(*dialog, QStringLiteral("templateTitle"))->setText(title);
        for (const QString &name : clicks)
            QTest::mouseClick(child<QAbstractButton>(*dialog, name), Qt::LeftButton, {}, QPoint(5, 5));
        if (!description.isEmpty())
            typeDescription(*dialog, description);
        child<QPushButton>(*dialog, QStringLiteral("Save Template"))->click();
        // Storing goes through the backend and ends after click() has returned, so the test waits
        // for the stored template before it looks at the dialog or the table.
        QVERIFY(hl::test::waitUntil([&] { return dialog->savedTemplate().has_value(); }));
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // Nulls are turned into a visible word so that they differ from empty strings. The ->>
        // operator gives null both for a missing key and for a JSON null, so the test does not
        // tell those two apart.
        QCOMPARE(LocalBackend::instance()
                     .sql(QStringLiteral(
                         "select name, coalesce(description, '<null>'), is_public::text, share_level, "
                         "coalesce(template_data->>'description', '<null>') "
                         "from public.automation_templates"))
                     .value(0)
                     .join(QStringLiteral(" / ")),
                 expected);
        // The message is read from the host and not from the dialog, which has closed by then. It
        // carries the trimmed title, "Flow", also in the row that typed blanks around it.
        QCOMPARE(messageOn(host), QStringLiteral("Template \"Flow\" saved successfully!"));
    }

    // The error stands in a label of the dialog, not in a message bar. The description is typed
    // before the refused save to show that a refusal does not cost the user what was written.
    void templateSaveDialogRefusesABlankTitle()
    {
        hl::test::ScriptsUser alice(QStringLiteral("alice"));
        hl::TemplateSaveDialog dialog(alice.providers(), {std::make_shared<hl::ScriptNode>("a", "A")});
        dialog.show();
        child<QLineEdit>(dialog, QStringLiteral("templateTitle"))->setText(QStringLiteral("  "));
        typeDescription(dialog, QStringLiteral("kept"));
        child<QPushButton>(dialog, QStringLiteral("Save Template"))->click();
        auto *error = child<QLabel>(dialog, QStringLiteral("titleError"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("템플릿 이름을 입력해주세요"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(child<QTextEdit>(dialog, QStringLiteral("descriptionText"))->toPlainText(),
                 QStringLiteral("kept"));
        QCOMPARE(LocalBackend::instance().sqlValue(
                     QStringLiteral("select count(*) from public.automation_templates")),
                 QStringLiteral("0"));
    }

    // The stored column is the public flag of the saved template as text, and empty means that no
    // template may exist. Saving as private still stores one, with the flag false, whereas
    // cancelling stores nothing.
    void publishingPrivateCodeAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("bobReadsTheCode");
        QTest::newRow("publish") << "Publish the Code" << "true" << true;
        QTest::newRow("save as private") << "Save as Private" << "false" << false;
        QTest::newRow("cancel") << "Cancel" << "" << false;
    }

    // alice makes a template public with two of her scripts that keep their code to themselves, one
    // that is open to all, and one of bob's whose code she cannot read. Before anything is stored the
    // dialog names the two and says their code becomes readable; what bob can then read over REST
    // follows her answer.
    void publishingPrivateCodeAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(QString, stored);
        QFETCH(bool, bobReadsTheCode);
        hl::test::ScriptsUser alice(QStringLiteral("alice"));
        hl::test::ScriptsUser bob(QStringLiteral("bob"));
        // Each script carries one cell with its own name in it, so a search in the reply tells
        // whose code got through.
        const auto script = [](const QString &name, const QString &owner, bool isPublic, const QString &level) {
            auto node = std::make_shared<hl::ScriptNode>(name, name);
            node->customScriptCells = {QStringLiteral("secret_of('%1')").arg(name)};
            node->userId = owner;
            node->isPublic = isPublic;
            node->shareLevel = level;
            return node;
        };
        // Payroll is private, and Keys is public but for use only, so publishing would reveal the
        // code of both. Open already shows its code to all. Bobs belongs to someone else, so alice
        // is not asked about it.
        const QList<std::shared_ptr<hl::ScriptNode>> nodes{
            script(QStringLiteral("Payroll"), alice.id(), false, QStringLiteral("private")),
            script(QStringLiteral("Open"), alice.id(), true, QStringLiteral("fork_edit")),
            script(QStringLiteral("Keys"), alice.id(), true, QStringLiteral("view_only")),
            script(QStringLiteral("Bobs"), bob.id(), true, QStringLiteral("view_only"))};
        QWidget host;
        host.resize(1000, 800);
        host.show();
        auto *dialog = new hl::TemplateSaveDialog(alice.providers(), nodes, &host);
        dialog->show();
        child<QLineEdit>(*dialog, QStringLiteral("templateTitle"))->setText(QStringLiteral("Flow"));
        QTest::mouseClick(child<QAbstractButton>(*dialog, QStringLiteral("makePublic")), Qt::LeftButton, {},
                          QPoint(5, 5));
        // click() returns once its handlers have run, so the question must open without blocking
        // them; otherwise the test could not go on to answer it.
        child<QPushButton>(*dialog, QStringLiteral("Save Template"))->click();

        QMessageBox *ask = nullptr;
        // The box may appear some time after the click, so it is looked up afresh on each try.
        // When the wait succeeds, the pointer refers to a box that is on screen.
        QVERIFY(hl::test::waitUntil([&] {
            ask = dialog->findChild<QMessageBox *>(QStringLiteral("privateCodeQuestion"));
            return ask && ask->isVisible();
        }));
        // The names are matched as one run up to the full stop: "Open" between the two or "Bobs"
        // after them would break the match.
        QVERIFY2(ask->text().contains(QStringLiteral("\"Payroll\", \"Keys\".")), qPrintable(ask->text()));
        QVERIFY(ask->text().contains(QStringLiteral("anyone signed in can read that code")));
        // The question is still open here, so a row in the table would mean that the template was
        // stored before she answered.
        QCOMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.automation_templates")),
                 QStringLiteral("0"));
        // The looks of the box are checked in one row, and before the answer, because the answer
        // closes it.
        if (answer == QStringLiteral("Save as Private")) {
            const double contrast = hl::test::textContrast(*ask, ask->text());
            QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
            const QString problem = hl::test::checkedScreenshot(*ask, QStringLiteral("private_code_question.png"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        for (QAbstractButton *button : ask->buttons())
            if (button->text() == answer)
                button->click();

        if (stored.isEmpty()) {
            // findChild() also finds hidden widgets, so this waits until the box is gone from the
            // dialog's children, not merely closed.
            QVERIFY(hl::test::waitUntil([&] { return !dialog->findChild<QMessageBox *>(); }));
            QVERIFY(dialog->isVisible());
            // Cancelling takes back the save, not the settings: the dialog stays open with the
            // public box still ticked.
            QVERIFY(child<QAbstractButton>(*dialog, QStringLiteral("makePublic"))->isChecked());
        } else {
            QVERIFY(hl::test::waitUntil([&] { return dialog->savedTemplate().has_value(); }));
        }
        // string_agg joins the flags of all rows, so a template stored twice would read
        // "true,true" and fail. Over no rows it gives null, which is what the cancelled case
        // expects.
        QCOMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select string_agg(is_public::text, ',') "
                                                                  "from public.automation_templates")),
                 stored.isEmpty() ? QString() : stored);
        // Bob asks with his own token, so the reply holds what another signed-in user gets. It is
        // 200 in each row, also when there is nothing for him to read.
        const hl::test::HttpReply read = LocalBackend::instance().request(
            "GET", QStringLiteral("/rest/v1/automation_templates?select=template_data"), {}, bob.token());
        QCOMPARE(read.status, 200);
        QCOMPARE(read.body.contains("secret_of('Payroll')"), bobReadsTheCode);
        // The node was given this code above, so its absence has to come from the dialog or the
        // backend leaving it out. That holds for all three answers, publishing included.
        QVERIFY(!read.body.contains("secret_of('Bobs')"));
    }

    // The two dialogs name the same stored level, fork_edit, differently, so each gets a row of
    // its own.
    void accessLevelsReadAsWritten_data()
    {
        QTest::addColumn<bool>("templateDialog");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("shown");
        QTest::newRow("script: view and edit") << false << "fork_edit" << "View & Edit";
        QTest::newRow("template: fork and edit") << true << "fork_edit" << "Fork & Edit";
    }

    // An "&" in a level's name is shown, not taken for the mark of a shortcut key.
    void accessLevelsReadAsWritten()
    {
        QFETCH(bool, templateDialog);
        QFETCH(QString, level);
        QFETCH(QString, shown);
        hl::test::ScriptsUser alice(QStringLiteral("alice"));
        std::unique_ptr<QDialog> dialog;
        // The dialog is not shown: the radio button is found by name and its text read without it
        // being on screen. The empty node list is enough, since nothing is saved.
        if (templateDialog)
            dialog = std::make_unique<hl::TemplateSaveDialog>(alice.providers(), QList<std::shared_ptr<hl::ScriptNode>>{});
        else
            dialog = std::make_unique<ScriptSaveDialog>(QStringLiteral("Flow"), false, false);
        auto *radio = child<QRadioButton>(*dialog, level);
        // Qt takes a single "&" in a button's text as the mark of a shortcut and draws "&&" as
        // one. The label therefore has to hold "View && Edit", which gives no mnemonic here and
        // reads as "View & Edit" once the pair is folded below.
        QVERIFY(QKeySequence::mnemonic(radio->text()).isEmpty());
        QCOMPARE(radio->text().replace(QStringLiteral("&&"), QStringLiteral("&")), shown);
    }
};

HL_REGISTER_TEST(SaveDialogsTest);
#include "tst_save_dialogs.moc"
