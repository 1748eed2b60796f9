/*
 * Drives the saved-scripts panel with simulated clicks and typing, and checks the result in the
 * grid's model, in the dialogs and in the backend's tables. A typical test saves scripts as one or
 * two users, opens the panel as alice through OpenPanel, waits for the list to load, then acts and
 * compares. The backend is shared by the tests and reset before each, so scripts must be saved
 * after the reset, and before the panel opens if its first load is to show them. Answers that come
 * from the backend are polled for; effects expected at once are compared without a wait.
 */
#include "features/automation/models/custom_script_model.h"
#include "features/automation/models/script_node.h"
#include "features/automation/repo/custom_script_repository.h"
#include "features/automation/view_models/script_browser_view_model.h"
#include "features/automation/views/script_card_delegate.h"
#include "features/automation/views/script_cards_model.h"
#include "features/automation/views/script_preview_dialog.h"
#include "features/automation/views/server_script_browser_panel.h"
#include "support/async_wait.h"
#include "support/automation/scripts_user.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/screenshot.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "support/text_contrast.h"
#include "support/web_fakes/fake_web_site.h"
#include "support/web_fakes/solid_picture.h"
#include "ui/row_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using hl::ScriptCardDelegate;
using hl::ScriptCardsModel;
using hl::ServerScriptBrowserPanel;
using hl::UnifiedScriptPreviewDialog;
using hl::test::LocalBackend;
using hl::test::ScriptsUser;

namespace {

// The panel as the scenario screen shows it, with the nodes it hands over.
struct OpenPanel
{
    // The callback holds this, so an OpenPanel must stay where it was built: a copy or a move
    // would leave the panel appending to the old object's list.
    explicit OpenPanel(ScriptsUser &user)
        : panel(user.providers(), [this](std::shared_ptr<hl::ScriptNode> node) { added.append(node); })
    {
        panel.resize(760, 900);
        // Without show() the dialogs opened over the panel would not count as visible, and
        // openDialog would wait in vain.
        panel.show();
    }

    // The grid is dereferenced unchecked, so it must exist under this name even while the stack
    // shows another page.
    hl::RowView &grid() { return *panel.findChild<hl::RowView *>(QStringLiteral("scriptGrid")); }
    // Reads the model the grid displays, so a search in force has already narrowed the names, and
    // they come in the order of the cards.
    QStringList shownNames()
    {
        QStringList names;
        const QAbstractItemModel &model = *grid().model();
        for (int row = 0; row < model.rowCount(); ++row)
            names.append(model.index(row, 0).data().toString());
        return names;
    }
    // The stack shows one page at a time, and the grid itself is one of them, so comparing
    // pointers is enough.
    bool showsGrid() { return panel.findChild<QStackedWidget *>()->currentWidget() == &grid(); }
    bool showsEmpty()
    {
        return panel.findChild<QStackedWidget *>()->currentWidget()->objectName() ==
               QStringLiteral("noScripts");
    }
    // Gives the first card of that name, or an invalid index if there is none. Data read from an
    // invalid index is an empty value, so a wait may poll a card that has not loaded yet.
    QModelIndex cardNamed(const QString &name)
    {
        const QAbstractItemModel &model = *grid().model();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.index(row, 0).data().toString() == name)
                return model.index(row, 0);
        }
        return {};
    }
    // Clicks the part of the named card, as the pointer would.
    void click(const QString &name, int part)
    {
        const QModelIndex card = cardNamed(name);
        // A failed check returns from this helper alone: the test is marked as failed, but the
        // caller goes on to its next line.
        QVERIFY(card.isValid());
        const auto *delegate = static_cast<ScriptCardDelegate *>(grid().itemDelegate());
        // partRect places the buttons within a card's box, so the box is the cell's top left
        // corner with the delegate's own card size. The whole card is no button, and there the
        // click goes to the middle.
        const QRect box(grid().visualRect(card).topLeft(), delegate->cardSize());
        const QPoint point = part == ScriptCardDelegate::wholeRow
                                 ? box.topLeft() + QPoint(box.width() / 2, box.height() / 2)
                                 : ScriptCardDelegate::partRect(ScriptCardDelegate::Part(part), box).center();
        // The box is in viewport coordinates, so the click has to go to the viewport and not to
        // the grid around it.
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, point);
    }

    // Members are built in this order, so the list exists only after the panel's constructor has
    // returned; the panel may hand over nodes from then on.
    ServerScriptBrowserPanel panel;
    QList<std::shared_ptr<hl::ScriptNode>> added;
};

