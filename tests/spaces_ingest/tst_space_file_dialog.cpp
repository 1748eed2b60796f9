// Gathering content in the content dialog before any run: the empty list, addresses, notes, and
// leaving without a trace.
#include "features/spaces/views/note_selection_dialog.h"
#include "features/spaces/views/space_file_dialog.h"
#include "features/spaces/views/youtube_url_dialog.h"
#include "ingest_fixture.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/file_dialog_probe.h"
#include "support/test_registry.h"
#include "ui/message_bar.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using hl::SpaceFileDialog;
using hl::test::IngestFixture;
using hl::test::LocalBackend;

namespace {

// Searches from the top-level window, so any widget inside it can be passed. A missing bar and a
// hidden one both give an empty string, which is what the tests compare with when no message is
// expected.
QString messageBarText(QWidget &window)
{
    auto *bar = window.window()->findChild<hl::MessageBar *>(QStringLiteral("messageBar"));
    return bar && bar->isVisible() ? bar->text() : QString();
}

// The content list is drawn anew on every change; the rows replaced are hidden until deleted.
QWidget *shown(QWidget &root, const QString &name)
{
    // Returns the first match not hidden below `root`, or nullptr if there is none. A plain
    // findChild could return a replaced row that still waits for its deletion, and a click on it
    // would test nothing.
    for (QWidget *widget : root.findChildren<QWidget *>(name))
        if (widget->isVisibleTo(&root))
            return widget;
    return nullptr;
}

} // namespace

// None of these tests starts a run. They work the dialog and the smaller dialogs it opens through
// clicks and calls, then read back its lists, its buttons and its message bar.
class SpaceFileDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensEmpty();
    void addresses_data();
    void addresses();
    void theAddressDialogKeepsWhatWasTyped();
    void aNoteRemovedFromTheListIsUnmarked();
    void cancellingLeavesNoTrace();
    void theFilePickerOpensInTheHomeFolder();
    void aRefusedNoteListSaysSo();
};

void SpaceFileDialogTest::opensEmpty()
{
    IngestFixture fixture;
    SpaceFileDialog *dialog = fixture.openDialog(fixture.spaceInfo(QStringLiteral("새 공간")));
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("contentPlaceholder"))->isVisibleTo(dialog));
    // Without content the add button is hidden, not just disabled; `addresses` checks that it
    // appears with the first entry.
    QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("spaceFileAdd"))->isVisibleTo(dialog));
    QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("spaceFileCancel"))->isEnabled());
}

void SpaceFileDialogTest::addresses_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("message");

    // " abc " is trimmed to "abc" and listed; the second "abc" then equals it, so the list keeps
    // one entry and the message appears.
    QTest::newRow("blanks are trimmed, the same address twice is refused")
        << QStringList{QStringLiteral(" abc "), QStringLiteral("abc")} << QStringList{QStringLiteral("abc")}
        << QStringLiteral("이미 추가된 URL입니다.");
    // Three blanks trim to nothing, which is ignored silently: no entry and no message.
    QTest::newRow("an empty field adds nothing")
        << QStringList{QStringLiteral("   ")} << QStringList{} << QString();
    // The dialog does not check what kind of address it is given. One that is no video is only
    // reported by the run, as the failed item in reportsItemsThatFailed shows.
    QTest::newRow("any text is accepted here")
        << QStringList{QStringLiteral("not a video"), QStringLiteral("https://youtu.be/abcDEF12345")}
        << QStringList{QStringLiteral("not a video"), QStringLiteral("https://youtu.be/abcDEF12345")}
        << QString();
}

void SpaceFileDialogTest::addresses()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, listed);
    QFETCH(QString, message);
    IngestFixture fixture;
    SpaceFileDialog *dialog = fixture.openDialog(fixture.spaceInfo(QStringLiteral("새 공간")));
    for (const QString &text : typed)
        dialog->addYouTubeUrl(text);
    QCOMPARE(dialog->youtubeUrls(), listed);
    // Read once, after all addresses have been added, so it is the message left showing at the end
    // that counts.
    QCOMPARE(messageBarText(*dialog), message);
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("spaceFileAdd"))->isVisibleTo(dialog),
             !listed.isEmpty());
}

// Cancelling the address dialog adds nothing, but the typed text is there again the next time it
// is opened.
void SpaceFileDialogTest::theAddressDialogKeepsWhatWasTyped()
{
    IngestFixture fixture;
    SpaceFileDialog *dialog = fixture.openDialog(fixture.spaceInfo(QStringLiteral("새 공간")));
    QWidget *card = dialog->findChild<QWidget *>(QStringLiteral("youtubeCard"));
    QTest::mouseClick(card, Qt::LeftButton);
    hl::YouTubeUrlDialog *first = nullptr;
    QTRY_VERIFY((first = dialog->findChild<hl::YouTubeUrlDialog *>()));
    QTest::keyClicks(first->field(), QStringLiteral("https://youtu.be/abc"));
    QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("youtubeUrlCancel")), Qt::LeftButton);
    // The first dialog must be gone before the card is clicked again: the search below goes by
    // type alone and could otherwise return the old dialog, whose field still holds the text.
    QTRY_VERIFY(!dialog->findChild<hl::YouTubeUrlDialog *>());
    QVERIFY(dialog->youtubeUrls().isEmpty());

    QTest::mouseClick(card, Qt::LeftButton);
    hl::YouTubeUrlDialog *second = nullptr;
    QTRY_VERIFY((second = dialog->findChild<hl::YouTubeUrlDialog *>()));
    QCOMPARE(second->field()->text(), QStringLiteral("https://youtu.be/abc"));
    QTest::mouseClick(second->findChild<QPushButton *>(QStringLiteral("youtubeUrlAdd")), Qt::LeftButton);
    // Retried because the address may reach the list only after the click has returned.
    QTRY_COMPARE(dialog->youtubeUrls(), QStringList{QStringLiteral("https://youtu.be/abc")});
}

