/*
 * Runs the board's post dialogs on a local backend and checks both what they show and what reaches
 * the database and the picture storage. A test signs its users in on clients of their own, opens a
 * dialog through OpenDialog, and acts on it with dropped files, clicks and mouse drags. Saved
 * posts are read back through SQL, HTTP or a second user's client, so a dialog that merely looks
 * right does not pass. Saving and loading finish asynchronously, hence the polled waits after a
 * click. Sign-in has to be awaited before a dialog is opened, and the backend is emptied before
 * each test function.
 */
#include "features/accounts/view_models/auth_state.h"
#include "features/board/models/board_model.h"
#include "features/board/models/board_post_images.h"
#include "features/board/repo/board_repository.h"
#include "features/board/view_models/board_clock.h"
#include "features/board/view_models/board_view_model.h"
#include "features/board/views/board_detail_screen.h"
#include "features/board/views/board_post_dialog.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/board/board_user.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/glyph.h"
#include "ui/message_bar.h"
#include "ui/richtext/rich_text_controller.h"
#include "ui/richtext/rich_text_editor.h"
#include "ui/theme_colors.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using hl::BoardModel;
using hl::test::BoardUser;
using hl::test::LocalBackend;

namespace {

// Upper bound for one polled wait. The QTRY macros go on as soon as their condition holds, so a
// passing run does not spend this time.
constexpr int saveTimeoutMs = 20000;

// A small picture file of its own colour, so that each upload's bytes differ.
QString pictureFile(const QTemporaryDir &dir, const QString &name, Qt::GlobalColor colour)
{
    // A new QImage has undefined pixels, so the fill below is what makes the bytes depend on the
    // colour alone.
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    // No format is passed, so Qt picks it from the extension: a .png name gives a PNG file, .jpg
    // and .jpeg give JPEG files.
    image.save(path);
    return path;
}

// The bytes on disk, to compare with what the storage serves. A file that cannot be opened gives
// an empty array instead of an error.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits until the user's client knows who is signed in, as the board page does before any dialog.
void waitForSignIn(BoardUser &user)
{
    // The subscription has a name so that it lasts through the wait below; a discarded temporary
    // would end at this line.
    const hl::Subscription watch = user.providers().watch(hl::authStateProvider, [] {});
    // There are two layers of "nothing" here: no value yet, and a value that says nobody is signed
    // in. value_or(std::nullopt) folds the first into the second, so the wait ends only once there
    // is a user. The macro ends in a plain return on failure, which is why this helper returns
    // void.
    QTRY_VERIFY_WITH_TIMEOUT(
        user.providers().read(hl::authStateProvider).valueOrNull().value_or(std::nullopt), saveTimeoutMs);
}

// The dialog over a window of the size the app opens with.
template<typename Dialog>
struct OpenDialog
{
    // Passes its arguments on to the dialog's constructor and adds the host window as the last
    // one, so a Dialog type used here must take its parent last.
    template<typename... Args>
    explicit OpenDialog(Args &&...args)
    {
        host.resize(1280, 900);
        host.show();
        dialog = new Dialog(std::forward<Args>(args)..., &host);
        dialog->show();
        // The widgets are looked up by object name. A dialog that has no child of that name and
        // type leaves the pointer null, so a test may use just those its dialog really has.
        title = dialog->template findChild<QLineEdit *>(QStringLiteral("postTitle"));
        gallery = dialog->template findChild<QComboBox *>(QStringLiteral("postGallery"));
        save = dialog->template findChild<QPushButton *>(QStringLiteral("postSave"));
        editor = dialog->template findChild<hl::richtext::RichTextEditor *>(QStringLiteral("postBody"));
    }

    // The text of the dialog's message bar, or an empty string while there is no bar. That makes
    // it fit for polling from before the bar has appeared.
    QString message() const
    {
        const auto *bar = dialog->template findChild<hl::MessageBar *>(QStringLiteral("messageBar"));
        return bar ? bar->text() : QString();
    }

