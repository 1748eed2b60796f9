/*
 * Builds saved scripts with different owners and sharing settings, opens the preview dialog on
 * them over a real window, and checks what the viewer finds there. OpenPreview holds the window,
 * the dialog and two counters that the dialog's callbacks raise, so a test can click a button and
 * see whether its action ran. Widgets are looked up by object name, which makes those names part
 * of what the tests depend on. Profiles and the donation dialog arrive asynchronously, so those
 * checks wait for a condition first. The backend is reset before each test, and each test creates
 * the users it needs.
 */
#include "base/state/provider_container.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/automation/models/unified_script_data.h"
#include "features/automation/views/script_preview_dialog.h"
#include "features/accounts/views/donation_dialog.h"
#include "support/async_wait.h"
#include "support/automation/scripts_user.h"
#include "support/backend/local_backend.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "support/text_spacing.h"
#include "ui/dialog_barrier.h"
#include "ui/glyph.h"
#include "ui/theme_colors.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <optional>

using hl::UnifiedScriptData;
using hl::UnifiedScriptPreviewDialog;
using hl::test::LocalBackend;
using hl::test::ScriptsUser;

namespace {

// In the sharing table, SignedOut leaves the viewer id absent, Owner uses bob's id, which is also
// the script's owner id, and Other uses alice's.
enum class Viewer { SignedOut, Owner, Other };
// FromLibrary expects the previewAdd button and FromNode the previewEdit button; the other one
// must not exist in the dialog.
enum class Opened { FromLibrary, FromNode };
// What the header should hold: None means neither supportArea nor supportNotice exists, Chip means
// only supportNotice, and Button means supportArea with a visible donation button.
enum class Support { None, Chip, Button };

// The defaults give one cell and a description, so tests about sharing need to name only the owner
// and the two sharing values. An absent owner stays distinct from an empty string.
UnifiedScriptData scriptOf(std::optional<QString> owner, bool isPublic, const QString &shareLevel,
                           const QStringList &cells = {QStringLiteral("print('hi')")},
                           std::optional<QString> description = QStringLiteral("Says *hi*."))
{
    UnifiedScriptData data;
    data.id = QStringLiteral("script-1");
    data.name = QStringLiteral("Greeter");
    data.description = std::move(description);
    data.userId = std::move(owner);
    data.isPublic = isPublic;
    data.shareLevel = shareLevel;
    data.cells = cells;
    return data;
}

// The dialog as the saved-scripts panel or the scenario screen opens it, each with its own button,
// over the dimmed window.
struct OpenPreview
{
    // Both callbacks capture this, so the struct has to stay where it was constructed for as long
    // as the dialog can call them.
    OpenPreview(hl::ProviderContainer &providers, UnifiedScriptData data, std::optional<QString> viewer,
                Opened opened)
    {
        // The window gets a fixed size before the dialog is made, because the expected dialog size
        // and the screenshots depend on it.
        window.resize(1000, 600);
        window.show();
        // The two flags passed to the dialog are always opposites, so exactly one of the add and
        // edit roles is requested.
        const bool fromLibrary = opened == Opened::FromLibrary;
        dialog = new UnifiedScriptPreviewDialog(
            providers, std::move(data), std::move(viewer), [this] { ++adds; }, [this] { ++edits; },
            fromLibrary, !fromLibrary, &window);
        hl::showOverWindow(dialog, &window);
    }

    // Searches all descendants, not just direct children, and returns null when no widget has both
    // the type and the name. Tests use that null to prove that something is absent.
    template<typename T>
    T *find(const QString &name) const
    {
        return dialog->findChild<T *>(name);
    }
    // A missing label gives a marker text instead of a null dereference, so a comparison fails
    // with a readable value.
    QString text(const QString &labelName) const
    {
        auto *label = find<QLabel>(labelName);
        return label ? label->text() : QStringLiteral("<none>");
    }
    // The string is the button's object name, not its caption. The result is null when the dialog
    // has no support area.
    QPushButton *donateButton() const { return find<QPushButton>(QStringLiteral("buy me a coffee")); }