// Follows one note through both views: marked in the picker, listed in the content dialog, removed
// there, and then unmarked when the picker is opened again.
void SpaceFileDialogTest::aNoteRemovedFromTheListIsUnmarked()
{
    IngestFixture fixture;
    fixture.createNote(QStringLiteral("회의록"), QStringLiteral("내용"));
    SpaceFileDialog *dialog = fixture.openDialog(fixture.spaceInfo(QStringLiteral("새 공간")));
    // Looks for the picker right after the click, without waiting, so the card has to create it
    // directly. Returns nullptr if it did not, which the callers check.
    const auto openPicker = [&] {
        QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("notesCard")), Qt::LeftButton);
        return dialog->findChild<hl::NoteSelectionDialog *>();
    };
    hl::NoteSelectionDialog *picker = openPicker();
    QVERIFY(picker);
    QWidget *row = shown(*picker, QStringLiteral("noteSelectionRow"));
    QVERIFY(row);
    QTest::mouseClick(row, Qt::LeftButton);
    // The selection reaches the dialog with the click on the row, before the picker is confirmed.
    QCOMPARE(dialog->selectedNotes().size(), 1);
    // The row tapped is the row marked: the picker keeps its rows while the notes stay the same.
    QCOMPARE(shown(*picker, QStringLiteral("noteSelectionRow")), row);
    QVERIFY(row->property("selected").toBool());
    QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("noteSelectionDone")), Qt::LeftButton);
    // Waits until the old picker is deleted, so that the second openPicker cannot find it in place
    // of the new one.
    QTRY_VERIFY(!dialog->findChild<hl::NoteSelectionDialog *>());

    QWidget *remove = nullptr;
    // Goes through `shown` because the list is redrawn on changes and may still hold hidden rows
    // with the same remove button.
    QTRY_VERIFY((remove = shown(*dialog, QStringLiteral("pendingContentRemove"))));
    QTest::mouseClick(remove, Qt::LeftButton);
    QVERIFY(dialog->selectedNotes().isEmpty());
    picker = openPicker();
    QVERIFY(picker);
    QVERIFY(!shown(*picker, QStringLiteral("noteSelectionRow"))->property("selected").toBool());
}

// A space description and an address have been gathered by the time of the cancel, yet neither may
// have reached the database: the space is created by a run, not by opening the dialog.
void SpaceFileDialogTest::cancellingLeavesNoTrace()
{
    IngestFixture fixture;
    const hl::SpaceInfo info = fixture.spaceInfo(QStringLiteral("새 공간"));
    SpaceFileDialog *dialog = fixture.openDialog(info);
    dialog->addYouTubeUrl(QStringLiteral("https://youtu.be/abcDEF12345"));
    QSignalSpy finished(dialog, &QDialog::finished);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("spaceFileCancel")), Qt::LeftButton);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    QVERIFY(!dialog->result());
    QCOMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.spaces")),
             QStringLiteral("0"));
}

void SpaceFileDialogTest::theFilePickerOpensInTheHomeFolder()
{
    IngestFixture fixture;
    SpaceFileDialog *dialog = fixture.openDialog(fixture.spaceInfo(QStringLiteral("새 공간")));
    // A precondition, not a result: if the working directory were the home folder, a picker that
    // simply opened in the current folder would pass as well.
    QVERIFY(QDir::currentPath() != QDir::homePath());
    auto *files = dialog->findChild<QWidget *>(QStringLiteral("filesCard"));
    // The click is handed over as a function, so the helper decides when the picker opens and can
    // report the folder it opened in.
    const QString folder = hl::test::folderOfFilePicker([files] { QTest::mouseClick(files, Qt::LeftButton); });
    QCOMPARE(folder, QDir::homePath());
}

// Notes that cannot be listed say so, instead of an empty choice that looks like no notes.
void SpaceFileDialogTest::aRefusedNoteListSaysSo()
{
    IngestFixture fixture;
    // Has to come before openDialog, which loads the notes. It is a named object so that it lasts
    // to the end of the test; an unnamed temporary would be gone before the dialog was opened.
    const hl::test::RefusedPrivilege refused(QStringLiteral("select"), QStringLiteral("public.notes"));
    SpaceFileDialog *dialog = fixture.openDialog(fixture.spaceInfo(QStringLiteral("새 공간")));
    // Only the fixed lead is compared, since the rest of the message depends on the error. On a
    // timeout the text actually shown is printed.
    QTRY_VERIFY2(messageBarText(*dialog).startsWith(SpaceFileDialog::notesFailedLead),
                 qPrintable(messageBarText(*dialog)));
}

HL_REGISTER_TEST(SpaceFileDialogTest);

#include "tst_space_file_dialog.moc"
