/*
 * Drives hl::awaitDialog through the ways a dialog can end and checks the integer its waiter gets.
 * Each test connects the awaited call to a lambda that fills a std::optional, ends the dialog,
 * then lets the event loop run until the optional has a value. An empty optional therefore means
 * "still waiting", which a plain int could not tell from Rejected, whose value is 0. Other cases
 * cover a dialog the caller had already shown, one that deletes itself on close, and a null one.
 */
#include "support/test_registry.h"
#include "ui/await_dialog.h"

#include <QDialog>
#include <QPointer>
#include <QTest>

#include <memory>
#include <optional>

namespace {

enum class Ending { Accept, Reject, DoneWithCode, Escape, CloseWindow, ParentGone, DialogDeleted };

} // namespace

// Must stand at global scope, after the enum and ahead of the addColumn and QFETCH calls that use
// the type.
Q_DECLARE_METATYPE(Ending)

class AwaitDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void resumesWithTheResult_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<int>("expected");
        QTest::addRow("accepted") << Ending::Accept << int(QDialog::Accepted);
        QTest::addRow("rejected") << Ending::Reject << int(QDialog::Rejected);
        // 7 is neither Accepted (1) nor Rejected (0), so a wait that boiled the result down to yes
        // or no would fail this row.
        QTest::addRow("done with a code") << Ending::DoneWithCode << 7;
        QTest::addRow("Esc") << Ending::Escape << int(QDialog::Rejected);
        QTest::addRow("window closed") << Ending::CloseWindow << int(QDialog::Rejected);
        QTest::addRow("parent destroyed") << Ending::ParentGone << int(QDialog::Rejected);
        QTest::addRow("dialog deleted") << Ending::DialogDeleted << int(QDialog::Rejected);
    }

    void resumesWithTheResult()
    {
        QFETCH(Ending, ending);
        QFETCH(int, expected);
        auto parent = std::make_unique<QWidget>();
        parent->resize(400, 300);
        parent->show();
        // The parent owns the dialog, and two endings destroy it, so a QPointer is held: it turns
        // null instead of dangling.
        QPointer<QDialog> dialog = new QDialog(parent.get());
        std::optional<int> result;
        QCoro::connect(hl::awaitDialog(dialog), this, [&result](int value) { result = value; });

        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(!result);
        switch (ending) {
        case Ending::Accept:
            dialog->accept();
            break;
        case Ending::Reject:
            dialog->reject();
            break;
        case Ending::DoneWithCode:
            dialog->done(7);
            break;
        case Ending::Escape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case Ending::CloseWindow:
            dialog->close();
            break;
        case Ending::ParentGone:
            // Destroying the parent deletes the dialog as its child; done() is not called on this
            // path.
            parent.reset();
            break;
        case Ending::DialogDeleted:
            // The dialog takes itself off its parent's child list while dying, so the parent does
            // not delete it again later.
            delete dialog;
            break;
        }
        // Never inside the dialog's (or its parent's) teardown: the waiter resumes from the event loop.
        QVERIFY(!result);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, expected);
    }

    void waitsForADialogAlreadyShown()
    {
        QWidget page;
        page.show();
        auto *card = new QDialog;
        // Qt::Widget drops the dialog's window flag and makes it an ordinary child of the page.
        // setParent() also hides the widget, so show() has to come after it.
        card->setParent(&page, Qt::Widget);
        card->show();
        std::optional<int> result;
        QCoro::connect(hl::awaitDialog(card), this, [&result](int value) { result = value; });
        // Left as the caller showed it: no window of its own, not modal.
        QVERIFY(!card->isWindow());
        QCOMPARE(card->windowModality(), Qt::NonModal);
        card->accept();
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, int(QDialog::Accepted));
    }

    void aDialogDeletedOnCloseIsThereWhenTheWaiterResumes()
    {
        QWidget parent;
        parent.show();
        auto *dialog = new QDialog(&parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        const QPointer<QDialog> seen(dialog);
        // Three outcomes are kept apart: empty for not resumed, false for resumed after the
        // deletion, true for resumed while the dialog still existed.
        std::optional<bool> thereOnResuming;
        QCoro::connect(hl::awaitDialog(dialog), this, [&](int) { thereOnResuming = !seen.isNull(); });
        dialog->accept();
        QTRY_VERIFY(thereOnResuming.has_value());
        QVERIFY(*thereOnResuming);
        QTRY_VERIFY2(seen.isNull(), "the dialog outlived its answer");
    }

    void aDialogGoneBeforeTheWaitIsRejected()
    {
        std::optional<int> result;
        // With no dialog there is no signal to wait for, yet the waiter must still get an answer
        // rather than hang.
        QCoro::connect(hl::awaitDialog(nullptr), this, [&result](int value) { result = value; });
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, int(QDialog::Rejected));
    }
};

HL_REGISTER_TEST(AwaitDialogTest);
#include "tst_await_dialog.moc"