    // The dialog is created as a child of this window, so Qt deletes it along with the window and
    // the raw pointer below owns nothing.
    QWidget window;
    UnifiedScriptPreviewDialog *dialog = nullptr;
    // Raised by the add callback, as edits is by the edit callback. A test reads them after a
    // click to tell whether the click got through.
    int adds = 0;
    int edits = 0;
};

// What a glyph looks like on the dialog's buttons.
QImage drawn(const QIcon &icon)
{
    // QIcon has no equality operator, so icons are rendered at one fixed size and compared pixel
    // by pixel as images.
    return icon.pixmap(QSize(24, 24)).toImage();
}

// The status line shows one of these two texts, depending on whether the viewer may see the code.
const QString shownStatus = QStringLiteral("You can view and edit this script");
const QString hiddenStatus = QStringLiteral("Code is hidden, but you can still use it");

} // namespace

// The script preview as a user sees it: what sharing lets the viewer see and do, and the way to
// support another user's shared script.
class ScriptPreviewDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so no row sees users or
    // scripts left by an earlier one.
    void init() { LocalBackend::instance().reset(); }

    void sharingDecidesWhatTheViewerSees_data()
    {
        // Column names and types must match the QFETCH calls in the test below. Plain string
        // literals in the rows are stored as QString.
        QTest::addColumn<Viewer>("viewer");
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<QString>("shareLevel");
        QTest::addColumn<Opened>("opened");
        QTest::addColumn<bool>("codeShown");
        QTest::addColumn<QString>("action");
        QTest::addColumn<Support>("support");
        QTest::addColumn<QString>("subtitle");

        // Even the most open sharing gives a signed-out viewer neither the code nor the add
        // action, yet the donation button is still offered because the script is public.
        QTest::newRow("signed out, public fork_edit")
            << Viewer::SignedOut << true << "fork_edit" << Opened::FromLibrary << false << "Cannot Add"
            << Support::Button << "Shared Script • 1 cells";
        // Ownership outweighs view_only: the owner sees the code and may add the script. A private
        // script has no support element, even for its owner.
        QTest::newRow("owner, private view_only, library")
            << Viewer::Owner << false << "view_only" << Opened::FromLibrary << true << "Add to Scenario"
            << Support::None << "Your Script • 1 cells";
        QTest::newRow("owner, private view_only, node")
            << Viewer::Owner << false << "view_only" << Opened::FromNode << true << "Edit Script"
            << Support::None << "Your Script • 1 cells";
        QTest::newRow("other, public view_only, library")
            << Viewer::Other << true << "view_only" << Opened::FromLibrary << false << "Add to Scenario"
            << Support::Button << "Shared Script • 1 cells";
        // Same script and viewer as the row above, opened from the node. With view_only another
        // user may add the script but not edit it, so only the action changes.
        QTest::newRow("other, public view_only, node")
            << Viewer::Other << true << "view_only" << Opened::FromNode << false << "Edit Restricted"
            << Support::Button << "Shared Script • 1 cells";
        // fork_edit has no effect for others while the script is private: the code is hidden,
        // adding is blocked and no support is offered.
        QTest::newRow("other, private fork_edit")
            << Viewer::Other << false << "fork_edit" << Opened::FromLibrary << false << "Cannot Add"
            << Support::None << "Shared Script • 1 cells";
        // Public makes the support element appear, and ownership turns it into the chip: owners
        // are not offered a donation button for their own script.
        QTest::newRow("owner, public fork_edit")
            << Viewer::Owner << true << "fork_edit" << Opened::FromLibrary << true << "Add to Scenario"
            << Support::Chip << "Your Script • 1 cells";
    }

    void sharingDecidesWhatTheViewerSees()
    {
        QFETCH(Viewer, viewer);
        QFETCH(bool, isPublic);
        QFETCH(QString, shareLevel);
        QFETCH(Opened, opened);
        QFETCH(bool, codeShown);
        QFETCH(QString, action);
        QFETCH(Support, support);
        QFETCH(QString, subtitle);
        ScriptsUser alice(QStringLiteral("alice"));
        ScriptsUser bob(QStringLiteral("bob"));
        // Stays empty for SignedOut.
        std::optional<QString> viewerId;
        if (viewer == Viewer::Owner)
            viewerId = bob.id();
        else if (viewer == Viewer::Other)
            viewerId = alice.id();
        // The script belongs to bob and the providers are alice's in every row. Only the viewer id
        // passed here changes who is looking.
        OpenPreview open(alice.providers(), scriptOf(bob.id(), isPublic, shareLevel), viewerId, opened);

        // The window is 1000 by 600, so the expected 800 by 480 is 80 percent of each side.
        QCOMPARE(open.dialog->size(), QSize(800, 480));
        auto *tabs = open.find<QTabWidget>(QStringLiteral("previewTabs"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("Description"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Code"));
        QCOMPARE(open.text(QStringLiteral("previewSubtitle")), subtitle);
        QCOMPARE(open.text(QStringLiteral("previewStatus")), codeShown ? shownStatus : hiddenStatus);
        // Comparing the null check with the flag tests both directions: the placeholder exists
        // when the code is hidden and is absent when it is shown.
        QCOMPARE(open.find<QLabel>(QStringLiteral("codeHidden")) == nullptr, codeShown);
        // The script has the single default cell, so visible code means exactly one editor. Hidden
        // code must not be present in the widget tree at all.
        QCOMPARE(open.dialog->findChildren<QTextEdit *>(QStringLiteral("cellCode")).size(),
                 codeShown ? 1 : 0);
        if (!codeShown) {
            QCOMPARE(open.text(QStringLiteral("codeHidden")), QStringLiteral("Code Hidden by Author"));
            QCOMPARE(open.text(QStringLiteral("codeHiddenText")),
                     QStringLiteral("The author has chosen to keep the source code private.\n"
                                    "You can still use this script in your scenario."));
        }

        // Only the caller's own button is there, enabled when it may be used, and it calls back.
        const bool fromLibrary = opened == Opened::FromLibrary;
        auto *button = open.find<QPushButton>(fromLibrary ? QStringLiteral("previewAdd")
                                                          : QStringLiteral("previewEdit"));
        // Stops the test here when the button is missing, since the lines below dereference it.
        QVERIFY(button);
        QVERIFY(!open.find<QPushButton>(fromLibrary ? QStringLiteral("previewEdit")
                                                    : QStringLiteral("previewAdd")));
        QCOMPARE(button->text(), action);
        // The expected glyph follows from the label: plus for adding, pencil for editing, and the
        // blocked sign for both \"Cannot Add\" and \"Edit Restricted\".
        const hl::Glyph mark = action == QStringLiteral("Add to Scenario") ? hl::Glyph::Plus
                               : action == QStringLiteral("Edit Script")   ? hl::Glyph::Pencil
                                                                           : hl::Glyph::Blocked;
        QCOMPARE(drawn(button->icon()), drawn(hl::glyphIcon(mark, hl::theme::textOnDark)));
        // Derived from the label as well: \"Cannot Add\" fails the first condition and \"Edit
        // Restricted\" the second, while the two remaining labels pass both.
        const bool enabled = !action.startsWith(QStringLiteral("Cannot")) && !action.endsWith(u"Restricted");
        QCOMPARE(button->isEnabled(), enabled);
        // The click is sent in disabled rows too. A disabled button swallows it, so the counter
        // must stay at 0 there and reach 1 otherwise.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(fromLibrary ? open.adds : open.edits, enabled ? 1 : 0);

        switch (support) {
        case Support::None:
            QVERIFY(!open.find<QWidget>(QStringLiteral("supportArea")));
            QVERIFY(!open.find<QWidget>(QStringLiteral("supportNotice")));
            break;
        case Support::Chip:
            QCOMPARE(open.text(QStringLiteral("supportNotice")),
                     QStringLiteral("후원기능이 설정되지 않았습니다"));
            QVERIFY(!open.find<QWidget>(QStringLiteral("supportArea")));
            break;
        case Support::Button:
            QVERIFY(!open.find<QWidget>(QStringLiteral("supportNotice")));
            // The button becomes visible only after the owner's profile has loaded, so this waits
            // instead of checking once. The null test comes first because the lambda may run
            // before the button can be found.
            QVERIFY(
                hl::test::waitUntil([&] { return open.donateButton() && open.donateButton()->isVisible(); }));
            QCOMPARE(open.donateButton()->size(), QSize(185, 35));
            break;
        }
    }

    // The donation button opens the donation dialog for the script's owner, with no way to manage it.
    void theDonationButtonOpensTheOwnersDonationDialog()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        ScriptsUser bob(QStringLiteral("bob"));
        OpenPreview open(alice.providers(), scriptOf(bob.id(), true, QStringLiteral("fork_edit")), alice.id(),
                         Opened::FromLibrary);
        // isVisible() is already true while a widget is partly clipped by its parent. Requiring
        // the full 185 pixels of visible width keeps the screenshot and the click from happening
        // halfway through the layout change.
        QVERIFY(hl::test::waitUntil([&] {
            // The header makes room for the whole button once the profile is there.
            return open.donateButton() && open.donateButton()->isVisible() &&
                   open.donateButton()->visibleRegion().boundingRect().width() == 185;
        }));
        // An empty string means the picture was accepted; otherwise it holds the message to print.
        const QString problem =
            hl::test::checkedScreenshot(open.window, QStringLiteral("script_preview.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTest::mouseClick(open.donateButton(), Qt::LeftButton);

        // Set inside the waiting lambda and used after it. The QVERIFY around the wait returns on
        // failure, so it is not null below.
        hl::DonationDialog *donation = nullptr;
        // The search starts at the window, not the preview, and goes on until a visible label
        // reads \"bob\". That shows the dialog is about the script's owner and not about alice,
        // who is looking.
        QVERIFY(hl::test::waitUntil([&] {
            donation = open.window.findChild<hl::DonationDialog *>();
            if (!donation)
                return false;
            for (QLabel *label : donation->findChildren<QLabel *>()) {
                if (label->isVisible() && label->text() == QStringLiteral("bob"))
                    return true;
            }
            return false;
        }));
        // A manage button may exist as long as it is hidden, so each button passes if it is either
        // invisible or labelled differently.
        for (QPushButton *button : donation->findChildren<QPushButton *>())
            QVERIFY(!button->isVisible() || button->text() != hl::DonationDialog::manageLabel);
        // The preview must stay open beneath the donation dialog.
        QVERIFY(open.dialog->isVisible());
    }

    // An owner whose profile cannot be loaded keeps the small ring; nothing else is said.
    void anOwnerProfileThatFailsKeepsTheRing()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        const QString owner = QStringLiteral("not-a-user-id");
        OpenPreview open(alice.providers(), scriptOf(owner, true, QStringLiteral("fork_edit")), alice.id(),
                         Opened::FromLibrary);
        // Reads the same provider, keyed by the same owner id, until it reports the error. Without
        // this wait the checks below could pass merely because the profile was still loading.
        QVERIFY(hl::test::waitUntil(
            [&] { return alice.providers().read(hl::userProfileProvider(owner)).hasError(); }));
        auto *area = open.find<QStackedWidget>(QStringLiteral("supportArea"));
        QVERIFY(area);
        // Page 0 of the stack is the ring. The stack keeps the small 70 by 30 size instead of
        // growing to the 185 by 35 of the donation button.
        QCOMPARE(area->currentIndex(), 0);
        QCOMPARE(area->size(), QSize(70, 30));
        // The button already exists in the stack, so it can be dereferenced here; it is just not
        // shown.
        QVERIFY(!open.donateButton()->isVisible());
        QCOMPARE(open.text(QStringLiteral("previewStatus")), shownStatus);
    }

    // A script without an owner, seen signed out: both ids are absent, so it counts as the viewer's own,
    // and its header shows the chip without asking for anybody's profile.
    void anOwnerlessScriptIsTheSignedOutViewersOwn()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        OpenPreview open(alice.providers(), scriptOf(std::nullopt, true, QStringLiteral("fork_edit")),
                         std::nullopt, Opened::FromLibrary);
        // Two absent optionals compare equal, which is what makes the script count as the viewer's
        // own.
        QVERIFY(open.dialog->isOwnScript());
        QCOMPARE(open.text(QStringLiteral("previewSubtitle")), QStringLiteral("Your Script • 1 cells"));
        QCOMPARE(open.text(QStringLiteral("supportNotice")),
                 QStringLiteral("후원기능이 설정되지 않았습니다"));
        QVERIFY(!open.find<QWidget>(QStringLiteral("supportArea")));
        // Signed out, the code stays hidden all the same.
        QCOMPARE(open.text(QStringLiteral("previewStatus")), hiddenStatus);
    }

    void cellsAndDescriptionShowWhatTheyHold_data()
    {
        // The optional column keeps a missing description apart from one that holds only
        // whitespace. Both must lead to the same placeholder.
        QTest::addColumn<std::optional<QString>>("description");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("descriptionShown");
        QTest::addColumn<QStringList>("codeShown");

        // Only a truly empty cell gets the \"(Empty cell)\" text. A cell of three spaces is shown
        // unchanged.
        QTest::newRow("blank description, empty and blank cells")
            << std::optional<QString>(QStringLiteral("  \n\t "))
            << QStringList{QString(), QStringLiteral("   ")} << "noDescription"
            << QStringList{QStringLiteral("(Empty cell)"), QStringLiteral("   ")};
        // With no cells there are no editors at all, and the noCode label takes their place.
        QTest::newRow("no description, no cells")
            << std::optional<QString>() << QStringList{} << "noDescription" << QStringList{};
        QTest::newRow("a description, one cell")
            << std::optional<QString>(QStringLiteral("Says *hi*.")) << QStringList{QStringLiteral("x = 1")}
            << "previewDescription" << QStringList{QStringLiteral("x = 1")};
        // The empty line and the indentation must come back unchanged from the editor's plain
        // text.
        const QString lines = QStringLiteral("import os\n\nfor name in os.listdir():\n    print(name)");
        QTest::newRow("a cell of several lines")
            << std::optional<QString>() << QStringList{lines} << "noDescription" << QStringList{lines};
    }

    void cellsAndDescriptionShowWhatTheyHold()
    {
        QFETCH(std::optional<QString>, description);
        QFETCH(QStringList, cells);
        QFETCH(QString, descriptionShown);
        QFETCH(QStringList, codeShown);
        ScriptsUser alice(QStringLiteral("alice"));
        // Alice is both owner and viewer, so the code is shown although the script is private.
        OpenPreview open(alice.providers(),
                         scriptOf(alice.id(), false, QStringLiteral("private"), cells, description),
                         alice.id(), Opened::FromNode);
        // The column holds the object name of the widget that should exist, noDescription or
        // previewDescription, not the text to display.
        QVERIFY(open.find<QWidget>(descriptionShown));
        if (descriptionShown == QStringLiteral("noDescription"))
            QCOMPARE(open.text(descriptionShown), QStringLiteral("No Description Available"));
        QStringList shown;
        for (QTextEdit *cell : open.dialog->findChildren<QTextEdit *>(QStringLiteral("cellCode"))) {
            shown.append(cell->toPlainText());
            // Selectable, read-only monospace of 12 pixels, its lines spaced at 1.4.
            QVERIFY(cell->isReadOnly());
            QVERIFY(cell->textInteractionFlags() & Qt::TextSelectableByMouse);
            QCOMPARE(cell->font().pixelSize(), 12);
            // The helper returns the blocks whose spacing differs from 140 percent, so an empty
            // list means every line is right.
            QCOMPARE(hl::test::blocksNotSpacedAt(*cell->document(), 140), QStringList());
        }
        // Comparing whole lists checks the number of cells and their order along with their text.
        QCOMPARE(shown, codeShown);
        QCOMPARE(open.find<QLabel>(QStringLiteral("noCode")) != nullptr, codeShown.isEmpty());
        QCOMPARE(open.text(QStringLiteral("previewSubtitle")),
                 QStringLiteral("Your Script • %1 cells").arg(cells.size()));
        // Pictures of the empty and blank cells, and of a cell's spaced lines.
        const QString picture = cells.size() == 2                ? QStringLiteral("script_preview_cells.png")
                                : cells.value(0).contains(u'\n') ? QStringLiteral("script_preview_code.png")
                                                                 : QString();
        // Index 1 is the Code tab. It has to be current before heights are measured, because a
        // hidden page is not laid out to its final size.
        open.find<QTabWidget>(QStringLiteral("previewTabs"))->setCurrentIndex(1);
        // Each code area is as tall as its code, at least 50: the cells scroll as a list.
        for (QTextEdit *cell : open.dialog->findChildren<QTextEdit *>(QStringLiteral("cellCode"))) {
            // The document height is rounded up and the frame counted at top and bottom. With a
            // frame of 1, a document 67.2 high needs 68 + 2 = 70, while one of 16.8 needs 19 and
            // so gets the minimum of 50.
            const int needed = int(std::ceil(cell->document()->size().height())) + 2 * cell->frameWidth();
            // Layout settles through the event loop, so this retries until the height matches or
            // the timeout passes.
            QTRY_COMPARE(cell->height(), std::max(50, needed));
            // Its card takes no more than it needs; the list's end takes the rest.
            const QWidget *card = cell->parentWidget();
            QTRY_COMPARE(card->height(), card->sizeHint().height());
        }
        // Only the two-cell row and the row with a line break have a picture; the others skip the
        // screenshot.
        if (!picture.isEmpty()) {
            const QString problem = hl::test::checkedScreenshot(open.window, picture);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
    }

    // The panel lies over the dimmed window as a dark card with round corners: just inside each
    // corner of its box the dimmed window shows, along its edges the panel.
    void thePanelHasRoundCorners()
    {
        ScriptsUser alice(QStringLiteral("alice"));
        OpenPreview open(alice.providers(), scriptOf(alice.id(), false, QStringLiteral("private")),
                         alice.id(), Opened::FromNode);
        const QImage picture = open.window.grab().toImage();
        // Converts the dialog's origin to window coordinates, since the pixels are read from a
        // picture of the whole window.
        const QRect panel(open.dialog->mapTo(&open.window, QPoint(0, 0)), open.dialog->size());
        // Taken 4 pixels diagonally outside the panel, as the reference colour for the dimmed
        // window.
        const QColor dimmed = picture.pixelColor(panel.topLeft() - QPoint(4, 4));
        // If both colours were equal, the corner checks below would prove nothing.
        QVERIFY(dimmed != hl::theme::darkPanel);
        // QRect's right() is left + width - 1, so with left 100 and width 800 it is 899, and the
        // sample at 898 lies inside the box. The bottom corners work the same way.
        for (const QPoint corner : {panel.topLeft() + QPoint(1, 1), panel.topRight() + QPoint(-1, 1),
                                    panel.bottomLeft() + QPoint(1, -1), panel.bottomRight() + QPoint(-1, -1)})
            QCOMPARE(picture.pixelColor(corner), dimmed);
        // These points lie at the middle of the left, top and right sides, far from the curves, so
        // a square-cornered or shrunken panel cannot pass both loops.
        for (const QPoint edge :
             {QPoint(panel.left() + 1, panel.center().y()), QPoint(panel.center().x(), panel.top() + 1),
              QPoint(panel.right() - 1, panel.center().y())})
            QCOMPARE(picture.pixelColor(edge), hl::theme::darkPanel);
    }
};

HL_REGISTER_TEST(ScriptPreviewDialogTest);
#include "tst_script_preview_dialog.moc"
