/*
 * Drives the profile dialog the way a user would, against a live test backend, and checks both
 * what the dialog shows and what ends up in the database and in file storage. A typical test
 * creates an account, signs in through AppSession, opens the dialog over a PageHost with
 * openDialog, edits fields or picks a picture, then clicks save or cancel. Closing is observed
 * through a QPointer that turns null once the dialog is deleted, and stored values are read back
 * with column. The tests share one backend, which is reset before each of them.
 */
#include "features/accounts/views/profile_avatar.h"
#include "features/accounts/views/user_profile_screen.h"
#include "features/accounts/views/validated_field.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/backend/stopped_backend.h"
#include "support/screenshot.h"
#include "support/sent_requests.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "ui/activity_spinner.h"
#include "ui/light_theme.h"
#include "ui/message_bar.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <optional>

#include <QCoroTask>

using hl::UserProfileScreen;
using hl::test::AppSession;
using hl::test::LocalBackend;
using hl::test::PageHost;

namespace {

// The address the tests sign in with; it must be the one given to createAccount, or signIn has no
// such account to use.
const QString email = QStringLiteral("minji@example.com");

// Stands in for the file chooser's answer. The path is taken by value because a coroutine keeps
// its parameters in its own frame, where a reference could outlive the caller's string.
QCoro::Task<std::optional<QString>> pickedFile(QString path)
{
    co_return path;
}

// A small picture of one colour, as a PNG file in `folder`.
QString writePicture(const QTemporaryDir &folder, const QString &name, const QColor &colour)
{
    // One flat colour in a lossless format, so a single pixel read back later is enough to tell
    // which picture is shown.
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = QDir(folder.path()).filePath(name);
    image.save(path);
    return path;
}

// Gives the raw bytes rather than a decoded image, so an upload can be compared byte for byte with
// the file it came from.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Reads one profile column as text, whatever its type, so a boolean comes back as "true" or
// "false". The column name is pasted into the statement because SQL parameters can hold only
// values; the id is bound as $1. Pass only literal column names.
QString column(const QString &userId, const QString &name)
{
    return LocalBackend::instance().sqlValue(
        QStringLiteral("select %1::text from private.user_profiles where id = $1").arg(name), {userId});
}

// The signed-in user's dialog over a page, once it shows the profile.
UserProfileScreen *openDialog(PageHost &host)
{
    // The caller must be signed in already: without a user the dialog stays in its "loading" state
    // and the second wait below runs out.
    UserProfileScreen *dialog = UserProfileScreen::showFor(hl::test::providers(), &host);
    if (!QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    // Being on screen does not mean the profile has loaded, so the state is awaited for up to 10
    // seconds. Either wait failing gives nullptr, which callers check with QVERIFY before they
    // touch the dialog.
    if (!hl::test::waitUntil([dialog] { return dialog->shownState() == QLatin1String("profile"); }, 10000))
        return nullptr;
    return dialog;
}

// Where `widget` lies in `ancestor`.
QRect boxIn(const QWidget *widget, const QWidget *ancestor)
{
    // mapTo works only up the parent chain, so `ancestor` has to be a parent of `widget`, direct
    // or not. Boxes mapped to the same ancestor can be compared with each other.
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

void pick(UserProfileScreen &dialog, const QString &path)
{
    // The picker has to be replaced before the click, since the click is what asks for a file. The
    // lambda holds its own copy of the path and so does not depend on the caller's string.
    dialog.setImagePicker([path](QWidget *) { return pickedFile(path); });
    dialog.avatar()->pickButton()->click();
}

} // namespace

class UserProfileDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { hl::applyLightTheme(*qApp); }
    // QTest calls this before each test function and again before each data row, so accounts and
    // names made by one row cannot clash with those of the next.
    void init() { LocalBackend::instance().reset(); }

    void waitsForTheSignedInUser()
    {
        hl::test::createAccount(email, QStringLiteral("minji"));
        AppSession app;
        PageHost host(new QWidget);
        // Opened before anyone signs in, on purpose: openDialog would wait for a profile that
        // cannot come yet.
        QPointer<UserProfileScreen> dialog = UserProfileScreen::showFor(hl::test::providers(), &host);
        QCOMPARE(dialog->shownState(), QStringLiteral("loading"));
        // Signing in is the only thing that happens between "loading" and "profile", so the open
        // dialog must notice the new user by itself.
        app.signIn(email);
        QTRY_COMPARE(dialog->shownState(), QStringLiteral("profile"));
        QCOMPARE(dialog->nicknameField()->text(), QStringLiteral("minji"));
        // The address appears as the placeholder of a disabled field, not as its text, so text()
        // would not find it.
        QCOMPARE(dialog->emailField()->placeholderText(), email);
        QVERIFY(!dialog->emailField()->isEnabled());
        QVERIFY(!dialog->avatar()->showsPicture());
        // 30% of 1150 by 80% of 700, that is 345 by 560. Rounding matters because 0.3 has no exact
        // binary form and a product just under 345 would otherwise be cut to 344.
        QCOMPARE(dialog->size(), QSize(qRound(1150 * 0.3), qRound(700 * 0.8)));
        // The returned text describes what is wrong with the picture; empty means nothing was
        // found.
        const QString problem = hl::test::checkedScreenshot(*dialog, QStringLiteral("profile_dialog.png"),
                                                            QStringLiteral("프로필 편집"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void savesNameAndAvatar()
    {
        const QString userId = hl::test::createAccount(email, QStringLiteral("minji"));
        // Must live until the end of the test: the files in it are read again after the upload, to
        // compare with what was stored.
        QTemporaryDir pictures;
        const QString red = writePicture(pictures, QStringLiteral("red.png"), Qt::red);
        AppSession app;
        app.signIn(email);
        PageHost host(new QWidget);
        QPointer<UserProfileScreen> dialog = openDialog(host);
        QVERIFY(dialog);

        dialog->nicknameField()->lineEdit()->setText(QStringLiteral("민지"));
        dialog->realNameField()->lineEdit()->setText(QStringLiteral("김민지"));
        pick(*dialog, red);
        QTRY_VERIFY(dialog->avatar()->showsPicture());
        // Picking a picture must not reload the form and lose what was typed before it.
        QCOMPARE(dialog->nicknameField()->text(), QStringLiteral("민지"));
        dialog->saveButton()->click();
        // The upload and the write take a moment: the button shows it and takes no second tap.
        QVERIFY(!dialog->saveButton()->isEnabled());
        QVERIFY(dialog->saveButton()->findChild<hl::ActivitySpinner *>()->isVisible());

        // The dialog is deleted after a successful save, which clears the QPointer. That is also
        // the signal that the database and storage can be read.
        QTRY_VERIFY(!dialog);
        QCOMPARE(host.messageBarText(), QStringLiteral("프로필 업로드에 성공했습니다"));
        QCOMPARE(column(userId, QStringLiteral("user_name")), QStringLiteral("민지"));
        QCOMPARE(column(userId, QStringLiteral("real_name")), QStringLiteral("김민지"));
        QCOMPARE(column(userId, QStringLiteral("has_avatar")), QStringLiteral("true"));
        const QUrl avatarUrl(column(userId, QStringLiteral("avatar_url")));
        // The object's name is made from the user id alone, with no file name or extension in it,
        // which is why a later picture lands on the same address.
        QCOMPARE(avatarUrl.path(), QStringLiteral("/storage/v1/object/public/avatars/avatar_") + userId);
        const hl::test::HttpReply stored = LocalBackend::instance().request("GET", avatarUrl.path());
        // The same bytes come back, so the picture is uploaded as it is, neither scaled nor
        // encoded again.
        QCOMPARE(stored.body, fileContent(red));
        QVERIFY(QString::fromUtf8(stored.header("Cache-Control")).contains(QStringLiteral("3600")));
        QCOMPARE(stored.header("Content-Type"), QByteArray("image/png"));

        // A second picture replaces the first under the same name, and the dialog shows the stored one.
        const QString blue = writePicture(pictures, QStringLiteral("blue.png"), Qt::blue);
        dialog = openDialog(host);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->avatar()->showsPicture());
        // Red at this point can only come from storage, because this is a new dialog and nothing
        // has been picked in it.
        QCOMPARE(dialog->avatar()->image().pixelColor(0, 0), QColor(Qt::red));
        pick(*dialog, blue);
        dialog->saveButton()->click();
        QTRY_VERIFY(!dialog);
        // An unchanged address alone would not prove the replacement, so the content behind it is
        // compared with the blue file as well.
        QCOMPARE(QUrl(column(userId, QStringLiteral("avatar_url"))), avatarUrl);
        QCOMPARE(LocalBackend::instance().request("GET", avatarUrl.path()).body, fileContent(blue));
    }

    void emptyNicknameKeepsTheNameAndEmptyRealNameIsStored()
    {
        const QString userId = hl::test::createAccount(email, QStringLiteral("minji"));
        // Gives the account a real name and a phone number before the dialog loads. The first is
        // there to be cleared, the second to show that a save leaves alone what the dialog does
        // not edit.
        LocalBackend::instance().sql(
            QStringLiteral("update public.users set real_name = 'Kim', phone_number = "
                           "'010-1234' where id = $1"),
            {userId});
        AppSession app;
        app.signIn(email);
        PageHost host(new QWidget);
        QPointer<UserProfileScreen> dialog = openDialog(host);
        QVERIFY(dialog);
        // Confirms that the prepared name was loaded; otherwise clearing the field would change
        // nothing and the test would prove nothing.
        QCOMPARE(dialog->realNameField()->text(), QStringLiteral("Kim"));
        dialog->nicknameField()->lineEdit()->clear();
        dialog->realNameField()->lineEdit()->clear();
        dialog->saveButton()->click();

        QTRY_VERIFY(!dialog);
        // The two empty fields are treated differently: an empty nickname leaves "minji" in place,
        // while an empty real name overwrites "Kim".
        QCOMPARE(column(userId, QStringLiteral("user_name")), QStringLiteral("minji"));
        QCOMPARE(column(userId, QStringLiteral("real_name")), QString(""));
        QCOMPARE(column(userId, QStringLiteral("phone_number")), QStringLiteral("010-1234"));
        // With no picture picked, the column holds the literal word "undefined", so has_avatar is
        // what tells whether there is a picture.
        QCOMPARE(column(userId, QStringLiteral("avatar_url")), QStringLiteral("undefined"));
        QCOMPARE(column(userId, QStringLiteral("has_avatar")), QStringLiteral("false"));
    }

    // A save that fails is told on the dialog, which stays open with what the user typed: a user name
    // another profile has as a duplicate, anything else (a write that changed no row included) with
    // its own text. Nothing is reported as saved.
    void failedSaveIsToldAndKeepsTheDialog_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("cause"); // "", "row gone", "refused" or "stopped"
        // What the bar says: the product's words and, where the user can act on it, why; never the
        // backend's message, which goes to the log.
        QTest::addColumn<QString>("shown");
        // No cause is set here: the clash comes from the second account, "junho", which the test
        // creates before opening the dialog.
        QTest::addRow("name of another user")
            << QStringLiteral("junho") << QString()
            << QStringLiteral("프로필 업로드에 실패했습니다. 중복된 닉네임은 허용되지 않습니다");
        QTest::addRow("row gone, nothing changed")
            << QStringLiteral("민지") << QStringLiteral("row gone")
            << QStringLiteral("프로필 업로드에 실패했습니다. 다시 시도해 주세요.");
        QTest::addRow("writes refused") << QStringLiteral("민지") << QStringLiteral("refused")
                                        << QStringLiteral("프로필 업로드에 실패했습니다. 권한이 없습니다.");
        QTest::addRow("backend stopped")
            << QStringLiteral("민지") << QStringLiteral("stopped")
            << QStringLiteral("프로필 업로드에 실패했습니다. 서버에 연결할 수 없습니다. 다시 시도해 주세요.");
    }

    void failedSaveIsToldAndKeepsTheDialog()
    {
        QFETCH(QString, nickname);
        QFETCH(QString, cause);
        QFETCH(QString, shown);
        const QString userId = hl::test::createAccount(email, QStringLiteral("minji"));
        hl::test::createAccount(QStringLiteral("junho@example.com"), QStringLiteral("junho"));
        AppSession app;
        app.signIn(email);
        PageHost host(new QWidget);
        QPointer<UserProfileScreen> dialog = openDialog(host);
        QVERIFY(dialog);
        dialog->nicknameField()->lineEdit()->setText(nickname);
        dialog->realNameField()->lineEdit()->setText(QStringLiteral("김민지"));

        // Declared outside the block below so that the text outlives the simulated failure.
        QString told;
        {
            // Both faults last as long as these objects and end with the block, so the backend can
            // be queried again further down. They start only after openDialog, which needs a
            // working backend to load the profile.
            std::optional<hl::test::StoppedBackend> stopped;
            std::optional<hl::test::RefusedPrivilege> refused;
            if (cause == QLatin1String("stopped"))
                stopped.emplace();
            else if (cause == QLatin1String("refused"))
                refused.emplace(QStringLiteral("update"), QStringLiteral("public.users"));
            else if (cause == QLatin1String("row gone"))
                LocalBackend::instance().sql(
                    QStringLiteral("delete from private.user_profiles where id = $1"), {userId});
            dialog->saveButton()->click();
            QVERIFY(!dialog->saveButton()->isEnabled());
            // The assignment sits inside the condition, so each poll stores the latest bar text
            // and the loop ends on the first one that is not empty. The limit is 15 seconds, well
            // above QTest's default of 5.
            QTRY_VERIFY_WITH_TIMEOUT(!(told = hl::test::messageBarText(dialog)).isEmpty(), 15000);
        }

        QCOMPARE(told, shown);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        // The button was disabled while saving; it must come back, or the user could not try
        // again.
        QVERIFY(dialog->saveButton()->isEnabled());
        QCOMPARE(dialog->nicknameField()->text(), nickname);
        QCOMPARE(dialog->realNameField()->text(), QStringLiteral("김민지"));
        // Searches the page under the dialog too, since that is where a successful save puts its
        // message.
        for (const QLabel *bar : host.findChildren<QLabel *>(QStringLiteral("messageBarText")))
            QVERIFY(bar->text() != QStringLiteral("프로필 업로드에 성공했습니다"));
        // The bar has room of its own in the dialog: it covers neither button.
        const auto *bar = dialog->findChild<hl::MessageBar *>(QStringLiteral("messageBar"));
        QVERIFY(bar && bar->isVisible());
        // Showing the bar changes the layout, and Qt may put off the new geometry until later.
        // Activating it now makes the boxes measured below the final ones.
        dialog->layout()->activate();
        const QRect barBox = boxIn(bar, dialog);
        QVERIFY(dialog->rect().contains(barBox));
        for (const QPushButton *button : {dialog->cancelButton(), dialog->saveButton()}) {
            const QRect buttonBox = boxIn(button, dialog);
            QVERIFY(button->isVisible());
            QVERIFY(dialog->rect().contains(buttonBox));
            QVERIFY2(!barBox.intersects(buttonBox), qPrintable(button->text()));
        }
        // In the "row gone" case the profile was deleted, so there is no name left to compare.
        if (cause != QLatin1String("row gone"))
            QCOMPARE(column(userId, QStringLiteral("user_name")), QStringLiteral("minji"));
        const QString problem = hl::test::checkedScreenshot(
            *dialog, QStringLiteral("profile_dialog_failed.png"), QStringLiteral("닉네임"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void cancelDiscardsTheEdits()
    {
        const QString userId = hl::test::createAccount(email, QStringLiteral("minji"));
        AppSession app;
        app.signIn(email);
        PageHost host(new QWidget);
        QPointer<UserProfileScreen> dialog = openDialog(host);
        QVERIFY(dialog);
        // Starts counting before the cancelled edit, so a write sent by the cancel would bring the
        // total at the end to 2 instead of 1.
        const hl::test::SentRequests sent;
        dialog->nicknameField()->lineEdit()->setText(QStringLiteral("changed"));
        dialog->cancelButton()->click();
        QTRY_VERIFY(!dialog);
        QCOMPARE(column(userId, QStringLiteral("user_name")), QStringLiteral("minji"));
        // Saved the next time, the later nickname is the only write the backend gets.
        QPointer<UserProfileScreen> again = openDialog(host);
        // A second dialog makes the check stronger: an edit kept from the cancelled one would be
        // written together with this save or ahead of it.
        QVERIFY(again);
        again->nicknameField()->lineEdit()->setText(QStringLiteral("later"));
        again->saveButton()->click();
        QTRY_VERIFY(!again);
        QCOMPARE(column(userId, QStringLiteral("user_name")), QStringLiteral("later"));
        QCOMPARE(sent.count(QStringLiteral("PATCH"), QStringLiteral("/rest/v1/users")), 1);
    }
};

HL_REGISTER_TEST(UserProfileDialogTest);
#include "tst_user_profile_dialog.moc"
