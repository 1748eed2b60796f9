/*
 * Opens the anonymous name dialog over a visible parent, answers it by mouse, key or input method,
 * and checks what the asking side receives. The open() helper starts the question, stores the
 * eventual answer in the caller's variable and returns a guarded pointer to the dialog, so tests
 * can tell an open dialog from a deleted one. The answer is a nested optional: the outer one says
 * whether an answer has come, the inner one whether it holds a name. The last test passes the
 * answer on to the anonymous state.
 */
#include "base/state/provider_container.h"
#include "features/board/view_models/anonymous_notifier.h"
#include "features/board/views/anonymous_name_dialog.h"
#include "support/test_registry.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Text arrives the way a Korean input method delivers it: committed strings, not key codes.
void typeName(QWidget *widget, const QString &text)
{
    // sendEvent() delivers at once and does not take ownership, so the event can live on the stack
    // and the text has been handled on return.
    QInputMethodEvent typing;
    typing.setCommitString(text);
    QCoreApplication::sendEvent(widget, &typing);
}

enum class Answer { Confirm, Cancel, Escape };

// Finds a button by object name and gives null if there is none; the tests use the result
// unchecked, so these names must match the dialog's.
QPushButton *button(QDialog *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
}

} // namespace

// Both types are used as test data columns, which needs them known to the meta-type system; the
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(std::optional<QString>)

class AnonymousNameDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test gets a new parent, so open(), which searches its children, cannot find a dialog
    // from an earlier test.
    void init()
    {
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(600, 400);
        m_parent->show();
    }

    // Deleting the parent also deletes a dialog that is still its child, for instance after a
    // failed check.
    void cleanup() { m_parent.reset(); }

    void showsItsTexts()
    {
        // Built on the stack and not shown: the texts have to be there from construction on.
        hl::AnonymousNameDialog dialog;
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("anonymousNameTitle"))->text(),
                 QStringLiteral("익명 이름 설정"));
        auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("anonymousNameField"));
        QCOMPARE(field->placeholderText(), QStringLiteral("사용할 이름을 입력하세요"));
        QCOMPARE(button(&dialog, "cancelButton")->text(), QStringLiteral("취소"));
        QCOMPARE(button(&dialog, "confirmButton")->text(), QStringLiteral("확인"));
    }

    void confirmWithAnEmptyFieldKeepsItOpen()
    {
        std::optional<std::optional<QString>> result;
        QPointer<hl::AnonymousNameDialog> dialog = open(result);
        QVERIFY(dialog);

        // Both ways to confirm are tried, the button and Return in the field, as each could close
        // the dialog by itself.
        QTest::mouseClick(button(dialog, "confirmButton"), Qt::LeftButton);
        QTest::keyClick(field(dialog), Qt::Key_Return);
        // Gives a queued close the chance to take effect, so that the checks below do not pass too
        // early.
        QCoreApplication::processEvents();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        // Tests the outer optional: no answer of either kind may have been given.
        QVERIFY(!result);

        // The refused attempts must leave the dialog usable, so the same one now takes a name and
        // answers.
        typeName(field(dialog), QStringLiteral("늦게 입력"));
        QTest::mouseClick(button(dialog, "confirmButton"), Qt::LeftButton);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, std::optional<QString>(QStringLiteral("늦게 입력")));
    }

    // For Cancel and Esc text is typed as well, so the expected empty optional shows that it is
    // thrown away.
    void answers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addRow("confirm: the text as typed")
            << QStringLiteral(" 익명 고양이 ") << Answer::Confirm
            << std::optional<QString>(QStringLiteral(" 익명 고양이 "));
        // Only an empty field is refused; three blanks count as a name and come back untrimmed.
        QTest::addRow("confirm: blanks are a name")
            << QStringLiteral("   ") << Answer::Confirm << std::optional<QString>(QStringLiteral("   "));
        QTest::addRow("cancel") << QStringLiteral("익명") << Answer::Cancel << std::optional<QString>();
        QTest::addRow("Esc") << QStringLiteral("익명") << Answer::Escape << std::optional<QString>();
    }

    void answers()
    {
        QFETCH(QString, typed);
        QFETCH(Answer, answer);
        QFETCH(std::optional<QString>, expected);

        std::optional<std::optional<QString>> result;
        QPointer<hl::AnonymousNameDialog> dialog = open(result);
        QVERIFY(dialog);
        typeName(field(dialog), typed);
        switch (answer) {
        case Answer::Confirm:
            QTest::mouseClick(button(dialog, "confirmButton"), Qt::LeftButton);
            break;
        case Answer::Cancel:
            QTest::mouseClick(button(dialog, "cancelButton"), Qt::LeftButton);
            break;
        case Answer::Escape:
            // Sent to the dialog itself and not to the field, unlike Return in the test above.
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        }
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, expected);
        // The guarded pointer turns null once the dialog is deleted, which may happen later than
        // the answer, so this is polled too.
        QTRY_VERIFY2(dialog.isNull(), "the dialog outlived its answer");
    }

    void theBoardsUseSetsTheStateOnlyOnAName_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addRow("confirmed") << true;
        QTest::addRow("cancelled") << false;
    }

    // The board's switch: a name turns the mode on with it; no name leaves the state as it was.
    void theBoardsUseSetsTheStateOnlyOnAName()
    {
        QFETCH(bool, confirm);
        hl::ProviderContainer container;
        // Starts with the mode off and an old name stored, so that a cancelled dialog touching
        // either would be noticed.
        container.notifier(hl::anonymousProvider)->setAnonymous(false, QStringLiteral("예전 이름"));

        std::optional<std::optional<QString>> result;
        QPointer<hl::AnonymousNameDialog> dialog = open(result);
        QVERIFY(dialog);
        typeName(field(dialog), QStringLiteral("새 이름"));
        QTest::mouseClick(button(dialog, confirm ? "confirmButton" : "cancelButton"), Qt::LeftButton);
        QTRY_VERIFY(result.has_value());
        // The outer optional is known to be set here, so this asks whether a name was given, and
        // **result is that name.
        if (*result)
            container.notifier(hl::anonymousProvider)->setAnonymous(true, **result);

        const hl::AnonymousState state = container.read(hl::anonymousProvider);
        QCOMPARE(state.isAnonymous, confirm);
        QCOMPARE(state.name,
                 std::optional<QString>(confirm ? QStringLiteral("새 이름") : QStringLiteral("예전 이름")));
    }

private:
    // Starts the question and returns its dialog, or null if none was found. The answer is written
    // through a reference, so the caller's variable must live until it arrives.
    QPointer<hl::AnonymousNameDialog> open(std::optional<std::optional<QString>> &result)
    {
        QCoro::connect(hl::AnonymousNameDialog::ask(m_parent.get()), this,
                       [&result](std::optional<QString> name) { result = std::move(name); });
        // Looked up right after the call, so ask() has to create the dialog as a child of the
        // parent before it first waits.
        auto *dialog = m_parent->findChild<hl::AnonymousNameDialog *>();
        if (dialog)
            dialog->activateWindow();
        return dialog;
    }

    static QLineEdit *field(QDialog *dialog)
    {
        return dialog->findChild<QLineEdit *>(QStringLiteral("anonymousNameField"));
    }

    // Owns the window that the dialogs are opened on; set anew by init() and released by
    // cleanup().
    std::unique_ptr<QWidget> m_parent;
};

HL_REGISTER_TEST(AnonymousNameDialogTest);
#include "tst_anonymous_name_dialog.moc"
