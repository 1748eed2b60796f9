/*
 * Drives small note and account widgets with clicks and keys, and checks what they show, what they
 * pass to their callbacks and which page they open. Two users, alice as the viewer and bob as the
 * other author, and one host widget are built anew around each test. Tiles and dialogs are made as
 * children of the host on alice's providers, so the host has to go before she does. Loaded data
 * arrives through the event loop, so a test first polls for a sign that loading has ended and then
 * compares the rest directly.
 */
#include "features/accounts/view_models/user_view_model.h"
#include "features/accounts/views/author_avatar.h"
#include "features/collab/views/checkbox_builder.h"
#include "features/accounts/views/donation_dialog.h"
#include "features/accounts/views/donation_dialog_extension.h"
#include "features/collab/views/note_notifi.h"
#include "features/notes/models/note_relation_model.h"
#include "features/notes/views/pane/note_stat_item.h"
#include "graph_test_items.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/notes/notes_user.h"
#include "support/screenshot.h"
#include "support/test_registry.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <memory>

using hl::DonationDialog;
using hl::DonationDialogExtension;
using hl::NoteModel;
using hl::NoteStatItem;
using hl::test::LocalBackend;
using hl::test::NotesUser;

namespace {

// Searches the whole child tree for an exact text match and returns the first hit, or null. Hidden
// buttons are found too, which donationDialog() needs in order to check that a button exists but
// is not visible.
QPushButton *buttonNamed(const QWidget &root, const QString &text)
{
    for (QPushButton *button : root.findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// isVisibleTo() asks whether the label would show if `root` were shown, so this also works on a
// widget that has not been shown yet, such as the help card. A label hidden by itself or by a
// parent below `root` does not count.
bool controlShowsLabel(const QWidget &root, const QString &text)
{
    for (const QLabel *label : root.findChildren<QLabel *>())
        if (label->isVisibleTo(&root) && label->text() == text)
            return true;
    return false;
}

} // namespace

// Records the pages the desktop is asked to open instead of starting a browser.
class OpenedPages : public QObject
{
    Q_OBJECT
public:
    OpenedPages()
    {
        // The handler is called by name through the meta-object, so open() has to stay a slot and
        // keep its spelling. Both web schemes are taken over, so a page opened as http is recorded
        // as well.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    }
    ~OpenedPages() override
    {
        // URL handlers are process-wide; they are given back here so that later tests do not run
        // with this recorder's registration.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    // In the order of opening, duplicates kept, so the size is the number of open requests.
    QList<QUrl> pages;

public Q_SLOTS:
    void open(const QUrl &url) { pages.append(url); }
};

// The statistic tiles, the donation dialog, the checklist box and the help card, over the local
// backend where they read it.
class SmallNoteControlsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest runs this before each test function and again before each data row, so rows share
    // neither users nor widgets. The reset comes first, so it cannot touch what building the users
    // sets up.
    void init()
    {
        LocalBackend::instance().reset();
        m_alice = std::make_unique<NotesUser>(QStringLiteral("alice"));
        m_bob = std::make_unique<NotesUser>(QStringLiteral("bob"));
        m_host = std::make_unique<QWidget>();
        m_host->resize(1200, 800);
    }

    void cleanup()
    {
        // Deleting the host deletes the tiles and dialogs still parented to it. Objects that were
        // handed to deleteLater() are then flushed by the posted-event call. Both happen while the
        // users live, because those widgets were built on alice's providers.
        m_host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_bob.reset();
        m_alice.reset();
    }

    // The like is made through the repository and not by the tile, so the tile has to look it up.
    // The count goes from "7" to "8" by setValue(), and the tile must then show the like without
    // losing the "8" it was given.
    void likesTileShowsTheUsersLikeAndKeepsItsValue()
    {
        const NoteModel note =
            hl::test::insertNoteWithText(*m_bob, QStringLiteral("공유 노트"), QStringLiteral("x"), true);
        int taps = 0;
        auto *tile = new NoteStatItem(
            m_alice->providers(), QStringLiteral("7"), QStringLiteral("LIKES"), QIcon(), [&] { ++taps; },
            note.id, m_host.get());
        QTRY_COMPARE(tile->shownValue(), QStringLiteral("7"));
        QVERIFY(!tile->showsLiked());

        QVERIFY(hl::test::waitFor(m_alice->repository().toggleNoteLike(*note.id, m_alice->id())));
        tile->setValue(QStringLiteral("8"));
        // The liked state is looked up asynchronously, hence the polling; the value is compared
        // only after that, when a late answer could have overwritten it.
        QTRY_VERIFY(tile->showsLiked());
        QCOMPARE(tile->shownValue(), QStringLiteral("8"));
        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    // Two notes link to the target, so the tile must end on "2" whatever value it was given; the
    // "0" passed in is never what it is expected to show.
    void quotedTileCountsTheLinksToTheNote()
    {
        const NoteModel target =
            hl::test::insertNoteWithText(*m_alice, QStringLiteral("target"), QStringLiteral("x"));
        const NoteModel source =
            hl::test::insertNoteWithText(*m_alice, QStringLiteral("source"), QStringLiteral("y"));
        const NoteModel other =
            hl::test::insertNoteWithText(*m_alice, QStringLiteral("other"), QStringLiteral("z"));
        // Each relation is waited for before the tile exists, so its first count already finds
        // both rows.
        for (const NoteModel &from : {source, other}) {
            hl::NoteRelationModel relation;
            relation.sourceNoteId = *from.id;
            relation.targetNoteId = *target.id;
            relation.creatorId = m_alice->id();
            hl::test::waitFor(m_alice->repository().createNoteRelation(relation));
        }
        auto *tile = new NoteStatItem(m_alice->providers(), QStringLiteral("0"), QStringLiteral("QUOTED"),
                                      QIcon(), {}, target.id, m_host.get());
        // No event loop runs between the constructor and this check, so the placeholder must be
        // set during construction. Only the next line lets the count arrive.
        QCOMPARE(tile->shownValue(), QStringLiteral("..."));
        QTRY_COMPARE(tile->shownValue(), QStringLiteral("2"));

        // A kind that is not looked up shows the passed value at once: "12" stays "12", though the
        // note has two links.
        auto *plain = new NoteStatItem(m_alice->providers(), QStringLiteral("12"), QStringLiteral("VIEWS"),
                                       QIcon(), {}, target.id, m_host.get());
        QCOMPARE(plain->shownValue(), QStringLiteral("12"));
    }

    // A count or a like that could not be read is shown as a failure, not as "0" or "not liked".
    void aFailedLookupIsShownOnTheTile_data()
    {
        // `table` is the one whose reading is refused, and `value` the text the tile must end on.
        // Both rows hand the tile "7": the likes row keeps it, while the quotes row falls to "0",
        // so there the tooltip is what tells a failure from a real zero.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("value");
        QTest::addRow("likes") << QStringLiteral("LIKES") << QStringLiteral("public.note_likes")
                               << QStringLiteral("7");
        QTest::addRow("quotes") << QStringLiteral("QUOTED") << QStringLiteral("public.note_relations")
                                << QStringLiteral("0");
    }

    void aFailedLookupIsShownOnTheTile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        QFETCH(QString, value);
        const NoteModel note =
            hl::test::insertNoteWithText(*m_bob, QStringLiteral("공유 노트"), QStringLiteral("x"), true);
        // Set up before the tile, so that its first lookup already meets the refusal. The object
        // is named so that it lives through the polling below; a temporary would be gone at the
        // end of its statement.
        const hl::test::RefusedPrivilege refused(QStringLiteral("select"), table);
        auto *tile = new NoteStatItem(m_alice->providers(), QStringLiteral("7"), kind, QIcon(), {}, note.id,
                                      m_host.get());
        // The tooltip is polled, not the value, because the likes tile may show "7" before its
        // lookup has ended. Only the start is compared, as the error's own text follows the line
        // break.
        QTRY_VERIFY(
            tile->toolTip().startsWith(QStringLiteral("데이터를 불러오는 중 오류가 발생했습니다:\n")));
        QCOMPARE(tile->shownValue(), value);
        QVERIFY(!tile->showsLiked());
    }

    void donationDialog_data()
    {
        // `ownDialog` decides whether the author is alice, who is also the viewer, or bob.
        // `hasDonation` is the flag stored with the author's donation settings.
        QTest::addColumn<bool>("ownDialog");
        QTest::addColumn<bool>("hasDonation");
        QTest::addRow("the author's own, with an account") << true << true;
        QTest::addRow("another author's, with an account") << false << true;
        QTest::addRow("another author's, without") << false << false;
    }

    // The management button must depend only on who is looking, the donate button and the "no
    // donation" text only on the author's setting. Where a donate button is shown, it is pressed
    // and the resulting address compared.
    void donationDialog()
    {
        QFETCH(bool, ownDialog);
        QFETCH(bool, hasDonation);
        NotesUser &author = ownDialog ? *m_alice : *m_bob;
        // A name that would leave the donation page if it were pasted in as it is.
        const QString account = QStringLiteral("kim/../../evil?x=1");
        // The profile is loaded first: the settings are written over the held profile.
        hl::test::waitFor(author.providers().future(hl::usersProvider(author.id())));
        // The account name is written in each row, even with the flag false, so in the last row it
        // is the flag and not an empty name that hides the donate button.
        hl::test::waitFor(author.providers()
                              .notifier(hl::usersProvider(author.id()))
                              ->updateDonationSettings(account, hasDonation));

        // Has to exist before the donate button is pressed, or the desktop would be asked to open
        // a real page.
        OpenedPages opened;
        int manages = 0;
        auto *dialog = new DonationDialog(
            m_alice->providers(), author.id(), [&] { ++manages; }, m_host.get());
        // With this attribute a closed dialog deletes itself, so from the donate click on only
        // `alive` may be used; it turns null when that happens.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<DonationDialog> alive(dialog);
        dialog->show();
        // The author's name appears only once the profile is loaded. After that the buttons are
        // settled, so the checks below need no polling.
        QTRY_VERIFY_WITH_TIMEOUT(controlShowsLabel(*dialog, author.id() == m_alice->id()
                                                                ? QStringLiteral("alice")
                                                                : QStringLiteral("bob")),
                                 10000);
        QVERIFY(controlShowsLabel(*dialog, QStringLiteral("다음 작성자에게 후원합니다")));
        QPushButton *manage = buttonNamed(*dialog, DonationDialog::manageLabel);
        // The button is found in each row and is merely hidden from other viewers, so its
        // visibility is compared, not its presence.
        QCOMPARE(manage->isVisibleTo(dialog), ownDialog);
        QPushButton *donate = buttonNamed(*dialog, DonationDialog::buttonLabel);
        QCOMPARE(donate->isVisibleTo(dialog), hasDonation);
        QCOMPARE(controlShowsLabel(*dialog, DonationDialog::noDonationText), !hasDonation);
        // One file for each row, for example donation_dialog_own_set.png for the first.
        const QString name = QStringLiteral("donation_dialog_%1_%2.png")
                                 .arg(ownDialog ? "own" : "other", hasDonation ? "set" : "unset");
        const QString shot =
            hl::test::checkedScreenshot(*dialog, name, QStringLiteral("다음 작성자에게 후원합니다"));
        // An empty string means the screenshot passed; otherwise it holds the message to print.
        QVERIFY2(shot.isEmpty(), qPrintable(shot));

        if (hasDonation) {
            donate->click();
            QCOMPARE(opened.pages.size(), 1);
            const QUrl page = opened.pages.first();
            QCOMPARE(page.host(), QStringLiteral("buymeacoffee.com"));
            // The whole account name must stay a single path segment: each "/" becomes %2F, "?"
            // becomes %3F and "=" becomes %3D, while dots stay as they are. FullyEncoded keeps
            // those escapes in the compared text.
            QCOMPARE(page.toString(QUrl::FullyEncoded),
                     QStringLiteral("https://buymeacoffee.com/kim%2F..%2F..%2Fevil%3Fx%3D1"));
            // Donating closes the dialog. It may already be deleted or only hidden at this point,
            // and either is accepted.
            QTRY_VERIFY(!alive || !alive->isVisible());
        } else {
            QVERIFY(opened.pages.isEmpty());
        }
        QCOMPARE(manages, 0);
        // Null if the dialog has deleted itself, and then this does nothing; in the row without a
        // donation the dialog is still open and ends here.
        delete alive.data();
    }

    void authorOpensManagementFromTheDialog()
    {
        int manages = 0;
        auto *dialog = new DonationDialog(
            m_alice->providers(), m_alice->id(), [&] { ++manages; }, m_host.get());
        QPointer<DonationDialog> alive(dialog);
        dialog->show();
        QTRY_VERIFY_WITH_TIMEOUT(controlShowsLabel(*dialog, QStringLiteral("alice")), 10000);
        // The callback runs and the dialog hides within the click itself, so both are checked
        // without polling.
        buttonNamed(*dialog, DonationDialog::manageLabel)->click();
        QCOMPARE(manages, 1);
        QVERIFY(!dialog->isVisible());
        delete alive.data();
    }

    void openedDonationDialogClosesFromOutside_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::addRow("a click outside") << false;
        QTest::addRow("Escape") << true;
    }

    // The task returned by showDonationDialog() lasts as long as the dialog is open, so the test
    // checks the pair together: an inside click ends neither, an outside click or Escape ends
    // both.
    void openedDonationDialogClosesFromOutside()
    {
        QFETCH(bool, byEscape);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
        // A QCoro task starts running at the call, so the dialog is already a child of the host
        // when findChild() looks for it.
        QCoro::Task<void> opening =
            DonationDialogExtension::showDonationDialog(m_alice->providers(), m_host.get(), m_bob->id());
        QPointer<DonationDialog> dialog = m_host->findChild<DonationDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(controlShowsLabel(*dialog, QStringLiteral("bob")), 10000);
        QVERIFY(dialog->isVisible());
        const QString shot = hl::test::checkedScreenshot(*m_host, QStringLiteral("donation_dialog_opened.png"),
                                                         QStringLiteral("다음 작성자에게 후원합니다"));
        QVERIFY2(shot.isEmpty(), qPrintable(shot));

        // A click on the dialog itself leaves it open.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(dialog->width() / 2, 10));
        // The QPointer is tested first, so a dialog that was wrongly closed and deleted fails the
        // check instead of being dereferenced.
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!opening.isReady());

        // The barrier is a widget of its own under the host; the point (5, 5) is in its corner,
        // away from the dialog.
        if (byEscape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(m_host->findChild<QWidget *>(QStringLiteral("donationBarrier")), Qt::LeftButton, {},
                              QPoint(5, 5));
        // The task is finished first; the dialog's deletion may need another turn of the event
        // loop, so it is polled for.
        hl::test::waitFor(std::move(opening));
        QTRY_VERIFY(!dialog);
    }

    // Starting checked, two clicks must give exactly false, then true. An extra call while
    // building the box, or an empty optional, would make the lists differ.
    void checklistBoxPassesCheckedAndUnchecked()
    {
        QList<std::optional<bool>> changes;
        QCheckBox *box = hl::CheckboxBuilder::build(
            true, [&](std::optional<bool> value) { changes.append(value); }, m_host.get());
        QVERIFY(box->isChecked());
        box->click();
        box->click();
        QCOMPARE(changes, (QList<std::optional<bool>>{false, true}));
    }

    void helpCardListsTheSeventeenCommands()
    {
        hl::NoteNotifi card;
        QCOMPARE(hl::NoteNotifi::lines.size(), 17);
        QCOMPARE(hl::NoteNotifi::lines.first(), QStringLiteral("✅ @  = 노트 간 연결"));
        QCOMPARE(hl::NoteNotifi::lines.at(12), QStringLiteral("✅ Shift + Tab  = 내여쓰기"));
        // The card has not been shown yet; controlShowsLabel() copes with that. The failing line
        // is printed, since a bare false would not tell which of the seventeen is absent.
        for (const QString &line : hl::NoteNotifi::lines)
            QVERIFY2(controlShowsLabel(card, line), qPrintable(line));
        card.adjustSize();
        card.show();
        const QString shot = hl::test::checkedScreenshot(card, QStringLiteral("note_notifi.png"),
                                                         QStringLiteral("노트편집 명령어 소개"));
        QVERIFY2(shot.isEmpty(), qPrintable(shot));
    }

private:
    // Members are destroyed in reverse order, so the host goes before both users here too, as in
    // cleanup().
    std::unique_ptr<NotesUser> m_alice;
    std::unique_ptr<NotesUser> m_bob;
    std::unique_ptr<QWidget> m_host;
};

HL_REGISTER_TEST(SmallNoteControlsTest);
#include "tst_small_note_controls.moc"
