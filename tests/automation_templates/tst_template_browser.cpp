/*
 * Drives the template dialogs through real widgets: it stores templates as one user, opens the
 * browser, preview or save dialog, clicks, and compares what is shown with what the backend then
 * holds. Cards are painted by a delegate and are not widgets, so the tests read them through the
 * model's roles and click them by computed rectangles. Loading, liking and deleting finish later,
 * which is why most checks on them poll with waitUntil before any direct comparison. A few
 * table-driven tests check sizes, column counts and description text without opening a dialog.
 */
#include "features/automation/models/automation_template_model.h"
#include "features/automation/models/script_node.h"
#include "features/automation/repo/automation_template_repo.h"
#include "features/automation/view_models/template_save_view_model.h"
#include "features/automation/views/template_browser_dialog.h"
#include "features/automation/views/template_card_delegate.h"
#include "features/automation/views/template_cards_model.h"
#include "features/automation/views/template_preview_dialog.h"
#include "features/automation/views/template_save_dialog.h"
#include "features/automation/views/template_tab_view.h"
#include "support/async_wait.h"
#include "support/automation/scripts_user.h"
#include "support/backend/local_backend.h"
#include "support/screenshot.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "support/web_fakes/fake_web_site.h"
#include "support/web_fakes/solid_picture.h"
#include "ui/message_bar.h"
#include "ui/row_view.h"

#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

using hl::TemplateBrowserDialog;
using hl::TemplateCardDelegate;
using hl::TemplateTab;
using hl::TemplateTabView;
using hl::test::LocalBackend;
using hl::test::ScriptsUser;

namespace {

// Builds three nodes linked as fetch -> clean -> report. Each id doubles as the node's name and
// appears in its one cell, for example print('clean').
QList<std::shared_ptr<hl::ScriptNode>> chainNodes()
{
    QList<std::shared_ptr<hl::ScriptNode>> nodes;
    for (const QString &id : {QStringLiteral("fetch"), QStringLiteral("clean"), QStringLiteral("report")}) {
        auto node = std::make_shared<hl::ScriptNode>(id, id);
        node->customScriptCells = {QStringLiteral("print('%1')").arg(id)};
        nodes.append(node);
    }
    // Links are stored on the node they start from and name the target's id; "report" ends the
    // chain and keeps its list empty.
    nodes[0]->connections = {QStringLiteral("clean")};
    nodes[1]->connections = {QStringLiteral("report")};
    return nodes;
}

// Stores the chain through the same view model type that saves templates in the program, and
// returns the new template's id. By default the template is public and its description carries
// Markdown.
QString saveChain(ScriptsUser &user, const QString &name, bool isPublic = true,
                  const QString &description = QStringLiteral("Fetches, cleans and **reports**."))
{
    hl::TemplateSaveViewModel viewModel(user.providers());
    const hl::TemplateSaveOutcome outcome = hl::test::waitFor(
        viewModel.saveTemplate(name, description, isPublic, QStringLiteral("fork_edit"), chainNodes()));
    // QVERIFY can't be used in a function that returns a value, because it expands to a bare
    // return. qFatal ends the whole run instead, so no test goes on without its template.
    if (!outcome.saved)
        qFatal("saving failed: %s", qPrintable(outcome.message));
    return outcome.saved->id;
}

int cardsIn(TemplateTabView *tab)
{
    return tab->cards()->rowCount();
}

// Clicks the part of the card named `name` in the tab's grid.
void clickCard(TemplateTabView *tab, const QString &name, TemplateCardDelegate::Part part)
{
    hl::TemplateCardsModel *cards = tab->cards();
    for (int row = 0; row < cards->rowCount(); ++row) {
        const QModelIndex index = cards->index(row);
        if (index.data().toString() != name)
            continue;
        // visualRect gives the card's place in viewport coordinates, and partRect works within
        // that rectangle. The click therefore has to go to the viewport and not to the grid
        // itself.
        const QRect card = tab->grid()->visualRect(index);
        QTest::mouseClick(tab->grid()->viewport(), Qt::LeftButton, {},
                          TemplateCardDelegate::partRect(part, card).center());
        return;
    }
    // QFAIL marks the test as failed but returns from this helper only; the calling test runs on
    // to its next check.
    QFAIL(qPrintable(QStringLiteral("no card ") + name));
}

// Gives an empty string while the window has no message bar, so a waiting check can call this
// before the first message appears.
QString barTextOn(QWidget &window)
{
    auto *bar = window.findChild<hl::MessageBar *>(QStringLiteral("messageBar"));
    return bar ? bar->text() : QString();
}

qint64 countOf(const QString &query)
{
    return LocalBackend::instance().sqlValue(query).toLongLong();
}

} // namespace

