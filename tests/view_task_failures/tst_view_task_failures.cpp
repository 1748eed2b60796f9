/*
 * Drives real pages into a failing request and reads the message bar the user would see. Each data
 * row names an action; failedBar sends it to a helper that prepares one entry while the backend
 * runs, opens the page, waits for the entry to appear, stops the backend and clicks. The helper
 * returns the bar's text, or an empty string as soon as a step does not get through. The test then
 * compares that text with the expected words and with the messages logged in the meantime.
 */
#include "base/state/provider_container.h"
#include "features/automation/models/script_node.h"
#include "features/automation/view_models/template_save_view_model.h"
#include "features/automation/views/script_card_delegate.h"
#include "features/automation/views/server_script_browser_panel.h"
#include "features/automation/views/template_browser_dialog.h"
#include "features/automation/views/template_card_delegate.h"
#include "features/automation/views/template_cards_model.h"
#include "features/automation/views/template_tab_view.h"
#include "features/notes/views/note_screen.h"
#include "features/notes/views/note_sidebar.h"
#include "features/notes/views/note_tree_delegate.h"
#include "features/notes/views/note_tree_model.h"
#include "features/notes/views/note_tree_view.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/automation/scripts_user.h"
#include "support/backend/local_backend.h"
#include "support/backend/stopped_backend.h"
#include "support/logged_warnings.h"
#include "support/notes/notes_page.h"
#include "support/test_registry.h"
#include "ui/row_view.h"
#include "ui/spawn_shown.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

using hl::test::LocalBackend;
using hl::test::ScriptsUser;
using hl::test::StoppedBackend;

namespace {

// Limit for the wait on a message bar, in milliseconds; the other waits here use the default of
// waitUntil.
constexpr int failureTimeoutMs = 20000;

// The view actions driven into failure, each by what a user does on its page.
enum class Action {
    DeleteNote,
    DeleteFolder,
    DeleteScript,
    LikeScript,
    DeleteOwnTemplate,
    LoadOwnTemplate,
};

// The bar on `window` once one is shown; empty when none comes.
QString awaitedBar(const QWidget &window)
{
    // The predicate stores what it read last, so after a timeout this is still empty, and the
    // caller can tell a missing bar from one with the wrong words.
    QString text;
    hl::test::waitUntil(
        [&] {
            text = hl::test::messageBarText(&window);
            return !text.isEmpty();
        },
        failureTimeoutMs);
    return text;
}

template<typename T>
T *shownDialog(const QString &objectName = {})
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<T *>(widget);
        if (dialog && dialog->isVisible() && (objectName.isEmpty() || dialog->objectName() == objectName))
            return dialog;
    }
    return nullptr;
}

// Answers the shown confirmation of a deletion with its delete button.
bool confirmDeletion()
{
    // Polls two kinds of confirmation: a visible top-level widget that owns a push button named
    // deleteButton, or a QMessageBox with a button that reads exactly "Delete". Stays null when
    // neither turns up in time, which makes the function return false.
    QPushButton *remove = nullptr;
    hl::test::waitUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible())
                continue;
            // The assignment also resets the pointer to null for a widget without such a button,
            // so the message box branch below starts from null.
            if ((remove = widget->findChild<QPushButton *>(QStringLiteral("deleteButton"))))
                return true;
            if (auto *box = qobject_cast<QMessageBox *>(widget)) {
                for (QAbstractButton *button : box->buttons()) {
                    // The cast gives null for a button that is not a QPushButton, and the search
                    // then goes on with the next widget.
                    if (button->text() == QStringLiteral("Delete"))
                        remove = qobject_cast<QPushButton *>(button);
                }
                if (remove)
                    return true;
            }
        }
        return false;
    });
    if (!remove)
        return false;
    // QAbstractButton::click emits its signals before it returns, so directly connected slots have
    // run by the time the caller starts to wait for the bar.
    remove->click();
    return true;
}

// The backend's own words in the log: what follows an entry's lead ("Error deleting note: ").
QStringList backendMessages(const QStringList &warnings)
{
    QStringList messages;
    for (const QString &line : warnings) {
        // Only the first ": " splits the line. "Error deleting note: timeout: 5 s" yields
        // "timeout: 5 s", and a line without that separator adds nothing.
        const qsizetype lead = line.indexOf(QStringLiteral(": "));
        if (lead < 0)
            continue;
        const QString message = line.mid(lead + 2).trimmed();
        // A tail under eight characters is left out, since so short a piece could stand in the
        // bar's own wording by chance and fail the test.
        if (message.size() >= 8)
            messages.append(message);
    }
    return messages;
}