// Waits for a dialog that opens some time after the click. The lookup goes through all descendants
// of the parent by type and object name, and a null result means no such dialog was there at the
// last poll, so callers check it before use.
template<typename Dialog>
Dialog *openDialog(QWidget &parent, const QString &objectName)
{
    Dialog *found = nullptr;
    // The child is looked up anew on each poll, since it may not exist at first, and being found
    // is not enough until it is on screen.
    hl::test::waitUntil([&] {
        found = parent.findChild<Dialog *>(objectName);
        return found && found->isVisible();
    });
    return found;
}

// Counts the uses of all users and scripts, so the expected 0 and 1 hold only because each test
// starts from a reset backend.
int usageRows()
{
    return LocalBackend::instance()
        .sqlValue(QStringLiteral("select count(*) from public.custom_script_usage"))
        .toInt();
}

} // namespace

// The saved-scripts panel over the local backend, driven as a user would.
class ScriptBrowserTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this before each test function and again before each row of a data-driven one,
    // so no scripts, likes or uses carry over.
    void init() { LocalBackend::instance().reset(); }

    void listsScriptsAndSearchesByName()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        ScriptsUser bob(QStringLiteral("bob"));
        alice.saveScript(QStringLiteral("Daily Report"), {QStringLiteral("a")});
        bob.saveScript(QStringLiteral("Weather fetch"), {QStringLiteral("b")}, true);
        bob.saveScript(QStringLiteral("Bob private"), {QStringLiteral("c")});
        OpenPanel open(alice);
        // Three scripts are saved and two expected: Alice's own, though she did not share it, and
        // the one Bob saved as public. His other script must not reach her list.
        QVERIFY(hl::test::waitUntil([&] { return open.showsGrid() && open.shownNames().size() == 2; }));
        // Sorted because the order of the cards is not what this test is about.
        QStringList names = open.shownNames();
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("Daily Report"), QStringLiteral("Weather fetch")}));
        const QModelIndex own = open.cardNamed(QStringLiteral("Daily Report"));
        QVERIFY(own.data(ScriptCardsModel::OwnRole).toBool());
        QCOMPARE(own.data(ScriptCardsModel::CellCountRole).toInt(), 1);

        auto *search = open.panel.findChild<QLineEdit *>(QStringLiteral("scriptSearch"));
        // Capitals on purpose: "REPORT" has to find "Daily Report", so the search ignores case.
        // The list is compared straight after the keys, so filtering must not wait for the
        // backend.
        QTest::keyClicks(search, QStringLiteral("REPORT"));
        QCOMPARE(open.shownNames(), QStringList{QStringLiteral("Daily Report")});
        // A search without a hit shows the same page as having no scripts at all, and clearing it
        // must bring back both cards and the grid.
        search->setText(QStringLiteral("nothing like it"));
        QVERIFY(open.showsEmpty());
        search->clear();
        QCOMPARE(open.shownNames().size(), 2);
        QVERIFY(open.showsGrid());
    }

    // The cards of the three kinds a user meets: their own, another's open one, another's hidden one.
    void picturesTheCards()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        ScriptsUser bob(QStringLiteral("bob"));
        alice.saveScript(QStringLiteral("Daily Report"), {QStringLiteral("a"), QStringLiteral("b")}, true);
        bob.saveScript(QStringLiteral("Weather fetch"), {QStringLiteral("b")}, true);
        bob.saveScript(QStringLiteral("Secret sauce"), {QStringLiteral("c")}, true,
                       QStringLiteral("view_only"));
        OpenPanel open(alice);
        // Alice sees all three: her own and Bob's two public ones, as view_only hides the code and
        // not the card.
        QVERIFY(hl::test::waitUntil([&] { return open.showsGrid() && open.shownNames().size() == 3; }));
        // Bob's name is in the picture, not the ring that stands in for it while his profile loads.
        QVERIFY(hl::test::waitUntil([&] {
            return open.cardNamed(QStringLiteral("Weather fetch")).data(ScriptCardsModel::OwnerStateRole) ==
                       1 &&
                   open.cardNamed(QStringLiteral("Secret sauce")).data(ScriptCardsModel::OwnerStateRole) == 1;
        }));
        // The helper returns an empty text when it has nothing to object to; otherwise the text
        // becomes the failure message.
        const QString problem = hl::test::checkedScreenshot(open.panel, QStringLiteral("script_cards.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Another user's card shows their picture, not their initial, once it has arrived.
    void showsTheOwnersPictureOnTheirCards()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        ScriptsUser bob(QStringLiteral("bob"));
        bob.saveScript(QStringLiteral("Weather fetch"), {QStringLiteral("b")}, true);
        // A colour nothing else on the panel is painted in.
        const QColor bobsColour(0xFF, 0x6D, 0x00);
        // Declared before the panel and so destroyed after it: the site can serve the picture for
        // as long as the panel may ask.
        hl::test::FakeWebSite site;
        site.setPage(QStringLiteral("/bob.png"), hl::test::solidPicturePng(bobsColour), "image/png");
        // Bob's profile is changed before the panel opens, so the panel's first look at it already
        // finds the picture's address.
        LocalBackend::instance().sql(
            QStringLiteral("update public.users set has_avatar = true, avatar_url = $1 where id = $2"),
            {site.url(QStringLiteral("/bob.png")).toString(), bob.id()});

        OpenPanel open(alice);
        // Two waits tell a picture that never arrived from one that was not painted. A circle 32
        // across covers about 3.14 x 16 x 16 = 804 pixels, so asking for more than 500 of the
        // exact colour leaves room for blended edge pixels.
        QVERIFY(hl::test::waitUntil([&] {
            return !open.cardNamed(QStringLiteral("Weather fetch"))
                        .data(ScriptCardsModel::OwnerPictureRole)
                        .value<QImage>()
                        .isNull();
        }));
        // The avatar is a circle 32 pixels across.
        QVERIFY(hl::test::waitUntil(
            [&] { return hl::test::pixelsPaintedIn(*open.grid().viewport(), bobsColour) > 500; }));
    }

    void showsNoScriptsWhenThereAreNone()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        OpenPanel open(alice);
        QVERIFY(hl::test::waitUntil([&] { return open.showsEmpty(); }));
    }

    // Another user's public view-only script: its code stays hidden in the preview, and adding it asks
    // first, naming its author; declining adds nothing and records no use.
    void previewsAndAddsAScriptWhoseCodeIsHidden()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        ScriptsUser bob(QStringLiteral("bob"));
        bob.saveScript(QStringLiteral("Secret sauce"), {QStringLiteral("import os")}, true,
                       QStringLiteral("view_only"));
        OpenPanel open(alice);
        QVERIFY(hl::test::waitUntil([&] { return open.shownNames().size() == 1; }));
        const QModelIndex card = open.cardNamed(QStringLiteral("Secret sauce"));
        // The card carries the same verdict as the access rule: a public view_only script may not
        // be read by another user, though it may be added.
        QCOMPARE(card.data(ScriptCardsModel::SharingRole).toInt(),
                 int(hl::ScriptCardRow::Sharing::HiddenCode));
        QVERIFY(!card.data(ScriptCardsModel::CanViewRole).toBool());

        open.click(QStringLiteral("Secret sauce"), ScriptCardDelegate::wholeRow);
        auto *preview = openDialog<UnifiedScriptPreviewDialog>(open.panel, QStringLiteral("scriptPreview"));
        QVERIFY(preview);
        QVERIFY(preview->findChild<QLabel *>(QStringLiteral("codeHidden")));
        // findChildren also returns widgets that are not visible, so an empty list means no code
        // editor was made at all, not just that it is out of sight.
        QVERIFY(preview->findChildren<QTextEdit *>(QStringLiteral("cellCode")).isEmpty());
        auto *add = preview->findChild<QPushButton *>(QStringLiteral("previewAdd"));
        // Not being allowed to read the code must not disable adding; the question that follows is
        // what stands between the two.
        QVERIFY(add && add->isEnabled());
        add->click();

        auto *question = openDialog<QMessageBox>(open.panel, QStringLiteral("hiddenCodeQuestion"));
        QVERIFY(question);
        QVERIFY2(question->text().contains(QStringLiteral("\"Secret sauce\" by bob")),
                 qPrintable(question->text()));
        QVERIFY(question->text().contains(QStringLiteral("run on this computer")));
        // Over the dark panel the question keeps the dark text of a light dialog.
        const double contrast = hl::test::textContrast(*question, question->text());
        // 4.5 to 1 is the least contrast the WCAG guidelines accept at level AA for text of normal
        // size.
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        const QString problem =
            hl::test::checkedScreenshot(*question, QStringLiteral("hidden_code_question_add.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        question->reject();
        // Waits until the box is deleted, not merely closed: findChild would still return a hidden
        // one, and the second openDialog below could pick up the old question.
        QVERIFY(hl::test::waitUntil([&] { return !open.panel.findChild<QMessageBox *>(); }));
        QVERIFY(open.added.isEmpty());
        QCOMPARE(usageRows(), 0);

        // Agreeing adds the node, marked as agreed to, and records the use.
        open.click(QStringLiteral("Secret sauce"), ScriptCardDelegate::AddButton);
        // The card's own button leads to the same question as the preview's, so neither way round
        // skips the consent.
        question = openDialog<QMessageBox>(open.panel, QStringLiteral("hiddenCodeQuestion"));
        QVERIFY(question);
        question->accept();
        QVERIFY(hl::test::waitUntil([&] { return open.added.size() == 1; }));
        // The flag is false on a freshly converted node, so true here can only come from the
        // accepted question.
        QVERIFY(open.added.first()->hiddenCodeAccepted);
        // The node holds the real code although the user was not shown it, because it needs that
        // code to run.
        QCOMPARE(open.added.first()->customScriptCells, QStringList{QStringLiteral("import os")});
        // Compared without a wait, so the use has to be stored by the time the node is handed
        // over.
        QCOMPARE(usageRows(), 1);
    }

    void previewsAndAddsAScriptWhoseCodeIsShown()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        ScriptsUser bob(QStringLiteral("bob"));
        bob.saveScript(QStringLiteral("Open recipe"), {QStringLiteral("print('hi')"), QString()}, true);
        OpenPanel open(alice);
        QVERIFY(hl::test::waitUntil([&] { return open.shownNames().size() == 1; }));
        open.click(QStringLiteral("Open recipe"), ScriptCardDelegate::ViewButton);
        auto *preview = openDialog<UnifiedScriptPreviewDialog>(open.panel, QStringLiteral("scriptPreview"));
        QVERIFY(preview);
        // There is one editor per cell, in cell order, and an empty cell keeps its place with a
        // placeholder text: two cells saved, two editors expected.
        const QList<QTextEdit *> cells = preview->findChildren<QTextEdit *>(QStringLiteral("cellCode"));
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells.at(0)->toPlainText(), QStringLiteral("print('hi')"));
        QCOMPARE(cells.at(1)->toPlainText(), QStringLiteral("(Empty cell)"));
        preview->findChild<QPushButton *>(QStringLiteral("previewAdd"))->click();
        // No question for code the user can read.
        QVERIFY(hl::test::waitUntil([&] { return open.added.size() == 1; }));
        // The node has already arrived at this point, so a question would have had to appear
        // before it.
        QVERIFY(!open.panel.findChild<QMessageBox *>(QStringLiteral("hiddenCodeQuestion")));
        // The backend chooses the script's id, so the expected node id is put together from the id
        // the node remembers.
        QCOMPARE(open.added.first()->id,
                 QStringLiteral("server_script_") + open.added.first()->originalScriptId.value());
    }

    // The preview lies over the panel: a press on it keeps it open, a press beside it dismisses it as
    // its close button would, and nothing is added.
    void aPressBesideThePreviewDismissesIt()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        alice.saveScript(QStringLiteral("Daily Report"), {QStringLiteral("print(1)")}, true);
        OpenPanel open(alice);
        QVERIFY(hl::test::waitUntil([&] { return open.shownNames().size() == 1; }));
        open.click(QStringLiteral("Daily Report"), ScriptCardDelegate::ViewButton);
        // A QPointer turns null when the dialog is deleted, which is how the wait below can tell
        // dismissal from hiding without touching a dead object.
        QPointer<UnifiedScriptPreviewDialog> preview =
            openDialog<UnifiedScriptPreviewDialog>(open.panel, QStringLiteral("scriptPreview"));
        QVERIFY(preview);
        auto *barrier = open.panel.findChild<QWidget *>(QStringLiteral("dialogBarrier"));
        QVERIFY(barrier && barrier->isVisible());
        // Makes sure the spot pressed further down really lies beside the preview; if the dialog
        // ever covered it, the press would prove nothing.
        QVERIFY(!preview->geometry().contains(QPoint(5, 5)));
        const QString problem = hl::test::checkedScreenshot(open.panel, QStringLiteral("script_preview.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // Pressed halfway across and 4 pixels below the top edge, still inside the dialog, so it
        // must stay open.
        QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(preview->width() / 2, 4));
        QVERIFY(preview && preview->isVisible());

        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(hl::test::waitUntil([&] { return !preview; }));
        // The barrier has to go with the preview, or it would stay lying over the cards.
        QVERIFY(hl::test::waitUntil(
            [&] { return !open.panel.findChild<QWidget *>(QStringLiteral("dialogBarrier")); }));
        // The card's own add is the only one that lands.
        open.click(QStringLiteral("Daily Report"), ScriptCardDelegate::AddButton);
        // One use and one node in total: had the dismissed preview added the script as well, there
        // would be two of each.
        QVERIFY(hl::test::waitUntil([&] { return usageRows() == 1 && open.added.size() == 1; }));
        QCOMPARE(open.added.size(), 1);
        QCOMPARE(usageRows(), 1);
    }

    // A like shows at once; a refused one puts the card back and says so.
    void aFailedLikeRestoresTheCard()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        ScriptsUser bob(QStringLiteral("bob"));
        bob.saveScript(QStringLiteral("Shared"), {QStringLiteral("x")}, true);
        OpenPanel open(alice);
        QVERIFY(hl::test::waitUntil([&] { return open.shownNames().size() == 1; }));
        open.click(QStringLiteral("Shared"), ScriptCardDelegate::LikeCounter);
        const auto likes = [&] {
            return open.cardNamed(QStringLiteral("Shared")).data(ScriptCardsModel::LikesRole).toInt();
        };
        // No wait here: the count must rise from 0 to 1 before the backend has answered.
        QCOMPARE(likes(), 1);
        // The like must be stored before the next click, otherwise there would be no settled state
        // for the refused change to fall back to.
        QVERIFY(hl::test::waitUntil([] {
            return LocalBackend::instance().sqlValue(QStringLiteral(
                       "select count(*) from public.custom_script_likes")) == QStringLiteral("1");
        }));

        {
            // The second click takes the like back, which deletes its row, so delete is the
            // privilege to refuse. The count goes from 1 to 0 at once and returns to 1 when the
            // refusal arrives; waiting inside the block keeps the refusal in force until then.
            const hl::test::RefusedPrivilege refused(QStringLiteral("delete"),
                                                     QStringLiteral("public.custom_script_likes"));
            open.click(QStringLiteral("Shared"), ScriptCardDelegate::LikeCounter);
            QCOMPARE(likes(), 0);
            QVERIFY(hl::test::waitUntil([&] { return likes() == 1; }));
        }
        // The heart's state must come back along with the number, or the next click would send the
        // wrong change.
        QVERIFY(open.cardNamed(QStringLiteral("Shared")).data(ScriptCardsModel::LikedRole).toBool());
        auto *bar = open.panel.window()->findChild<QWidget *>(QStringLiteral("messageBar"));
        QVERIFY(bar);
    }

    // A card shows what a reader of the description sees, not its Markdown marks.
    void cardShowsTheDescriptionAsText_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("shown");
        // Of a link only its label is kept; the address is dropped along with the brackets.
        QTest::newRow("bold and link")
            << QStringLiteral("Posts **totals** to [the board](https://example.com)")
            << QStringLiteral("Posts totals to the board");
        // The list numbers go as well as the marks, and the blank line after the heading shrinks
        // to a single line break.
        QTest::newRow("heading and list")
            << QStringLiteral("## Uses\n\n1. fetch\n2. *clean*") << QStringLiteral("Uses\nfetch\nclean");
    }

    void cardShowsTheDescriptionAsText()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, shown);
        hl::CustomScriptModel script;
        script.id = QStringLiteral("s1");
        script.name = QStringLiteral("Totals");
        script.description = markdown;
        // The rows are set by hand, so neither a saved script nor an open panel is needed to test
        // the text.
        ScriptCardsModel cards(hl::test::providers());
        cards.setRows({hl::ScriptCardRow::of(script, QStringLiteral("someone"))});
        QCOMPARE(cards.index(0).data(ScriptCardsModel::DescriptionRole).toString(), shown);
    }

    void columnsFollowThePanelWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The widths come in pairs around each step: 499 and 500 for the second column, 699 and
        // 700 for the third, so a limit moved by one pixel fails.
        QTest::newRow("400") << 400 << 1;
        QTest::newRow("499") << 499 << 1;
        QTest::newRow("500") << 500 << 2;
        QTest::newRow("699") << 699 << 2;
        QTest::newRow("700") << 700 << 3;
        QTest::newRow("800") << 800 << 3;
    }
    void columnsFollowThePanelWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(ServerScriptBrowserPanel::columnsFor(width), columns);
    }

    // Scripts deleted and saved elsewhere (another window of the same user) leave and come with the
    // next list: "Refresh" shows them; a search in force still applies.
    void refreshShowsWhatWasDeletedAndSaved()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        // The id is kept because the deletion below goes by id, not by name.
        const QString gone = alice.saveScript(QStringLiteral("Old report"), {QStringLiteral("a")});
        alice.saveScript(QStringLiteral("Old chart"), {QStringLiteral("b")});
        OpenPanel open(alice);
        QVERIFY(hl::test::waitUntil([&] { return open.shownNames().size() == 2; }));
        auto *search = open.panel.findChild<QLineEdit *>(QStringLiteral("scriptSearch"));
        QTest::keyClicks(search, QStringLiteral("report"));
        QCOMPARE(open.shownNames(), QStringList{QStringLiteral("Old report")});

        // Works through its own repository, so the open panel does not learn of the changes until
        // it is refreshed.
        const std::unique_ptr<ScriptsUser> window = alice.anotherWindow();
        QVERIFY(hl::test::waitFor(window->repository().deleteCustomScript(gone, alice.id())));
        window->saveScript(QStringLiteral("New report"), {QStringLiteral("c")});
        open.panel.findChild<QToolButton *>(QStringLiteral("refreshScripts"))->click();
        // "Old chart" and "New report" are stored now; the search for "report" is still in the
        // field, so just the second is shown.
        QVERIFY(hl::test::waitUntil(
            [&] { return open.shownNames() == QStringList{QStringLiteral("New report")}; }));
        // Clearing the search shows that "Old chart" was in the refreshed list all along and was
        // merely filtered out.
        search->clear();
        QStringList names = open.shownNames();
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("New report"), QStringLiteral("Old chart")}));
    }

    void cardButtonsSayWhatTheyDo_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("tip");
        // The part is cast to int because QTest checks each value against its column's type; the
        // plain string literals are stored as QString.
        QTest::newRow("own: view") << "Mine" << int(ScriptCardDelegate::ViewButton) << "View Code";
        QTest::newRow("own: add") << "Mine" << int(ScriptCardDelegate::AddButton) << "Add to Scenario";
        QTest::newRow("own: delete") << "Mine" << int(ScriptCardDelegate::DeleteButton) << "Delete Script";
        // The same button reads differently when the code may not be seen, while the add button
        // keeps its text.
        QTest::newRow("hidden: view")
            << "Secret sauce" << int(ScriptCardDelegate::ViewButton) << "Code Hidden";
        QTest::newRow("hidden: add") << "Secret sauce" << int(ScriptCardDelegate::AddButton)
                                     << "Add to Scenario";
        // Away from the buttons the tip is the script's name.
        QTest::newRow("card itself") << "Mine" << int(ScriptCardDelegate::wholeRow) << "Mine";
    }

    // Resting the pointer on a card's button tells what it does.
    void cardButtonsSayWhatTheyDo()
    {
        QFETCH(QString, card);
        QFETCH(int, part);
        QFETCH(QString, tip);
        ScriptsUser alice(QStringLiteral("alice"));
        ScriptsUser bob(QStringLiteral("bob"));
        alice.saveScript(QStringLiteral("Mine"), {QStringLiteral("a")});
        bob.saveScript(QStringLiteral("Secret sauce"), {QStringLiteral("c")}, true,
                       QStringLiteral("view_only"));
        OpenPanel open(alice);
        QVERIFY(hl::test::waitUntil([&] { return open.shownNames().size() == 2; }));
        const QModelIndex index = open.cardNamed(card);
        // Finds the spot the same way click() does, but no button is pressed, so nothing opens
        // over the card.
        const auto *delegate = static_cast<ScriptCardDelegate *>(open.grid().itemDelegate());
        const QRect box(open.grid().visualRect(index).topLeft(), delegate->cardSize());
        const QPoint point = part == ScriptCardDelegate::wholeRow
                                 ? box.center()
                                 : ScriptCardDelegate::partRect(ScriptCardDelegate::Part(part), box).center();
        // Sent directly instead of resting the pointer, which saves the hover delay. The event
        // needs the point twice: within the viewport to find the card, and on the screen to place
        // the tip.
        QHelpEvent event(QEvent::ToolTip, point, open.grid().viewport()->mapToGlobal(point));
        QApplication::sendEvent(open.grid().viewport(), &event);
        QVERIFY(hl::test::waitUntil([&] { return QToolTip::isVisible(); }));
        QCOMPARE(QToolTip::text(), tip);
        // The tooltip is one for the whole application; left open, it would satisfy the next row's
        // wait with this row's text.
        QToolTip::hideText();
    }
};

HL_REGISTER_TEST(ScriptBrowserTest);
#include "tst_script_browser.moc"