// The template browser, its preview and the save dialog as the user sees them.
class TemplateBrowserTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each data row too. The tests count cards and rows exactly, so templates left by
    // an earlier test would break them.
    void init() { LocalBackend::instance().reset(); }

    void sizesFollowTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("dialog");
        // The expected sizes fit 85 percent of the window, held between 800x600 and 1200x1000. For
        // 1000x900 that is 850x765; 700x500 would give 595x425 and is raised to the minimum, even
        // though the dialog then exceeds the window; 2000x1400 would give 1700x1190 and is cut to
        // the maximum.
        QTest::newRow("small") << QSize(700, 500) << QSize(800, 600);
        QTest::newRow("medium") << QSize(1000, 900) << QSize(850, 765);
        QTest::newRow("large") << QSize(2000, 1400) << QSize(1200, 1000);
    }

    void sizesFollowTheWindow()
    {
        QFETCH(QSize, window);
        QFETCH(QSize, dialog);
        QCOMPARE(TemplateBrowserDialog::sizeFor(window), dialog);
    }

    void columnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The step from one column to two lies above 600 and no higher than 616. Four is the most:
        // 1300 already reaches it, and 3000 adds no more.
        QTest::newRow("600") << 600 << 1;
        QTest::newRow("616") << 616 << 2;
        QTest::newRow("1300") << 1300 << 4;
        QTest::newRow("3000") << 3000 << 4;
    }

    void columnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(TemplateTabView::columnsFor(width), columns);
    }

    void bobLikesAndLoadsAlicesTemplate()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        saveChain(alice, QStringLiteral("Morning chain"));
        saveChain(alice, QStringLiteral("Evening chain"));
        saveChain(alice, QStringLiteral("Alice only"), false);
        ScriptsUser bob(QStringLiteral("bob"));
        saveChain(bob, QStringLiteral("Bob's own chain"), true, QString());

        QWidget window;
        window.resize(1200, 900);
        window.show();
        // The dialog is a child of the window, so the window's destructor frees it if a failed
        // check leaves the test early. On the normal path the delete at the end comes first and
        // takes it out of the window's children.
        auto *browser = new TemplateBrowserDialog(bob.providers(), &window);
        browser->show();
        TemplateTabView *publicTab = browser->tabView(TemplateTab::Public);
        // Three of the four templates are public: two of Alice's and Bob's own. "Alice only" must
        // stay out of Bob's public tab, while his own template shows in both tabs.
        QVERIFY(hl::test::waitUntil([&] { return cardsIn(publicTab) == 3; }));
        QVERIFY(hl::test::waitUntil([&] { return cardsIn(browser->tabView(TemplateTab::Mine)) == 1; }));
        // The owners' names arrive after the cards.
        QVERIFY(hl::test::waitUntil([&] {
            for (int row = 0; row < cardsIn(publicTab); ++row) {
                const QModelIndex index = publicTab->cards()->index(row);
                // Bob's own card is skipped, since the wait is for the names of other owners. The
                // card count was checked above, so the loop can't succeed merely because the tab
                // is still empty.
                if (!index.data(hl::TemplateCardsModel::OwnRole).toBool() &&
                    index.data(hl::TemplateCardsModel::OwnerStateRole).toInt() != 1)
                    return false;
            }
            return true;
        }));
        // Taken after the wait for the names, so the picture doesn't depend on how fast they
        // arrive. An empty string means that the screenshot passed its check.
        const QString problem = hl::test::checkedScreenshot(*browser, QStringLiteral("template_browser.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        clickCard(publicTab, QStringLiteral("Morning chain"), TemplateCardDelegate::LikeCounter);
        QVERIFY(
            hl::test::waitUntil([&] { return barTextOn(*browser) == QStringLiteral("Added to favorites"); }));
        // The message alone would not prove the like was stored, so the counter is read from the
        // table: one click by Bob makes it 1.
        QCOMPARE(countOf(QStringLiteral("select likes_count from public.automation_templates "
                                        "where name = 'Morning chain'")),
                 1);

        clickCard(publicTab, QStringLiteral("Morning chain"), TemplateCardDelegate::LoadButton);
        // Loading ends by accepting the dialog. The object has to outlive that, because its result
        // is read after it has closed.
        QVERIFY(hl::test::waitUntil([&] { return browser->loadResult().has_value(); }));
        QCOMPARE(browser->result(), int(QDialog::Accepted));
        QCOMPARE(browser->loadResult()->templateModel.name, QStringLiteral("Morning chain"));
        QCOMPARE(browser->loadResult()->nodes.size(), 3);
        // The success message goes to the parent window's bar, unlike the one for the like, which
        // shows inside the browser while that is still open.
        QCOMPARE(barTextOn(window), QStringLiteral("Template \"Morning chain\" loaded successfully"));
        QCOMPARE(countOf(QStringLiteral("select usage_count from public.automation_templates "
                                        "where name = 'Morning chain'")),
                 1);
        delete browser;
    }

    // A template of another user shows its creator's picture, not their initial, once it has arrived.
    void showsTheCreatorsPictureOnTheirCards()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        saveChain(alice, QStringLiteral("Morning chain"));
        // A flat, distinctive colour lets the test find the avatar by counting pixels. A circle 28
        // pixels across covers about 615 of them (pi times 14 squared), so asking for more than
        // 350 leaves room for blended edges and still needs over half of the picture.
        const QColor alicesColour(0x00, 0xC8, 0x53);
        hl::test::FakeWebSite site;
        // The picture has to be served and Alice's row has to point at it before the browser
        // opens, since the cards take their owners' data from there.
        site.setPage(QStringLiteral("/alice.png"), hl::test::solidPicturePng(alicesColour), "image/png");
        LocalBackend::instance().sql(
            QStringLiteral("update public.users set has_avatar = true, avatar_url = $1 where id = $2"),
            {site.url(QStringLiteral("/alice.png")).toString(), alice.id()});

        ScriptsUser bob(QStringLiteral("bob"));
        QWidget window;
        window.resize(1200, 900);
        window.show();
        auto *browser = new TemplateBrowserDialog(bob.providers(), &window);
        browser->show();
        TemplateTabView *publicTab = browser->tabView(TemplateTab::Public);
        // Waits first for the image to reach the model and only then, below, for its colour on
        // screen. This tells a picture that didn't arrive from one that arrived but wasn't
        // painted.
        QVERIFY(hl::test::waitUntil([&] {
            return cardsIn(publicTab) == 1 && !publicTab->cards()
                                                   ->index(0)
                                                   .data(hl::TemplateCardsModel::OwnerPictureRole)
                                                   .value<QImage>()
                                                   .isNull();
        }));
        // The avatar is a circle 28 pixels across.
        QVERIFY(hl::test::waitUntil(
            [&] { return hl::test::pixelsPaintedIn(*publicTab->grid()->viewport(), alicesColour) > 350; }));
    }

    void deletesOnlyOwnTemplatesAfterConfirmation()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        saveChain(alice, QStringLiteral("Shared by alice"));
        ScriptsUser bob(QStringLiteral("bob"));
        saveChain(bob, QStringLiteral("Bob's draft"));
        QWidget window;
        window.resize(1200, 900);
        window.show();
        // Declared after the window, so it is destroyed before its parent; the other order would
        // have the window delete an object that lives on the stack.
        TemplateBrowserDialog browser(bob.providers(), &window);
        browser.show();
        TemplateTabView *publicTab = browser.tabView(TemplateTab::Public);
        QVERIFY(hl::test::waitUntil([&] { return cardsIn(publicTab) == 2; }));

        // Another user's card has no delete button: a click there is a tap on the card.
        clickCard(publicTab, QStringLiteral("Shared by alice"), TemplateCardDelegate::DeleteButton);
        QVERIFY(
            hl::test::waitUntil([&] { return browser.findChild<hl::TemplatePreviewDialog *>() != nullptr; }));
        auto *preview = browser.findChild<hl::TemplatePreviewDialog *>();
        // findChild looks for the object name, not the text; the dialog's buttons carry their
        // label as object name.
        QVERIFY(preview->findChild<QPushButton *>(QStringLiteral("Load Template")));
        // Closes the preview so that it doesn't stand in the way of the next click on the grid.
        preview->reject();

        clickCard(publicTab, QStringLiteral("Bob's draft"), TemplateCardDelegate::DeleteButton);
        QMessageBox *confirm = nullptr;
        // The lambda captures confirm by reference, so the box found by the last poll is still at
        // hand for the checks below.
        QVERIFY(hl::test::waitUntil([&] {
            confirm = browser.findChild<QMessageBox *>(QStringLiteral("confirmTemplateDelete"));
            return confirm != nullptr;
        }));
        QCOMPARE(confirm->text(),
                 QStringLiteral(
                     "Are you sure you want to delete \"Bob's draft\"?\nThis action cannot be undone."));
        // The button is picked by its text among all the buttons of the box. If none matched,
        // nothing would be clicked and the wait for the success message would fail.
        for (QAbstractButton *button : confirm->buttons()) {
            if (button->text() == QStringLiteral("Delete"))
                button->click();
        }
        QVERIFY(hl::test::waitUntil([&] {
            return barTextOn(browser) == QStringLiteral("Template \"Bob's draft\" deleted successfully");
        }));
        // Checks the table before the view: Alice's template must be the one left, and the public
        // tab then has to drop from two cards to one by itself.
        QCOMPARE(countOf(QStringLiteral("select count(*) from public.automation_templates")), 1);
        QVERIFY(hl::test::waitUntil([&] { return cardsIn(publicTab) == 1; }));
    }

    // A card shows what a reader of the description sees, not its Markdown marks.
    void cardShowsTheDescriptionAsText_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("shown");
        // Besides losing its marks, the text changes in layout: a link keeps its words and loses
        // its address, the blank line after a heading shrinks to one line break, and each list
        // item gets a line of its own without the bullet.
        QTest::newRow("bold") << QStringLiteral("Fetches, cleans and **reports**.")
                              << QStringLiteral("Fetches, cleans and reports.");
        QTest::newRow("link") << QStringLiteral("See [the guide](https://example.com/guide) first")
                              << QStringLiteral("See the guide first");
        QTest::newRow("heading") << QStringLiteral("# Weekly totals\n\nSends them by _mail_.")
                                 << QStringLiteral("Weekly totals\nSends them by mail.");
        QTest::newRow("list") << QStringLiteral("Steps:\n\n- fetch\n- clean\n- `report`")
                              << QStringLiteral("Steps:\nfetch\nclean\nreport");
    }

    void cardShowsTheDescriptionAsText()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, shown);
        hl::AutomationTemplateModel model;
        model.id = QStringLiteral("t1");
        model.name = QStringLiteral("Chain");
        model.description = markdown;
        hl::TemplateCardsModel cards(hl::test::providers());
        // The row is handed straight to the model, so this checks the conversion without a stored
        // template or a dialog.
        cards.setRows({hl::TemplateCardRow::of(model, QStringLiteral("someone"))});
        QCOMPARE(cards.index(0).data(hl::TemplateCardsModel::DescriptionRole).toString(), shown);
    }

    void previewTellsWhoMayLoad_data()
    {
        QTest::addColumn<bool>("bobsOwn");
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("support");
        // Bob is the viewer in every row. Loading is refused only for another user's private
        // template, and the support part depends on both flags: a button on another user's public
        // template, a notice on his own public one, and nothing on private ones.
        QTest::newRow("other's private") << false << false << "⚠ Template is private"
                                         << "Cannot Load"
                                         << "";
        QTest::newRow("other's public") << false << true << "✔ You can load this template"
                                        << "Load Template"
                                        << "buy me a coffee";
        QTest::newRow("own private") << true << false << "✔ You can load this template"
                                     << "Load Template"
                                     << "";
        QTest::newRow("own public") << true << true << "✔ You can load this template"
                                    << "Load Template"
                                    << "후원기능이 설정되지 않았습니다";
    }

    void previewTellsWhoMayLoad()
    {
        QFETCH(bool, bobsOwn);
        QFETCH(bool, isPublic);
        QFETCH(QString, status);
        QFETCH(QString, button);
        QFETCH(QString, support);
        ScriptsUser alice(QStringLiteral("alice"));
        ScriptsUser bob(QStringLiteral("bob"));
        ScriptsUser &owner = bobsOwn ? bob : alice;
        const QString id = saveChain(owner, QStringLiteral("Preview me"), isPublic);
        // Read with the owner's providers, so that the row with Alice's private template also has
        // a model to show. Bob's view of it is tested by the dialog below.
        hl::AutomationTemplateModel model =
            *hl::test::waitFor(owner.providers().read(hl::automationTemplateRepoProvider)->getTemplate(id));
        QWidget window;
        window.resize(1000, 600);
        window.show();
        // Declared before the dialog, because the callback keeps a reference to it.
        bool loaded = false;
        hl::TemplatePreviewDialog preview(
            bob.providers(), model, bob.id(), [&loaded] { loaded = true; }, &window);
        preview.show();
        QCOMPARE(preview.size(), QSize(700, 500));
        QCOMPARE(preview.findChild<QLabel *>(QStringLiteral("loadStatus"))->text(), status);
        // Since the object name equals the label, finding the button under the expected name also
        // tells which of the two labels the dialog chose.
        auto *action = preview.findChild<QPushButton *>(button);
        QVERIFY(action);
        if (support == QStringLiteral("buy me a coffee")) {
            // The button may be created or shown some time after the dialog opens, so this row
            // polls, while the notice in the branch below is expected at once.
            QVERIFY(hl::test::waitUntil([&] {
                auto *donate = preview.findChild<QPushButton *>(support);
                return donate && donate->isVisible();
            }));
        } else if (!support.isEmpty()) {
            QCOMPARE(preview.findChild<QLabel *>(QStringLiteral("supportNotice"))->text(), support);
        } else {
            // findChild also finds hidden widgets, so these checks demand that the support widgets
            // don't exist at all, not merely that they are invisible.
            QVERIFY(!preview.findChild<QWidget *>(QStringLiteral("supportArea")));
            QVERIFY(!preview.findChild<QWidget *>(QStringLiteral("supportNotice")));
        }
        // One row is enough for the picture; the others would write to the same file name.
        if (bobsOwn && isPublic) {
            const QString problem =
                hl::test::checkedScreenshot(preview, QStringLiteral("template_preview.png"),
                                            QStringLiteral("후원기능이 설정되지 않았습니다"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        // click() does nothing on a disabled button, so the callback must have run exactly when
        // the button is enabled. The same comparison thus serves the rows that may load and the
        // one that may not.
        action->click();
        QCOMPARE(loaded, action->isEnabled());
    }

    void saveDialogPicture()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        QWidget window;
        window.resize(1100, 800);
        window.show();
        hl::TemplateSaveDialog dialog(alice.providers(), chainNodes(), &window);
        dialog.show();
        // Without a point, mouseClick aims at the middle of the widget, which for a wide button
        // with a short label can miss the part that reacts. A point near the top left corner
        // avoids that.
        QTest::mouseClick(dialog.findChild<QAbstractButton *>(QStringLiteral("makePublic")), Qt::LeftButton,
                          {}, QPoint(5, 5));
        // The name is still empty here, so the click brings up the request for a template name,
        // which the picture is meant to include.
        dialog.findChild<QPushButton *>(QStringLiteral("Save Template"))->click();
        const QString problem = hl::test::checkedScreenshot(
            dialog, QStringLiteral("template_save_dialog.png"), QStringLiteral("템플릿 이름을 입력해주세요"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

HL_REGISTER_TEST(TemplateBrowserTest);
#include "tst_template_browser.moc"