// Builds a fresh node with a single script cell at each call, the content failedTemplateDeletion
// saves as its template.
QList<std::shared_ptr<hl::ScriptNode>> oneNode()
{
    auto node = std::make_shared<hl::ScriptNode>(QStringLiteral("fetch"), QStringLiteral("fetch"));
    node->customScriptCells = {QStringLiteral("print('fetch')")};
    return {node};
}

} // namespace

// Work a page starts and that fails tells the user what did not happen, in the action's own words: not
// the generic text every task used to share, and not the backend's message, which goes to the log.
class ViewTaskFailuresTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each data row too, so entries made for one action do not add to
    // the row counts the next one waits for.
    void init() { LocalBackend::instance().reset(); }

    void aFailedActionSaysWhatFailed_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("shown");
        QTest::newRow("notes: delete a note")
            << Action::DeleteNote
            << QStringLiteral(
                   "노트를 삭제하지 못했습니다. 서버에 연결할 수 없습니다. 잠시 후 다시 시도해 주세요.");
        QTest::newRow("notes: delete a folder")
            << Action::DeleteFolder
            << QStringLiteral(
                   "폴더를 삭제하지 못했습니다. 서버에 연결할 수 없습니다. 잠시 후 다시 시도해 주세요.");
        QTest::newRow("automation: delete a saved script")
            << Action::DeleteScript << QStringLiteral("Failed to delete script");
        QTest::newRow("automation: like a script")
            << Action::LikeScript << QStringLiteral("Failed to update like status");
        QTest::newRow("automation: delete an own template")
            << Action::DeleteOwnTemplate << QStringLiteral("Failed to delete template");
        QTest::newRow("automation: load an own template")
            << Action::LoadOwnTemplate
            << QStringLiteral("템플릿을 불러오지 못했습니다. 연결을 확인하고 다시 시도해 주세요.");
    }

    void aFailedActionSaysWhatFailed()
    {
        QFETCH(Action, action);
        QFETCH(QString, shown);
        // Has to exist before the action starts, because the messages compared with the bar
        // further down are the ones logged while the action fails.
        hl::test::LoggedWarnings warnings;
        const QString bar = failedBar(action);
        QVERIFY2(!bar.isEmpty(), "no bar told of the failure");
        // This check and the one on backend messages would also fail in the final comparison;
        // coming first, they name the kind of mistake.
        QVERIFY2(bar != hl::genericFailureText, "the bar says only that something failed");
        for (const QString &message : backendMessages(warnings.lines()))
            QVERIFY2(!bar.contains(message),
                     qPrintable(QStringLiteral("the bar shows the backend's message: ") + bar));
        QCOMPARE(bar, shown);
    }

