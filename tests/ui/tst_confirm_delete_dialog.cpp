/*
 * Checks the delete confirmation from both sides: the texts and buttons of a dialog built
 * directly, and the bool that ConfirmDeleteDialog::ask hands back. For the second, each data row
 * names one way to answer; the test starts ask, finds the dialog among the parent's children, lets
 * give() act on it as a user would, and waits for the result. Just the delete button may yield
 * true. Afterwards the dialog must be gone as well.
 */
#include "support/test_registry.h"
#include "ui/confirm_delete_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

namespace {

enum class Answer { Delete, Cancel, Escape, CloseWindow, ParentGone };

// Carries out one answer on the open dialog. The parent comes as a reference to its unique_ptr
// because ParentGone has to destroy it; after that case both the caller's parent and the dialog
// pointer are dead.
void give(Answer answer, hl::ConfirmDeleteDialog *dialog, std::unique_ptr<QWidget> &parent)
{
    switch (answer) {
    case Answer::Delete:
        // Buttons are looked up by object name, so renaming them in the dialog breaks these tests
        // even if the captions stay the same.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("deleteButton")), Qt::LeftButton);
        break;
    case Answer::Cancel:
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        break;
    case Answer::Escape:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    case Answer::CloseWindow:
        dialog->close();
        break;
    case Answer::ParentGone:
        parent.reset();
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Answer)

class ConfirmDeleteDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsTitleBodyAndButtons()
    {
        // Built without a parent and not shown: the texts have to be in place once the constructor
        // returns.
        hl::ConfirmDeleteDialog dialog(QStringLiteral("폴더 삭제"), QStringLiteral("정말 삭제하시겠습니까?"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("폴더 삭제"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("confirmDeleteTitle"))->text(),
                 QStringLiteral("폴더 삭제"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("confirmDeleteBody"))->text(),
                 QStringLiteral("정말 삭제하시겠습니까?"));
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("cancelButton"))->text(),
                 QStringLiteral("취소"));
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("deleteButton"))->text(),
                 QStringLiteral("삭제"));
    }

    void answers_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("expected");
        QTest::addRow("삭제") << Answer::Delete << true;
        QTest::addRow("취소") << Answer::Cancel << false;
        QTest::addRow("Esc") << Answer::Escape << false;
        QTest::addRow("window closed") << Answer::CloseWindow << false;
        QTest::addRow("parent destroyed") << Answer::ParentGone << false;
    }

    void answers()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, expected);

        auto parent = std::make_unique<QWidget>();
        parent->resize(400, 300);
        parent->show();
        const QString title = QStringLiteral("노트 삭제");
        const QString body = QStringLiteral("이 노트를 삭제하시겠습니까?");
        // Stays empty until the question is answered, so "no answer yet" and "answered no" remain
        // distinct.
        std::optional<bool> result;

        QCoro::connect(hl::ConfirmDeleteDialog::ask(parent.get(), title, body), this,
                       [&result](bool confirmed) { result = confirmed; });
        // The lookup follows ask() with no event loop in between, so the dialog must already exist
        // and be visible when ask() first suspends.
        const QPointer<hl::ConfirmDeleteDialog> seen = parent->findChild<hl::ConfirmDeleteDialog *>();
        QVERIFY(seen);
        QVERIFY(seen->isVisible());
        QCOMPARE(seen->windowModality(), Qt::WindowModal);
        QVERIFY(!result);
        give(answer, seen, parent);
        // The answer may arrive through the event loop, so the check polls instead of reading the
        // value right after give().
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, expected);
        // ask() leaves its caller no dialog to clean up. When the parent was destroyed the pointer
        // is null already; in the other rows the deletion may need further turns of the event
        // loop.
        QTRY_VERIFY2(seen.isNull(), "the dialog outlived its answer");
    }
};

HL_REGISTER_TEST(ConfirmDeleteDialogTest);
#include "tst_confirm_delete_dialog.moc"
