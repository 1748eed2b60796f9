/*
 * Checks the rules and messages of the sign-up form as plain functions, with no page and no
 * backend. Each test is a table of inputs with the expected answer. The last one chains two
 * functions, from a thrown exception to its text and from that text to the message shown to the
 * user.
 */
#include "backend/auth/auth_exception.h"
#include "backend/backend_exception.h"
#include "base/error/app_exception.h"
#include "features/accounts/views/email_check.h"
#include "features/accounts/views/password_rule.h"
#include "features/accounts/views/sign_up_error_message.h"
#include "support/test_registry.h"

#include <QTest>

#include <exception>
#include <optional>

// Lets a table column hold an exception: QTest::addColumn needs a type that Qt's meta-type system
// knows.
Q_DECLARE_METATYPE(std::exception_ptr)

using hl::backend::AuthException;
using hl::backend::BackendException;

namespace {

// The messages are compared character for character, including the line break inside tryLater.
const QString notValid = QStringLiteral("Email not valid");
const QString alreadyRegistered = QStringLiteral("이미 등록된 이메일입니다.");
const QString checkNetwork = QStringLiteral("네트워크 연결을 확인해주세요.");
const QString tryLater = QStringLiteral("회원가입 중 오류가 발생했습니다.\n잠시 후 다시 시도해주세요.");

} // namespace

class AccountChecksTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The accepted rows show how wide the rule is, the refused ones where it ends. Many marks are
    // allowed before the @ but no comma or slash; after it a hyphen is refused, a dot is required
    // and the last part may not be a digit. Several rows add text to a good address, so a check
    // that matches only part of the input fails.
    void emailCheck_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("message");
        QTest::addRow("empty yields no message") << QString() << QString();
        QTest::addRow("shortest address") << QStringLiteral("a@b.c") << QString();
        QTest::addRow("dots and plus before the @") << QStringLiteral("first.last+tag@x.y") << QString();
        QTest::addRow("two dots after the @") << QStringLiteral("user@mail.x.y") << QString();
        QTest::addRow("hyphen and the other marks before the @")
            << QStringLiteral("a-b!#$%&'*=?^_`{|}~@x.y") << QString();
        QTest::addRow("comma before the @") << QStringLiteral("a,b@x.y") << notValid;
        QTest::addRow("slash before the @") << QStringLiteral("a/b@x.y") << notValid;
        QTest::addRow("text after the address") << QStringLiteral("user@mail.x and more") << notValid;
        QTest::addRow("trailing blank") << QStringLiteral("user@mail.x ") << notValid;
        // In a regular expression $ also matches just before a final line break, so a pattern that
        // relies on it would let this address through.
        QTest::addRow("trailing line break") << QStringLiteral("user@mail.x\n") << notValid;
        QTest::addRow("comma after the address") << QStringLiteral("user@mail.x,other@mail.x") << notValid;
        QTest::addRow("slash after the address") << QStringLiteral("user@mail.x/y") << notValid;
        QTest::addRow("hyphen after the @") << QStringLiteral("user@my-mail.x") << notValid;
        QTest::addRow("no dot after the @") << QStringLiteral("user@mail") << notValid;
        QTest::addRow("no @") << QStringLiteral("user.mail.x") << notValid;
        QTest::addRow("digit after the last dot") << QStringLiteral("user@mail.1") << notValid;
        QTest::addRow("leading blank") << QStringLiteral(" user@mail.x") << notValid;
        QTest::addRow("Hangul before the @") << QStringLiteral("민지@mail.x") << notValid;
    }

    void emailCheck()
    {
        QFETCH(QString, email);
        QFETCH(QString, message);
        // An address without a complaint gives nullopt, which becomes the empty text that the
        // table uses for "no message".
        QCOMPARE(hl::emailCheckMessage(email).value_or(QString()), message);
    }

    void passwordRule_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("satisfied");
        // The rows sit on both sides of each limit: 7 fails and 8 passes, 20 passes and 21 fails.
        QTest::addRow("7 characters") << QStringLiteral("abcdefg") << false;
        QTest::addRow("8 characters, as the caption says") << QStringLiteral("abcdefgh") << true;
        QTest::addRow("20 characters") << QString(20, QLatin1Char('x')) << true;
        QTest::addRow("21 characters") << QString(21, QLatin1Char('x')) << false;
        // Counted in UTF-16 code units: each of these emoji is two.
        QTest::addRow("four emoji are 8 units") << QStringLiteral("😀😀😀😀") << true;
        // One unit each, so 8 in all. Counted as UTF-8 they would be 24 bytes and break the upper
        // limit of 20.
        QTest::addRow("8 Hangul syllables") << QStringLiteral("가나다라마바사아") << true;
        QTest::addRow("empty") << QString() << false;
    }

    void passwordRule()
    {
        QFETCH(QString, password);
        QFETCH(bool, satisfied);
        QCOMPARE(hl::PasswordRule::isSatisfiedBy(password), satisfied);
    }

    void signUpErrorMessage_data()
    {
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("message");
        // A taken address is recognised by its code or by its message; either one is enough.
        QTest::addRow("code of a taken address")
            << QStringLiteral("Taken (code: user_already_exists)") << alreadyRegistered;
        QTest::addRow("message of a taken address")
            << QStringLiteral("User already registered") << alreadyRegistered;
        QTest::addRow("network failure")
            << QStringLiteral("Connection refused (code: network_error)") << checkNetwork;
        // The same word in capitals is not taken for a network failure and gets the general
        // message.
        QTest::addRow("tests are case-sensitive") << QStringLiteral("NETWORK down") << tryLater;
        QTest::addRow("anything else")
            << QStringLiteral("Password should be at least 6 characters") << tryLater;
    }

    void signUpErrorMessage()
    {
        QFETCH(QString, errorText);
        QFETCH(QString, message);
        QCOMPARE(hl::signUpErrorMessage(errorText), message);
    }

    void signUpErrorTextCarriesTheBackendCode_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("message");
        // The message "Nope" gives nothing away, so the right answer can come only from the code.
        QTest::addRow("auth refusal by code only")
            << std::make_exception_ptr(
                   AuthException(422, QStringLiteral("user_already_exists"), QStringLiteral("Nope")))
            << alreadyRegistered;
        QTest::addRow("no answer at all")
            << std::make_exception_ptr(
                   BackendException(0, QStringLiteral("network_error"), QStringLiteral("refused")))
            << checkNetwork;
        // Carries no backend code, so it ends in the general message.
        QTest::addRow("not a backend error")
            << std::make_exception_ptr(hl::AppException(QStringLiteral("The sign-up form has no email.")))
            << tryLater;
    }

    void signUpErrorTextCarriesTheBackendCode()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, message);
        // The inner call must keep the exception's code in its text, since the outer one sees
        // nothing but that text.
        QCOMPARE(hl::signUpErrorMessage(hl::signUpErrorText(error)), message);
    }
};

HL_REGISTER_TEST(AccountChecksTest);
#include "tst_account_checks.moc"