private:
    QString failedBar(Action action)
    {
        // Related actions share a helper and a bool picks the variant: DeleteFolder passes true to
        // failedNotesDeletion, DeleteNote passes false. The return after the switch serves values
        // outside the enum.
        switch (action) {
        case Action::DeleteNote:
        case Action::DeleteFolder:
            return failedNotesDeletion(action == Action::DeleteFolder);
        case Action::DeleteScript:
        case Action::LikeScript:
            return failedScriptCard(action == Action::DeleteScript);
        case Action::DeleteOwnTemplate:
            return failedTemplateDeletion();
        case Action::LoadOwnTemplate:
            return failedTemplateDeletion(true);
        }
        return {};
    }

    // The sidebar's menu on the only row, then its delete entry, confirmed, with the backend gone.
    QString failedNotesDeletion(bool folder)
    {
        hl::test::AppSession session;
        const QString userId =
            hl::test::createAccount(QStringLiteral("alice@example.com"), QStringLiteral("alice"));
        session.signIn(QStringLiteral("alice@example.com"));
        auto &backend = LocalBackend::instance();
        // The entry is inserted by SQL before the page is built, so it does not depend on the
        // page's own way of creating notes or folders.
        if (folder)
            backend.sql(QStringLiteral(
                            "insert into public.folders (creator_id, folder_name) values ($1::uuid, '모음')"),
                        {userId});
        else
            backend.sql(
                QStringLiteral("insert into public.notes (creator_id, title, content) values ($1::uuid, "
                               "'장보기', jsonb_build_array(jsonb_build_object('insert', E'장보기\\n')))"),
                {userId});
        hl::NoteScreen *screen = hl::test::newNotesPage();
        const std::unique_ptr<hl::test::PageHost> host = hl::test::showNotesPage(screen);
        hl::NoteTreeModel &model = *screen->sidebar()->treeModel();
        hl::test::waitUntil([&] { return model.rowCount() == 1; });
        // The wait may also end by timeout, so the count is tested again before index(0, 0) is
        // used for the click.
        if (model.rowCount() != 1)
            return {};
        hl::NoteTreeView &tree = *screen->sidebar()->tree();
        // The icon's place comes from the delegate's own geometry, in viewport coordinates, so the
        // click follows a change of the row's layout.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                          hl::NoteTreeDelegate::menuIconRect(tree.visualRect(model.index(0, 0))).center());
        QMenu *menu = nullptr;
        hl::test::waitUntil([&] { return (menu = screen->sidebar()->openMenu()) && menu->isVisible(); });
        if (!menu)
            return {};
        // Triggers the entry through its action, found by its exact label. If no label matches,
        // nothing is asked, and confirmDeletion later returns false.
        for (QAction *entry : menu->actions()) {
            if (entry->text() == QStringLiteral("삭제하기"))
                entry->trigger();
        }
        menu->close();
        // Stopped only now, because the page needed the backend to load its row and the deletion
        // is still to be confirmed. As the last local it is also destroyed first, after the bar
        // has been read and before the page and the session go.
        const StoppedBackend stopped;
        if (!confirmDeletion())
            return {};
        return awaitedBar(*host);
    }

    // Alice's own saved script in the scripts panel: its delete button, confirmed, or its like.
    QString failedScriptCard(bool remove)
    {
        ScriptsUser alice(QStringLiteral("alice"));
        alice.saveScript(QStringLiteral("Totals"), {QStringLiteral("print(1)")}, true);
        hl::ServerScriptBrowserPanel panel(alice.providers(), [](std::shared_ptr<hl::ScriptNode>) {});
        panel.resize(760, 900);
        panel.show();
        auto &grid = *panel.findChild<hl::RowView *>(QStringLiteral("scriptGrid"));
        hl::test::waitUntil([&] { return grid.model()->rowCount() == 1; });
        if (grid.model()->rowCount() != 1)
            return {};
        const QModelIndex card = grid.model()->index(0, 0);
        const auto *delegate = static_cast<hl::ScriptCardDelegate *>(grid.itemDelegate());
        // The corner comes from the view and the size from the delegate, because partRect is given
        // a card of cardSize here rather than the rectangle of the grid's cell.
        const QRect box(grid.visualRect(card).topLeft(), delegate->cardSize());
        const StoppedBackend stopped;
        const auto part = remove ? hl::ScriptCardDelegate::DeleteButton : hl::ScriptCardDelegate::LikeCounter;
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          hl::ScriptCardDelegate::partRect(part, box).center());
        // A like asks for no confirmation, so the wait for a dialog is skipped for it.
        if (remove && !confirmDeletion())
            return {};
        return awaitedBar(panel);
    }

    // A template of alice's in the browser's "Mine" tab: its delete button, confirmed.
    QString failedTemplateDeletion(bool load = false)
    {
        // With load set, the same preparation leads to a click on the load button, which is not
        // followed by a confirmation.
        ScriptsUser alice(QStringLiteral("alice"));
        hl::TemplateSaveViewModel save(alice.providers());
        const hl::TemplateSaveOutcome saved =
            hl::test::waitFor(save.saveTemplate(QStringLiteral("Weekly"), QStringLiteral("Fetches"), false,
                                                QStringLiteral("fork_edit"), oneNode()));
        // The template is saved while the backend still runs; without it the tab would have no
        // card to click.
        if (!saved.saved)
            return {};
        QWidget window;
        window.resize(1200, 900);
        window.show();
        // Declared after its parent window, so it is destroyed first and takes itself off the
        // parent's child list. In the other order the window would delete an object that lives on
        // the stack.
        hl::TemplateBrowserDialog browser(alice.providers(), &window);
        browser.show();
        hl::TemplateTabView *mine = browser.tabView(hl::TemplateTab::Mine);
        hl::test::waitUntil([&] { return mine->cards()->rowCount() == 1; });
        if (mine->cards()->rowCount() != 1)
            return {};
        const QRect card = mine->grid()->visualRect(mine->cards()->index(0));
        const StoppedBackend stopped;
        QTest::mouseClick(mine->grid()->viewport(), Qt::LeftButton, {},
                          hl::TemplateCardDelegate::partRect(load ? hl::TemplateCardDelegate::LoadButton
                                                                  : hl::TemplateCardDelegate::DeleteButton,
                                                             card)
                              .center());
        if (!load && !confirmDeletion())
            return {};
        // The bar is looked for on the dialog itself, not on the window behind it.
        return awaitedBar(browser);
    }
};

HL_REGISTER_TEST(ViewTaskFailuresTest);
#include "tst_view_task_failures.moc"