    // Parent of the dialog and so its owner: a dialog still there at the end of a test is deleted
    // together with this window.
    QWidget host;
    // Turns null by itself when the dialog is deleted, which lets a test ask whether a dialog has
    // closed without knowing whether it was hidden or destroyed. The plain pointers below have no
    // such protection and must not be used once the dialog may be gone.
    QPointer<Dialog> dialog;
    QLineEdit *title = nullptr;
    QComboBox *gallery = nullptr;
    QPushButton *save = nullptr;
    hl::richtext::RichTextEditor *editor = nullptr;
};

// Reads the post's content as the database holds it, not as a dialog shows it. Text that is no
// JSON array comes out as an empty array, so a missing post shows up as zero pictures in the
// checks that follow.
QJsonArray storedContent(const QString &title)
{
    const QString text = LocalBackend::instance().sqlValue(
        QStringLiteral("select content::text from public.boards where title = $1"), {title});
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

// The common start of the public addresses of board pictures. Tests check it as a prefix and also
// cut it off by length to get the object's name within the bucket.
QString boardImagesAddress()
{
    return LocalBackend::instance().url().toString() +
           QStringLiteral("/storage/v1/object/public/board_images/");
}

} // namespace

// Writing and editing posts with pictures: every picture is uploaded at save under a name of its own
// that tells nothing of its author, and a failed save keeps the post and says why.
class BoardPostDialogsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row. The counts over whole
    // tables below rely on it, as they have no condition that would leave out rows of an earlier
    // test.
    void init() { LocalBackend::instance().reset(); }

    // Follows an anonymous post from the drop to the second user: first the editor's sources, then
    // the stored rows and objects, then what bob can fetch with his own token.
    void anonymousPostWithTwoDroppedImagesHidesItsAuthor()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        waitForSignIn(alice);
        QTemporaryDir dir;
        const QString red = pictureFile(dir, QStringLiteral("red.png"), Qt::red);
        // The capital extension is deliberate test input: the source list checked below must
        // contain this file too.
        const QString blue = pictureFile(dir, QStringLiteral("Blue.PNG"), Qt::blue);

