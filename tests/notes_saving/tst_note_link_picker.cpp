/*
 * Opens the link picker as a real popup over an opened note and checks which link, if any, ends up
 * in the document. The tests type text ending in an at sign, take the picker offset from the
 * session and hand it to pickAndInsertLink with the candidate notes, canvases and PDFs. One test
 * operates the popup from a timer callback that fires while it waits for the task; the other
 * destroys the parent window under the popup. Both judge the outcome by the controller's document.
 */
#include "features/notes/views/editing/item_search_dropdown.h"
#include "features/notes/views/editing/note_link_picker_dialog.h"
#include "session_fixture.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/screenshot.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using hl::NoteLinkPickerDialog;
using hl::NoteModel;
using hl::test::LocalBackend;
using hl::test::SessionFixture;

namespace {

// Joins kind and name so that a single list comparison checks both along with the order; a PDF
// entry becomes "pdf:manual.pdf".
QStringList pickerNames(const QList<hl::SearchableItem> &items)
{
    QStringList names;
    for (const hl::SearchableItem &item : items)
        names.append(item.type + u':' + item.fileName);
    return names;
}

} // namespace

class NoteLinkPickerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { LocalBackend::instance().reset(); }

    void choosingAnEntryLinksItAtTheAt_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("embedType");
        QTest::addColumn<QString>("linkedName");
        QTest::addRow("note") << "회의"
                              << "noteLink"
                              << "회의록";
        QTest::addRow("canvas") << "sketch"
                                << "canvasLink"
                                << "정원 sketch";
        QTest::addRow("pdf") << "manual"
                             << "pdfLink"
                             << "manual.pdf";
        // The empty filter makes the callback dismiss the dialog, and the empty embed type selects
        // the check for untouched text.
        QTest::addRow("closed without a choice") << ""
                                                 << ""
                                                 << "";
    }

    void choosingAnEntryLinksItAtTheAt()
    {
        QFETCH(QString, filter);
        QFETCH(QString, embedType);
        QFETCH(QString, linkedName);
        SessionFixture fixture;
        const NoteModel open = fixture.insertNote(QStringLiteral("열린 노트"));
        const NoteModel other = fixture.insertNote(QStringLiteral("회의록"));
        hl::CanvasModel sketch;
        sketch.id = QStringLiteral("00000000-0000-4000-8000-0000000000c1");
        sketch.title = QStringLiteral("정원 sketch");
        const QJsonObject manual{
            {QStringLiteral("id"), QStringLiteral("00000000-0000-4000-8000-0000000000d1")},
            {QStringLiteral("file_name"), QStringLiteral("manual.pdf")}};
        fixture.session().openNote(fixture.controller(), open, hl::NoteOpening::Sidebar);
        // Typed in front of the note's own text: two syllables, a space and the at sign make four
        // characters, so the picker offset is 4, just behind the at sign.
        fixture.type(0, QStringLiteral("보기 @"));
        const int offset = fixture.session().linkPickerOffset().value_or(-1);
        QCOMPARE(offset, 4);

        QWidget window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Starts out as a failure: the text is replaced only once the callback has found the
        // popup, so a picker that never opens fails the check below.
        QString problem = QStringLiteral("the picker did not open");
        QStringList offered;
        // Queued before the picker is asked for, because the wait below blocks this function. The
        // callback runs when that wait spins the event loop, and its references stay valid since
        // the wait is in the same scope.
        QTimer::singleShot(0, &window, [&] {
            auto *dialog = qobject_cast<NoteLinkPickerDialog *>(QApplication::activePopupWidget());
            if (!dialog)
                return;
            offered = pickerNames(dialog->picker()->allItems());
            problem = hl::test::checkedScreenshot(*dialog, QStringLiteral("note_link_picker.png"));
            if (filter.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->picker()->filterField()->setText(filter);
            QListWidget *list = dialog->picker()->list();
            // Item rectangles are in viewport coordinates, so the click goes to the viewport and
            // not to the list itself.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(0)).center());
        });
        QSignalSpy recorded(&fixture.session(), &hl::NoteEditorSession::relationRecorded);
        hl::test::waitFor(NoteLinkPickerDialog::pickAndInsertLink(fixture.session(), offset, {open, other},
                                                                  {sketch}, {manual}, &window));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The open note is never offered.
        QCOMPARE(offered, (QStringList{QStringLiteral("note:회의록"), QStringLiteral("canvas:정원 sketch"),
                                       QStringLiteral("pdf:manual.pdf")}));

        const QList<hl::document::DeltaOperation> operations = fixture.controller().document().operations();
        if (embedType.isEmpty()) {
            // Dismissing leaves the typed at sign in place as ordinary text.
            QCOMPARE(fixture.controller().plainText(), QStringLiteral("보기 @열린 노트\n"));
            return;
        }
        // The at sign is gone and the embed stands in its place. Three characters plus one for the
        // embed put the caret at 4, the same number as the offset before.
        QCOMPARE(operations.at(0).insertText(), QStringLiteral("보기 "));
        QCOMPARE(operations.at(1).insertEmbed(), hl::document::Embed(embedType, linkedName));
        QCOMPARE(fixture.controller().extentOffset(), offset);
        QTRY_COMPARE(recorded.count(), 1);
    }

    // The picker goes with its window while it is open: nothing is inserted, and nothing is deleted
    // twice.
    void closingTheWindowUnderThePickerInsertsNothing()
    {
        SessionFixture fixture;
        const NoteModel open = fixture.insertNote(QStringLiteral("열린 노트"));
        const NoteModel other = fixture.insertNote(QStringLiteral("회의록"));
        fixture.session().openNote(fixture.controller(), open, hl::NoteOpening::Sidebar);
        fixture.type(0, QStringLiteral("보기 @"));
        const int offset = fixture.session().linkPickerOffset().value_or(-1);
        // Held on the heap so that the test can destroy it at a chosen moment.
        auto window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        // A QCoro task runs at once up to its first suspension, so the dialog already exists when
        // the next line looks for it.
        QCoro::Task<void> picking = NoteLinkPickerDialog::pickAndInsertLink(
            fixture.session(), offset, {open, other}, {}, {}, window.get());
        QVERIFY(window->findChild<NoteLinkPickerDialog *>());
        // Deleting the parent deletes the dialog too, and the suspended task still has to finish
        // for the wait below to return.
        window.reset();
        hl::test::waitFor(std::move(picking));
        QCOMPARE(fixture.controller().plainText(), QStringLiteral("보기 @열린 노트\n"));
    }
};

HL_REGISTER_TEST(NoteLinkPickerTest);
#include "tst_note_link_picker.moc"