        // The flag and the alias given here come back from the database further down as
        // "true/ghost".
        OpenDialog<hl::BoardAddDialog> add(alice.providers(), true, QStringLiteral("ghost"));
        add.title->setText(QStringLiteral("사진 두 장"));
        add.gallery->setCurrentIndex(1);
        // The second address names a file that was never written. The drop has to leave it out, so
        // the editor holds red and, after the next drop, blue behind it.
        add.dialog->dropFiles(
            {QUrl::fromLocalFile(red), QUrl::fromLocalFile(dir.filePath(QStringLiteral("ignored.png")))});
        add.dialog->dropFiles({QUrl::fromLocalFile(blue)});
        QCOMPARE(hl::imageSources(add.editor->controller()->document().toJson()), (QStringList{red, blue}));
        const QString problem = hl::test::checkedScreenshot(*add.dialog, QStringLiteral("board_new_post.png"),
                                                            QStringLiteral("게시판 선택"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // The handler runs inside click(), before control returns to the event loop, so the
        // disabled button can be checked on the next line without waiting.
        add.save->click();
        // The button takes no second press meanwhile: one post, two pictures.
        QVERIFY(!add.save->isEnabled());
        add.save->click();
        // Closing may hide the dialog or delete it. The null test stands first so that isVisible()
        // is not called through a null pointer.
        QTRY_VERIFY_WITH_TIMEOUT(add.dialog.isNull() || !add.dialog->isVisible(), saveTimeoutMs);

        auto &backend = LocalBackend::instance();
        QCOMPARE(backend.sqlValue(QStringLiteral("select count(*) from public.boards")), QStringLiteral("1"));
        // Counts objects in all buckets, so a picture uploaded twice or put in another bucket
        // would raise the number above 2.
        QCOMPARE(backend.sqlValue(QStringLiteral("select count(*) from storage.objects")),
                 QStringLiteral("2"));
        const QStringList images = hl::imageSources(storedContent(QStringLiteral("사진 두 장")));
        QCOMPARE(images.size(), 2);
        QVERIFY(images.first() != images.last());
        // Collects the object names in one comma-separated string, because sqlValue hands back a
        // single value; it is split again in the loop.
        const QString objects =
            backend.sqlValue(QStringLiteral("select string_agg(name, ',' order by name) from storage.objects "
                                            "where bucket_id = 'board_images'"));
        for (const QString &image : images) {
            QVERIFY2(image.startsWith(boardImagesAddress()), qPrintable(image));
            // What remains after the prefix is the name within the bucket, and that must be one of
            // the stored objects. So the post points at a picture that exists, not just at a
            // well-formed address.
            const QString name = image.mid(boardImagesAddress().size());
            QVERIFY(objects.split(u',').contains(name));
            QVERIFY2(!name.contains(alice.id()) && !name.contains(u"alice"), qPrintable(name));
        }
        QCOMPARE(backend.sqlValue(QStringLiteral("select is_anonymous::text || '/' || anonymous_name "
                                                 "from public.boards where title = '사진 두 장'")),
                 QStringLiteral("true/ghost"));

        // bob sees the post and both pictures...
        for (int i = 0; i < 2; ++i) {
            // request() is given a path, so the backend's own address is cut off the front of the
            // picture's full address.
            const hl::test::HttpReply picture =
                backend.request("GET", images.at(i).mid(backend.url().toString().size()), {}, bob.token());
            QCOMPARE(picture.status, 200);
            // The stored order is the order of the drops, so index 0 pairs with red and index 1
            // with blue. Equal bytes also show that the upload did not re-encode the picture.
            QCOMPARE(picture.body, bytesOf(i == 0 ? red : blue));
        }
        // ...but nothing names alice: not the post, not a listing of the pictures, not the live list.
        const hl::test::HttpReply post = backend.request(
            "GET", QStringLiteral("/rest/v1/board_posts?select=creator_id,is_mine,anonymous_name"), {},
            bob.token());
        // Compares the whole answer, so an extra row fails as well as a filled creator_id. The
        // creator must come as null, not merely as some other id.
        QCOMPARE(QJsonDocument::fromJson(post.body).array(),
                 (QJsonArray{QJsonObject{{QStringLiteral("creator_id"), QJsonValue::Null},
                                         {QStringLiteral("is_mine"), false},
                                         {QStringLiteral("anonymous_name"), QStringLiteral("ghost")}}}));
        // An empty prefix asks for the bucket from its top. The expected answer is a success with
        // an empty list, not an error, although two objects are stored.
        const hl::test::HttpReply listing = backend.request(
            "POST", QStringLiteral("/storage/v1/object/list/board_images"),
            QByteArray(R"({"prefix":"","limit":100})"), bob.token(), {{"Content-Type", "application/json"}});
        QCOMPARE(listing.status, 200);
        QCOMPARE(QJsonDocument::fromJson(listing.body).array(), QJsonArray());
        QVERIFY(!listing.body.contains(alice.id().toUtf8()));
        const hl::Subscription live = bob.providers().watch(hl::boardStreamProvider, [] {});
        // While the stream has no value yet, the empty list stands in and gives size 0, so loading
        // and "no posts" both keep the wait going.
        QTRY_COMPARE_WITH_TIMEOUT(
            bob.providers().read(hl::boardStreamProvider).valueOrNull().value_or(QList<BoardModel>()).size(),
            1, saveTimeoutMs);
        const BoardModel seen = bob.providers().read(hl::boardStreamProvider).value().first();
        QCOMPARE(seen.creatorId, std::nullopt);
        QCOMPARE(hl::imageSources(seen.content), images);
    }

    // Stores a post with two pictures, replaces the first in the edit dialog and compares the
    // stored addresses before and after. An unchanged address for the second shows that saving an
    // edit does not upload kept pictures again.
    void editingOneImageKeepsTheOthersAddress()
    {
        BoardUser alice(QStringLiteral("alice"));
        waitForSignIn(alice);
        QTemporaryDir dir;
        const QString first = pictureFile(dir, QStringLiteral("first.png"), Qt::red);
        const QString second = pictureFile(dir, QStringLiteral("second.jpg"), Qt::green);
        const QString replacement = pictureFile(dir, QStringLiteral("third.jpeg"), Qt::yellow);
        const QDateTime now = QDateTime::currentDateTime();
        const QJsonObject firstImage{
            {QStringLiteral("insert"), QJsonObject{{QStringLiteral("image"), first}}}};
        const QJsonObject secondImage{
            {QStringLiteral("insert"), QJsonObject{{QStringLiteral("image"), second}}}};
        // The content starts with local file paths as picture sources, and the same paths go to
        // insertBoardData as the files to upload. By position the first picture is at 0, the three
        // characters of the text at 1 to 3, and the second picture at 4.
        const BoardModel draft{
            .title = QStringLiteral("고칠 글"),
            .boardName = hl::tabs.at(2),
            .content =
                QJsonArray{firstImage, QJsonObject{{QStringLiteral("insert"), QStringLiteral("사이\n")}},
                           secondImage},
            .creatorId = alice.id(),
            .createdAt = now,
            .updatedAt = now,
        };
        hl::test::waitFor(
            alice.providers().notifier(hl::boardProvider)->insertBoardData(draft, {first, second}));
        const QStringList before = hl::imageSources(storedContent(QStringLiteral("고칠 글")));
        QCOMPARE(before.size(), 2);
        const QString id = LocalBackend::instance().sqlValue(
            QStringLiteral("select id from public.boards where title = '고칠 글'"));
        // Loaded through the repository, so the dialog starts from the stored addresses and not
        // from the draft's local paths.
        const std::optional<BoardModel> post =
            hl::test::waitFor(alice.providers().read(hl::boardRepo)->getBoardById(id));
        QVERIFY(post);

        OpenDialog<hl::BoardEditDialog> edit(alice.providers(), *post);
        QCOMPARE(edit.gallery->currentText(), hl::tabs.at(2));
        // The first picture is replaced by a new one.
        edit.editor->controller()->updateSelection(0, 1);
        // A picture counts as one position in the document, so the selection from 0 to 1 covers
        // exactly the first one. The drop takes its place, which is why two pictures and not three
        // are expected afterwards.
        edit.dialog->dropFiles({QUrl::fromLocalFile(replacement)});
        edit.save->click();
        QTRY_VERIFY_WITH_TIMEOUT(edit.dialog.isNull() || !edit.dialog->isVisible(), saveTimeoutMs);

        const QStringList after = hl::imageSources(storedContent(QStringLiteral("고칠 글")));
        QCOMPARE(after.size(), 2);
        QCOMPARE(after.last(), before.last());
        QVERIFY(after.first() != before.first());
        // Guards against a mix-up in which the new first picture is given the address of the kept
        // second one.
        QVERIFY(after.first() != before.last());
        QVERIFY(after.first().startsWith(boardImagesAddress()));
        const hl::test::HttpReply picture = LocalBackend::instance().request(
            "GET", after.first().mid(LocalBackend::instance().url().toString().size()));
        QCOMPARE(picture.body, bytesOf(replacement));
    }

    // A picture grows by its handle only up to 800 by 600; a post opened again shows each picture at
    // 300 by 200, whatever size was stored with it (which stays stored until it is resized).
    void picturesResizeWithinTheirBoundsAndReopenAtTheirFirstSize()
    {
        BoardUser alice(QStringLiteral("alice"));
        waitForSignIn(alice);
        QTemporaryDir dir;
        const QString path = pictureFile(dir, QStringLiteral("grow.png"), Qt::blue);
        OpenDialog<hl::BoardAddDialog> add(alice.providers(), false, std::nullopt);
        add.dialog->dropFiles({QUrl::fromLocalFile(path)});
        // The picture is the sole thing dropped into an empty post, so it must sit at position 0,
        // which the calls to embedRect(0) rely on.
        const std::optional<qsizetype> at = add.editor->controller()->document().imagePosition(path);
        QCOMPARE(at, std::optional<qsizetype>(0));
        const QRectF box = add.editor->embedRect(0);
        QCOMPARE(box.size(), QSizeF(300, 200));
        QWidget *area = add.editor->viewport();
        // Aims 4 px inside the bottom right corner of the picture, where a press takes hold of its
        // resize handle.
        const QPoint handle = (box.bottomRight() - QPointF(4, 4)).toPoint();
        // The drag is far longer than needed: without limits, 300 by 200 would grow to about 2300
        // by 2200. The sizes below are therefore the bounds themselves and not the distance
        // dragged.
        const QPoint far = handle + QPoint(2000, 2000);
        // The mouse events go to the viewport because a scroll area's content receives them there,
        // and embedRect is used in the same coordinates.
        QTest::mousePress(area, Qt::LeftButton, {}, handle);
        QTest::mouseMove(area, far);
        QTest::mouseRelease(area, Qt::LeftButton, {}, far);
        const QJsonObject grown =
            add.editor->controller()->document().toJson().at(0).toObject().value("attributes").toObject();
        QCOMPARE(grown.value(QStringLiteral("width")).toDouble(), 800.0);
        QCOMPARE(grown.value(QStringLiteral("height")).toDouble(), 600.0);
        QCOMPARE(add.editor->embedRect(0).size(), QSizeF(800, 600));

        // 500 by 400 lies within the bounds but differs from the first size, so the test can tell
        // a picture shown at its stored size from one shown at 300 by 200.
        const QJsonObject stored{
            {QStringLiteral("insert"),
             QJsonObject{{QStringLiteral("image"), QString(boardImagesAddress() + "x.png")}}},
            {QStringLiteral("attributes"),
             QJsonObject{{QStringLiteral("width"), 500}, {QStringLiteral("height"), 400}}}};
        const QDateTime now = QDateTime::currentDateTime();
        // This post is never stored; the dialog is built from the model alone. Its picture address
        // has no uploaded object behind it, so the size checked below cannot come from a loaded
        // picture.
        const BoardModel post{.id = QStringLiteral("1"),
                              .title = QStringLiteral("그림 글"),
                              .boardName = hl::tabs.at(2),
                              .content = QJsonArray{stored, QJsonObject{{QStringLiteral("insert"), "\n"}}},
                              .creatorId = alice.id(),
                              .createdAt = now,
                              .updatedAt = now};
        OpenDialog<hl::BoardEditDialog> edit(alice.providers(), post);
        QCOMPARE(edit.editor->embedRect(0).size(), QSizeF(300, 200));
        // Opening alone must not rewrite the document: the attributes still read 500 by 400
        // although the picture is drawn smaller.
        QCOMPARE(edit.editor->controller()->document().toJson().at(0).toObject().value("attributes"),
                 stored.value(QStringLiteral("attributes")));
    }

    // While the author's profile loads, the author line spins; then it names the author.
    void theAuthorLineSpinsUntilTheAuthorIsKnown()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        waitForSignIn(alice);
        // In the content literal, C++ turns the double backslash into a single one, so PostgreSQL
        // receives the JSON escape for a newline inside the string and not a raw line break, which
        // JSON does not allow.
        const QString id = LocalBackend::instance().sqlValue(
            QStringLiteral("insert into public.boards (title, board_name, content, creator_id) "
                           "values ('밥의 글', $1, '[{\"insert\":\"본문\\n\"}]', $2) returning id"),
            {hl::tabs.at(2), bob.id()});
        const std::optional<BoardModel> post =
            hl::test::waitFor(alice.providers().read(hl::boardRepo)->getBoardById(id));
        QVERIFY(post);
        OpenDialog<hl::BoardDetailScreen> detail(alice.providers(), *post, false, std::nullopt);
        auto *author = detail.dialog->findChild<QLabel *>(QStringLiteral("postAuthor"));
        auto *loading = detail.dialog->findChild<QWidget *>(QStringLiteral("postAuthorLoading"));
        QVERIFY(loading);
        // Checked without a wait, right after the dialog is shown, because the spinner goes away
        // once the profile has arrived.
        QVERIFY(loading->isVisible());
        QVERIFY(!author->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(author->isVisible(), saveTimeoutMs);
        QCOMPARE(author->text(), QStringLiteral("bob"));
        QVERIFY(!loading->isVisible());
    }

    // The post's time counts on while it stays open: each minute it is counted again.
    void thePostsTimeAgesWhileItIsOpen()
    {
        BoardUser alice(QStringLiteral("alice"));
        BoardUser bob(QStringLiteral("bob"));
        waitForSignIn(alice);
        // The test's own clock. It is captured by reference below, so assigning to it later moves
        // the time the open dialog sees. It is declared ahead of the dialog and therefore outlives
        // it.
        QDateTime now = QDateTime::currentDateTimeUtc();
        alice.providers().overrideWith(
            hl::boardClock, [&now](hl::Ref &) { return std::function<QDateTime()>([&now] { return now; }); });
        // The post is given the test clock's time as its creation time, so its age starts at zero
        // whatever the backend's clock says.
        const QString id = LocalBackend::instance().sqlValue(
            QStringLiteral("insert into public.boards (title, board_name, content, creator_id, created_at, "
                           "updated_at) values ('방금 쓴 글', $1, '[{\"insert\":\"본문\\n\"}]', $2, $3, $3) "
                           "returning id"),
            {hl::tabs.at(2), bob.id(), now.toString(Qt::ISODateWithMs)});
        const std::optional<BoardModel> post =
            hl::test::waitFor(alice.providers().read(hl::boardRepo)->getBoardById(id));
        QVERIFY(post);
        OpenDialog<hl::BoardDetailScreen> detail(alice.providers(), *post, false, std::nullopt);
        auto *time = detail.dialog->findChild<QLabel *>(QStringLiteral("postTime"));
        QCOMPARE(time->text(), QStringLiteral("방금전 작성됨"));

        auto *times = detail.dialog->findChild<QTimer *>(QStringLiteral("postTimes"));
        QVERIFY(times && times->isActive());
        // The interval is checked as a number, 60,000 ms, so that the test need not wait a minute
        // for the timer to fire.
        QCOMPARE(times->interval(), 60 * 1000);
        now = now.addSecs(61);
        // QTimer::timeout is a private signal, which test code cannot emit directly; calling it by
        // name through the meta-object fires it at once.
        QVERIFY(QMetaObject::invokeMethod(times, "timeout"));
        QCOMPARE(time->text(), QStringLiteral("1분전 작성됨"));
        // The age is now 61 + 7200 = 7261 seconds, or 2 hours and 1 minute, and the label shows
        // whole hours.
        now = now.addSecs(2 * 60 * 60);
        QVERIFY(QMetaObject::invokeMethod(times, "timeout"));
        QCOMPARE(time->text(), QStringLiteral("2시간전 작성됨"));
    }

    // Both rows run the same steps up to the changed title and part ways there: one presses save,
    // the other cancel.
    void anEditSavedFromThePostClosesBoth_data()
    {
        QTest::addColumn<bool>("saves");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }

    void anEditSavedFromThePostClosesBoth()
    {
        QFETCH(bool, saves);
        BoardUser alice(QStringLiteral("alice"));
        waitForSignIn(alice);
        // The post is stored as anonymous, while the screen below is opened with false and no
        // alias. The two differ on purpose, so that the final check can tell which of them an edit
        // keeps.
        const QString id = LocalBackend::instance().sqlValue(
            QStringLiteral("insert into public.boards (title, board_name, content, creator_id, is_anonymous, "
                           "anonymous_name) values ('처음 제목', $1, '[{\"insert\":\"본문\\n\"}]', $2, true, "
                           "'ghost') returning id"),
            {hl::tabs.at(2), alice.id()});
        const std::optional<BoardModel> post =
            hl::test::waitFor(alice.providers().read(hl::boardRepo)->getBoardById(id));
        QVERIFY(post);
        OpenDialog<hl::BoardDetailScreen> detail(alice.providers(), *post, false, std::nullopt);
        auto *editButton = detail.dialog->findChild<QToolButton *>(QStringLiteral("postEdit"));
        // Marked with a pencil.
        const QSize iconSize(20, 20);
        // QIcon has no equality operator, so both icons are drawn at the same size and their
        // pixels are compared.
        QCOMPARE(editButton->icon().pixmap(iconSize).toImage(),
                 hl::glyphIcon(hl::Glyph::Pencil, hl::theme::text).pixmap(iconSize).toImage());
        editButton->click();
        hl::BoardEditDialog *edit = nullptr;
        // The assignment sits inside the polled condition, so the pointer is looked up afresh on
        // each try and is set once the wait succeeds.
        QTRY_VERIFY_WITH_TIMEOUT((edit = detail.dialog->findChild<hl::BoardEditDialog *>()) != nullptr,
                                 saveTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(edit->isVisible(), saveTimeoutMs);
        auto *title = edit->findChild<QLineEdit *>(QStringLiteral("postTitle"));
        QCOMPARE(title->text(), QStringLiteral("처음 제목"));
        title->setText(QStringLiteral("고친 제목"));
        if (!saves) {
            edit->findChild<QPushButton *>(QStringLiteral("postCancel"))->click();
            // Waits until the edit dialog is destroyed and not just hidden: findChild would still
            // find a hidden one.
            QTRY_VERIFY_WITH_TIMEOUT(detail.dialog->findChild<hl::BoardEditDialog *>() == nullptr,
                                     saveTimeoutMs);
            QVERIFY(detail.dialog->isVisible());
            QCOMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select title from public.boards")),
                     QStringLiteral("처음 제목"));
            return;
        }
        edit->findChild<QPushButton *>(QStringLiteral("postSave"))->click();
        // Saving must close the detail screen as well, since it was opened with the post as it was
        // before the edit.
        QTRY_VERIFY_WITH_TIMEOUT(detail.dialog.isNull() || !detail.dialog->isVisible(), saveTimeoutMs);
        // The post keeps its anonymity and alias, whatever mode its author is in now.
        QCOMPARE(
            LocalBackend::instance().sqlValue(
                QStringLiteral("select title || '/' || is_anonymous::text || '/' || anonymous_name || '/' || "
                               "(creator_id = $1)::text from public.boards"),
                {alice.id()}),
            QStringLiteral("고친 제목/true/ghost/true"));
    }

    void aFailedSaveKeepsThePostAndSaysWhy_data()
    {
        QTest::addColumn<bool>("chooseGallery");
        QTest::addColumn<bool>("pictureGoesAway");
        QTest::addColumn<QString>("message");
        // The picture stays readable in this row and the gallery is chosen in the next, so either
        // row has a single cause for its failure.
        QTest::newRow("no gallery") << false << false << QStringLiteral("모든 필드를 채워주세요.");
        QTest::newRow("picture unreadable at save")
            << true << true << QStringLiteral("오류 발생: The image cannot be read: gone.png");
    }

    void aFailedSaveKeepsThePostAndSaysWhy()
    {
        QFETCH(bool, chooseGallery);
        QFETCH(bool, pictureGoesAway);
        QFETCH(QString, message);
        BoardUser alice(QStringLiteral("alice"));
        waitForSignIn(alice);
        QTemporaryDir dir;
        const QString picture = pictureFile(dir, QStringLiteral("gone.png"), Qt::red);

        OpenDialog<hl::BoardAddDialog> add(alice.providers(), false, std::nullopt);
        add.title->setText(QStringLiteral("남아야 할 제목"));
        if (chooseGallery)
            add.gallery->setCurrentIndex(0);
        add.dialog->dropFiles({QUrl::fromLocalFile(picture)});
        // Taken before the save, to show afterwards that the failure left the document as it was,
        // with its local picture path.
        const QJsonArray body = add.editor->controller()->document().toJson();
        if (pictureGoesAway)
            QVERIFY(QFile::remove(picture));
        // The picture was removed after the drop, not before it: a missing file would have been
        // skipped at the drop, and the save would have had nothing to fail on.
        add.save->click();

        // The message is awaited first and the button after it, each with a wait of its own, so
        // the test does not depend on which of the two changes first.
        QTRY_COMPARE_WITH_TIMEOUT(add.message(), message, saveTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(add.save->isEnabled(), saveTimeoutMs);
        QVERIFY(add.dialog->isVisible());
        QCOMPARE(add.title->text(), QStringLiteral("남아야 할 제목"));
        QCOMPARE(add.editor->controller()->document().toJson(), body);
        // The failed upload must not leave a post without its picture behind.
        QCOMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.boards")),
                 QStringLiteral("0"));
    }
};

// The class is defined in a .cpp file, so the moc output for its Q_OBJECT is included below, after
// the full definition.
HL_REGISTER_TEST(BoardPostDialogsTest);
#include "tst_board_post_dialogs.moc"
