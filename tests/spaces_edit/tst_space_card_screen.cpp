/*
 * Opens the detail view of a space in a plain window and drives it as a user would, by finding
 * widgets by object name and clicking them. The space comes from the edit fixture, and file rows
 * are mostly written straight into the database. Since the view loads asynchronously, a test waits
 * for the first widget that proves loading is over before it checks the rest. Helper objects
 * change process-wide state for as long as they live: the handlers for opened addresses, the
 * message handler and the file-size limit. They must therefore be kept in the narrowest scope that
 * works.
 */
#include "edit_fixture.h"
#include "features/spaces/repo/spaces_repository.h"
#include "features/spaces/views/note_content_dialog.h"
#include "features/spaces/views/space_card_screen.h"
#include "features/spaces/views/space_edit_dialog.h"
#include "features/spaces/views/space_file_card.h"
#include "features/spaces/views/space_members_dialog.h"
#include "features/spaces/views/space_person_row.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/message_bar.h"

#include <QByteArrayView>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <memory>

#include <sys/resource.h>

using hl::SpaceCardScreen;
using hl::test::EditFixture;
using hl::test::LocalBackend;

namespace {

// An upper bound for waits that depend on the backend; the waiting macros go on as soon as the
// condition holds. Waits for purely local changes use Qt Test's default.
constexpr int liveTimeoutMs = 20000;

// Records what the view hands to the system instead of opening it.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    // Qt finds the handler by its name, so open() has to stay a public slot with a single QUrl
    // parameter. One handler serves a scheme for the whole process, so two of these must not live
    // at once.
    OpenedUrls()
    {
        for (const char *scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // The handlers outlast a test unless they are taken back, and would then change what later
    // tests open.
    ~OpenedUrls() override
    {
        for (const char *scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

// Writes only the database row, with no stored object behind it, which is enough unless a test
// downloads the file. Empty optional texts become SQL null through nullif, so '' never stands for
// a missing address, title or author. The status is "processed"; tests that need a failed file
// change it afterwards.
void addRow(const QString &spaceId, const QString &fileId, const QString &name, const QString &ext,
            const QString &url = {}, const QString &title = {}, const QString &author = {})
{
    LocalBackend::instance().sql(
        QStringLiteral(
            "insert into public.space_files (file_id, space_id, file_name, file_ext, status, url, title, "
            "author) values ($1, $2, $3, $4, 'processed', nullif($5, ''), nullif($6, ''), "
            "nullif($7, ''))"),
        {fileId, spaceId, name, ext, url, title, author});
}

// The window may hold several bars, hidden ones among them. The first visible one counts, and none
// gives an empty text, so the call can be repeated while waiting.
QString barText(QWidget &window)
{
    const auto bars = window.findChildren<hl::MessageBar *>(QStringLiteral("messageBar"));
    for (hl::MessageBar *bar : bars) {
        if (bar->isVisible())
            return bar->text();
    }
    return {};
}

// Null while no such card exists. Look the card up again after the view has loaded its files anew
// rather than keeping the pointer, since the cards may have been replaced.
hl::SpaceFileCard *cardNamed(SpaceCardScreen &screen, const QString &name)
{
    for (hl::SpaceFileCard *card : screen.findChildren<hl::SpaceFileCard *>()) {
        if (card->file().fileName == name)
            return card;
    }
    return nullptr;
}

// The warnings of the product's logging areas while this lives; every message still reaches the
// handler that was there before.
class LoggedWarnings
{
public:
    // A Qt message handler is a plain function, so it reaches this object through a static
    // pointer. That pointer is set before the handler is installed, and it allows only one live
    // object at a time.
    LoggedWarnings()
    {
        listening = this;
        m_previous = qInstallMessageHandler(&LoggedWarnings::handle);
    }
    // The earlier handler is put back first; only then is the pointer it no longer needs cleared.
    ~LoggedWarnings()
    {
        qInstallMessageHandler(m_previous);
        listening = nullptr;
    }
    QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (!listening)
            return;
        // Other message types and foreign categories are passed on but not kept. A message without
        // a category is treated as having an empty one, which does not match.
        if (type == QtWarningMsg &&
            QByteArrayView(context.category ? context.category : "").startsWith("hl."))
            listening->lines.append(message);
        if (listening->m_previous)
            listening->m_previous(type, context, message);
    }
    static inline LoggedWarnings *listening = nullptr;
    QtMessageHandler m_previous = nullptr;
};

// Lets this process write no file larger than `bytes` while it lives: a write past it fails with
// EFBIG, as on a full disk, instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
    // The signal is ignored before the limit is lowered; in the other order a write in between
    // could end the process. The limit holds for all files this process writes, not just the
    // download.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedAction = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
        // without special rights.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undone in reverse: the limit goes back up before the signal gets its old action again.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedAction);
    }

private:
    rlimit m_saved{};
    void (*m_savedAction)(int) = nullptr;
};

} // namespace

// The detail view of a space against the local backend, offscreen.
class SpaceCardScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The owner's view of a members-only space: its facts, its members, its files by kind.
    void showsTheSpace()
    {
        EditFixture fixture;
        const QString spaceId = fixture.space().id;
        // Three members besides the owner, which is the number the badge and the dialog title must
        // show.
        for (const QString &name : {QStringLiteral("junho"), QStringLiteral("sora"), QStringLiteral("hana")})
            hl::test::waitFor(fixture.owner().repository().addMember(spaceId, fixture.user(name).id()));
        // Clients cannot move a creation time; the test does, past the guard that keeps it.
        LocalBackend::instance().sql(
            QStringLiteral("alter table public.spaces disable trigger spaces_keep_storage_id"));
        LocalBackend::instance().sql(
            QStringLiteral("update public.spaces set created_at = '2024-03-01T23:30:00+00:00' where id = $1"),
            {spaceId});
        // Switched on again before the view opens, so that the guard is missing for the one update
        // only.
        LocalBackend::instance().sql(
            QStringLiteral("alter table public.spaces enable trigger spaces_keep_storage_id"));
        // One row for each kind of card: document, table, video link and note. Nothing is opened
        // here, so no objects are uploaded.
        addRow(spaceId, QStringLiteral("1_1"), QStringLiteral("판례.pdf"), QStringLiteral("pdf"));
        addRow(spaceId, QStringLiteral("1_2"), QStringLiteral("목록.csv"), QStringLiteral("csv"));
        addRow(spaceId, QStringLiteral("youtube_abcdefghijk_1"), QStringLiteral("헌법 강의"),
               QStringLiteral("youtube"), QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk"),
               QStringLiteral("헌법 강의"), QStringLiteral("법학 채널"));
        addRow(spaceId, QStringLiteral("note_n1_1"), QStringLiteral("회의록"), QStringLiteral("note"));
        // Declared after the fixture and so destroyed before it, while the providers handed to the
        // screen still exist. The other tests keep the same order.
        QWidget window;
        window.resize(1400, 1000);
        window.show();

        auto *screen = new SpaceCardScreen(fixture.owner().providers(), &window, spaceId);
        screen->show();

        QTRY_VERIFY_WITH_TIMEOUT(screen->findChild<QLabel *>(QStringLiteral("spaceTitle")), liveTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(screen->findChildren<hl::SpaceFileCard *>().size(), 4, liveTimeoutMs);
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("spaceTitle"))->text(),
                 QStringLiteral("법률 자료"));
        // The time is shown as stored, in UTC. Turned into local time at UTC+9 it would read
        // 2024-03-02 08:30, so a late hour was a useful choice for telling the two apart.
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("spaceCreatedAt"))->text(),
                 QStringLiteral("2024-03-01 23:30"));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("spaceDescription"))->text(),
                 QStringLiteral("판례와 메모"));
        // The owner gets the edit button in place of the close button; the next test checks the
        // opposite.
        QVERIFY(screen->findChild<QPushButton *>(QStringLiteral("spaceEditButton")));
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("spaceCloseButton")));
        QCOMPARE(cardNamed(*screen, QStringLiteral("목록.csv"))
                     ->findChild<QLabel *>(QStringLiteral("fileType"))
                     ->text(),
                 QStringLiteral("CSV 파일"));
        QCOMPARE(cardNamed(*screen, QStringLiteral("회의록"))
                     ->findChild<QLabel *>(QStringLiteral("fileType"))
                     ->text(),
                 QStringLiteral("Note 파일"));
        QVERIFY(cardNamed(*screen, QStringLiteral("헌법 강의"))->isLink());
        // The first person row is the owner's. It exists before its name is known, hence the wait
        // for the text.
        auto *owner = screen->findChild<hl::SpacePersonRow *>();
        QTRY_COMPARE_WITH_TIMEOUT(owner->nameText(), QStringLiteral("minji"), liveTimeoutMs);

        auto *visibility = screen->findChild<QPushButton *>(QStringLiteral("spaceVisibility"));
        // Three, not four: the owner is not counted as a member.
        QCOMPARE(visibility->text(), QStringLiteral("멤버만 (3)"));
        // The result is a description of what is wrong with the picture, and empty when it is
        // fine.
        const QString problem = hl::test::checkedScreenshot(*screen, QStringLiteral("space_card_screen.png"),
                                                            QStringLiteral("저장된 파일"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        visibility->click();
        QTRY_VERIFY(screen->findChild<hl::SpaceMembersDialog *>());
        auto *members = screen->findChild<hl::SpaceMembersDialog *>();
        QCOMPARE(members->findChild<QLabel *>(QStringLiteral("membersTitle"))->text(),
                 QStringLiteral("멤버 목록 (3명)"));
        QCOMPARE(members->findChildren<hl::SpacePersonRow *>().size(), 3);
        // The rows show a loading text until the profile arrives. Waiting for it to change keeps
        // that text of the first row out of the picture.
        QTRY_VERIFY_WITH_TIMEOUT(members->findChildren<hl::SpacePersonRow *>().first()->nameText() !=
                                     u"로딩 중...",
                                 liveTimeoutMs);
        const QString membersProblem = hl::test::checkedScreenshot(
            *members, QStringLiteral("space_members_dialog.png"), QStringLiteral("멤버 목록 (3명)"));
        QVERIFY2(membersProblem.isEmpty(), qPrintable(membersProblem));
    }

    // Another user sees a close button and no edit button; a public space's badge lists nobody; an
    // empty description leaves out its section; no file says so.
    void othersSeeAReadOnlyView()
    {
        EditFixture fixture;
        hl::test::SpacesUser &viewer = fixture.user(QStringLiteral("junho"));
        // The fixture's own space is for members only and has a description, so a second one is
        // made that the viewer may read and that has none.
        const QString spaceId = fixture.owner().createSpace(
            {.title = QStringLiteral("공개 자료"), .visibility = QStringLiteral("public")});
        QWidget window;
        window.resize(1400, 1000);
        window.show();

        auto *screen = new SpaceCardScreen(viewer.providers(), &window, spaceId);
        screen->show();

        // This label comes only once the files are loaded, so the checks below for missing widgets
        // cannot pass merely because the view is still empty.
        QTRY_VERIFY_WITH_TIMEOUT(screen->findChild<QLabel *>(QStringLiteral("filesEmpty")), liveTimeoutMs);
        QVERIFY(screen->findChild<QPushButton *>(QStringLiteral("spaceCloseButton")));
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("spaceEditButton")));
        QVERIFY(!screen->findChild<QLabel *>(QStringLiteral("spaceDescription")));
        auto *visibility = screen->findChild<QPushButton *>(QStringLiteral("spaceVisibility"));
        QCOMPARE(visibility->text(), QStringLiteral("공개"));
        // With no member list to show, the badge is a plain label and must not be clickable.
        QVERIFY(!visibility->isEnabled());
    }

    // A space that cannot be read shows the error with "닫기".
    void aMissingSpaceShowsTheError()
    {
        EditFixture fixture;
        QWidget window;
        window.show();
        auto *screen = new SpaceCardScreen(fixture.owner().providers(), &window,
                                           QStringLiteral("00000000-0000-0000-0000-000000000000"));
        screen->show();

        QTRY_VERIFY_WITH_TIMEOUT(screen->findChild<QLabel *>(QStringLiteral("spaceError")), liveTimeoutMs);
        // Said in the product's words, not the backend's.
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("spaceError"))->text(),
                 QStringLiteral("공간을 불러올 수 없습니다. 삭제되었거나 볼 수 있는 권한이 없습니다."));
        screen->findChild<QPushButton *>(QStringLiteral("spaceErrorClose"))->click();
        // Checked without waiting: the button hides the view within the click.
        QVERIFY(!screen->isVisible());
    }

    // A space is listed as failed only when none of its files could be processed; each failed file
    // says so in either case.
    void failedFilesSaySo_data()
    {
        // The first file fails in both data rows; secondStatus is the state of the other file and
        // decides whether the space as a whole counts as failed.
        QTest::addColumn<QString>("secondStatus");
        QTest::addColumn<bool>("spaceFailed");
        QTest::newRow("every file failed") << QStringLiteral("error") << true;
        QTest::newRow("one of two failed") << QStringLiteral("processed") << false;
    }
    void failedFilesSaySo()
    {
        QFETCH(QString, secondStatus);
        QFETCH(bool, spaceFailed);
        EditFixture fixture;
        const QString spaceId = fixture.space().id;
        addRow(spaceId, QStringLiteral("1_1"), QStringLiteral("스캔.pdf"), QStringLiteral("pdf"));
        addRow(spaceId, QStringLiteral("youtube_abcdefghijk_1"), QStringLiteral("강의"),
               QStringLiteral("txt"), QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk"),
               QStringLiteral("강의"));
        // addRow stores every file as processed, so the states are set afterwards. The second
        // update takes every row except this one, which is right only because the table holds
        // nothing but these two files.
        LocalBackend::instance().sql(
            QStringLiteral("update public.space_files set status = 'error' where file_id = '1_1'"));
        LocalBackend::instance().sql(
            QStringLiteral("update public.space_files set status = $1 where file_id <> '1_1'"),
            {secondStatus});
        QWidget window;
        window.resize(1400, 1000);
        window.show();

        auto *screen = new SpaceCardScreen(fixture.owner().providers(), &window, spaceId);
        screen->show();
        QTRY_COMPARE_WITH_TIMEOUT(screen->findChildren<hl::SpaceFileCard *>().size(), 2, liveTimeoutMs);

        const auto *failure = screen->findChild<QLabel *>(QStringLiteral("spaceFailure"));
        // The label must be absent when the space has not failed, not just empty.
        QCOMPARE(failure != nullptr, spaceFailed);
        if (failure)
            QCOMPARE(failure->text(), QStringLiteral("처리 실패"));
        // An empty text stands for a card without a mark. The card itself must exist, which the
        // wait for two cards above has made sure of.
        const auto failedMark = [&](const QString &name) {
            const QLabel *mark = cardNamed(*screen, name)->findChild<QLabel *>(QStringLiteral("fileFailure"));
            return mark ? mark->text() : QString();
        };
        QCOMPARE(failedMark(QStringLiteral("스캔.pdf")), QStringLiteral("처리 실패"));
        // With one of two files failed, the good one carries no mark although its neighbour does.
        QCOMPARE(failedMark(QStringLiteral("강의")), spaceFailed ? QStringLiteral("처리 실패") : QString());
    }

    // Through the detail view's edit button: a link whose captions cannot be read is saved as a failed
    // entry, and the bar the view then shows tells which one, whole, inside the view.
    void aPartlyFailedSaveTellsWhichItemFailed()
    {
        EditFixture fixture;
        // The fake transcript service looks at this value when it is asked, so it works although
        // the server is already running.
        fixture.transcriptStatus = 500;
        const QString link = QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk");
        QWidget window;
        window.resize(1400, 1000);
        window.show();
        auto *screen = new SpaceCardScreen(fixture.owner().providers(), &window, fixture.space().id);
        screen->show();
        QTRY_VERIFY_WITH_TIMEOUT(screen->findChild<QPushButton *>(QStringLiteral("spaceEditButton")),
                                 liveTimeoutMs);

        screen->findChild<QPushButton *>(QStringLiteral("spaceEditButton"))->click();
        hl::SpaceEditDialog *dialog = nullptr;
        // The assignment is inside the condition because the macro evaluates it repeatedly until
        // the dialog is there and visible.
        QTRY_VERIFY((dialog = screen->findChild<hl::SpaceEditDialog *>()) && dialog->isVisible());
        // The dialog opens before it is ready to be used; the clicks below come only after it has
        // stopped being busy.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), liveTimeoutMs);
        dialog->findChild<QPushButton *>(QStringLiteral("addYouTubeCard"))->click();
        QTRY_VERIFY(dialog->findChild<QLineEdit *>(QStringLiteral("youtubeUrlField")));
        dialog->findChild<QLineEdit *>(QStringLiteral("youtubeUrlField"))->setText(link);
        dialog->findChild<QPushButton *>(QStringLiteral("youtubeAddButton"))->click();
        // Pressed right after the link is added, so the failure is met during the save and not
        // beforehand.
        dialog->findChild<QPushButton *>(QStringLiteral("editSaveButton"))->click();

        // The message has the number of failed items, the name of the item and the reason. The
        // link itself serves as the name, as the request for the transcript was refused.
        const QString told = QStringLiteral("공간은 저장되었지만 1개 항목을 처리하지 못했습니다 — ") + link +
                             QStringLiteral(": 영상의 자막을 가져오지 못했습니다");
        QTRY_COMPARE_WITH_TIMEOUT(barText(*screen), told, liveTimeoutMs);
        // The save keeps the entry, with status error and 0 chunks, so the user can see it and try
        // again.
        QCOMPARE(fixture.fileRows(), QStringList{link + QStringLiteral("|youtube|error|0")});
        // The view reads its files again after the save; the entry comes back marked failed.
        const auto failureMark = [&]() -> QString {
            const hl::SpaceFileCard *card = cardNamed(*screen, link);
            const auto *mark = card ? card->findChild<QLabel *>(QStringLiteral("fileFailure")) : nullptr;
            return mark && mark->isVisible() ? mark->text() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(failureMark(), QStringLiteral("처리 실패"), liveTimeoutMs);

        // Taken after the reload, so the checks below concern the bar as it stands over the newly
        // rendered content.
        hl::MessageBar *bar = screen->findChild<hl::MessageBar *>(QStringLiteral("messageBar"));
        const auto *text = bar->findChild<QLabel *>(QStringLiteral("messageBarText"));
        // heightForWidth() is what the wrapped text needs at its present width; a smaller label
        // would cut off the last lines. A text of three lines in a label two lines high fails
        // here.
        QVERIFY2(text->height() >= text->heightForWidth(text->width()),
                 qPrintable(QStringLiteral("%1 px shown of %2")
                                .arg(text->height())
                                .arg(text->heightForWidth(text->width()))));
        QVERIFY(screen->rect().contains(bar->geometry()));
        // Shown, not covered by the view's content, which rendered again after the save.
        for (const QPoint &point : {bar->geometry().topLeft() + QPoint(2, 2), bar->geometry().center()}) {
            // childAt() gives the innermost widget on top at that point, so a child of the bar,
            // such as its text, counts as the bar being visible. The corner point is moved in by
            // two pixels to avoid testing the very edge.
            QWidget *shown = screen->childAt(point);
            QVERIFY2(shown == bar || bar->isAncestorOf(shown), "the bar is covered");
        }
        QString problem;
        // The picture is taken again until it is right. Assigning inside the condition keeps the
        // last problem for the failure message.
        QTRY_VERIFY2_WITH_TIMEOUT(
            (problem = hl::test::checkedScreenshot(
                 *screen, QStringLiteral("space_card_screen_partly_failed.png"), QStringLiteral("처리 실패")))
                .isEmpty(),
            qPrintable(problem), liveTimeoutMs);
    }

    void openingFiles_data()
    {
        // storedName is the name in the database and writtenAs the file name expected to be
        // opened, empty when nothing may open. confirm matters only for the kind that asks first,
        // and an empty bar means no message is awaited.
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("writtenAs");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<bool>("storageRefuses");

        // The stored name tries to climb out of the download folder. Only the part after the last
        // slash may be used.
        QTest::newRow("document under its base name") << "../../outside/판례.pdf"
                                                      << "pdf" << QByteArray("%PDF") << false << "판례.pdf"
                                                      << "" << false;
        QTest::newRow("unknown kind, agreed") << "run.sh"
                                              << "sh" << QByteArray("echo") << true << "run.sh"
                                              << "" << false;
        // writtenAs is empty because nothing is opened. The file is on disk all the same, since
        // the download comes before the question.
        QTest::newRow("unknown kind, refused") << "run.sh"
                                               << "sh" << QByteArray("echo") << false << ""
                                               << "" << false;
        // Without bytes no object is uploaded, so the row points to an object that does not exist.
        QTest::newRow("nothing downloaded") << "빈.pdf"
                                            << "pdf" << QByteArray() << false << ""
                                            << "파일을 다운로드할 수 없습니다." << false;
        // Here the object does exist, but reading it is refused. The user sees the same message in
        // both cases.
        QTest::newRow("download refused") << "판례.pdf"
                                          << "pdf" << QByteArray("%PDF") << false << ""
                                          << "파일을 다운로드할 수 없습니다." << true;
    }

    // A file is written inside the download folder under its base name only, and a kind the app does
    // not read opens only after the user agrees.
    void openingFiles()
    {
        QFETCH(QString, storedName);
        QFETCH(QString, ext);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, confirm);
        QFETCH(QString, writtenAs);
        QFETCH(QString, bar);
        QFETCH(bool, storageRefuses);
        EditFixture fixture;
        const QString spaceId = fixture.space().id;
        // The object path is the storage id and the file id, the same 1_1 as in the row below. The
        // stored name has no part in it.
        if (!bytes.isEmpty())
            hl::test::waitFor(fixture.owner()
                                  .client()
                                  .storage()
                                  .from(hl::SpacesRepository::bucket)
                                  .upload(fixture.space().storageId + QStringLiteral("/1_1"), bytes));
        addRow(spaceId, QStringLiteral("1_1"), storedName, ext);
        QTemporaryDir folder;
        OpenedUrls opened;
        QWidget window;
        window.resize(1400, 1000);
        window.show();
        auto *screen = new SpaceCardScreen(fixture.owner().providers(), &window, spaceId);
        // The download folder lies one level inside the temporary folder, so that a file written
        // one level too high is noticed by the check at the end.
        screen->setDownloadFolder(folder.path() + QStringLiteral("/inner"));
        QDir().mkpath(folder.path() + QStringLiteral("/inner"));
        screen->show();
        QTRY_VERIFY_WITH_TIMEOUT(!screen->findChildren<hl::SpaceFileCard *>().isEmpty(), liveTimeoutMs);

        // Begins only after the card is on screen, so that loading the view is not affected, and
        // lasts to the end of the test.
        std::unique_ptr<hl::test::RefusedPrivilege> refused;
        if (storageRefuses)
            refused = std::make_unique<hl::test::RefusedPrivilege>(QStringLiteral("select"),
                                                                   QStringLiteral("storage.objects"));
        screen->findChild<hl::SpaceFileCard *>()->openButton()->click();

        // Of the kinds used here only "sh" leads to a question; a PDF goes straight on.
        if (ext == u"sh") {
            QTRY_VERIFY_WITH_TIMEOUT(screen->findChild<QMessageBox *>(QStringLiteral("openFileConfirmation")),
                                     liveTimeoutMs);
            auto *box = screen->findChild<QMessageBox *>(QStringLiteral("openFileConfirmation"));
            box->button(confirm ? QMessageBox::Open : QMessageBox::Cancel)->click();
        }
        // Three endings: a message, a file handed to the system, or a closed question with nothing
        // opened. Each branch waits for its own sign that the click has been dealt with before the
        // folders are examined.
        if (!bar.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(barText(window), bar, liveTimeoutMs);
        } else if (!writtenAs.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(opened.urls.size(), 1, liveTimeoutMs);
            const QString expected = folder.path() + QStringLiteral("/inner/") + writtenAs;
            QCOMPARE(opened.urls.first(), QUrl::fromLocalFile(expected));
            // Read without waiting, because the file has to be complete before its address is
            // handed over.
            QFile written(expected);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), bytes);
        } else {
            QTRY_VERIFY(!screen->findChild<QMessageBox *>(QStringLiteral("openFileConfirmation")));
        }
        // Nothing may lie beside the inner folder, whatever the outcome.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
        if (writtenAs.isEmpty()) {
            QCOMPARE(opened.urls, QList<QUrl>());
            // A refused question leaves the one downloaded file in the folder; a failed download
            // leaves none.
            QCOMPARE(QDir(folder.path() + QStringLiteral("/inner")).entryList(QDir::Files).size(),
                     ext == u"sh" ? 1 : 0);
        }
    }

    // A download whose writing fails midway (here at the process's file-size limit) leaves the file
    // already in the folder as it was and nothing half-written beside it; the bar says so in the
    // product's words and the system's reason goes to the log as a warning.
    void aFailedWriteKeepsTheFileThere()
    {
        EditFixture fixture;
        const QString spaceId = fixture.space().id;
        // Four bytes more than 4 MiB, against a limit of 1 MiB below, so the write starts well and
        // breaks off on the way.
        const QByteArray download = "%PDF" + QByteArray(4 * 1024 * 1024, 'x');
        hl::test::waitFor(fixture.owner()
                              .client()
                              .storage()
                              .from(hl::SpacesRepository::bucket)
                              .upload(fixture.space().storageId + QStringLiteral("/1_1"), download));
        addRow(spaceId, QStringLiteral("1_1"), QStringLiteral("보고서.pdf"), QStringLiteral("pdf"));
        QTemporaryDir folder;
        // The same name the download will get, so that a careless write would destroy this file.
        const QString existing = folder.filePath(QStringLiteral("보고서.pdf"));
        {
            QFile good(existing);
            QVERIFY(good.open(QIODevice::WriteOnly));
            // The block closes the file and so flushes it before the view can touch the same path.
            good.write("%PDF the good one");
        }
        OpenedUrls opened;
        QWidget window;
        window.resize(1400, 1000);
        window.show();
        auto *screen = new SpaceCardScreen(fixture.owner().providers(), &window, spaceId);
        screen->setDownloadFolder(folder.path());
        screen->show();
        QTRY_VERIFY_WITH_TIMEOUT(!screen->findChildren<hl::SpaceFileCard *>().isEmpty(), liveTimeoutMs);

        // Installed after loading, so that it collects only what is logged from the click on.
        LoggedWarnings warnings;
        {
            // The limit must last until the message shows, because the download and its writing go
            // on after the click. It ends with the block and so does not disturb the checks below.
            const FileSizeLimit limit(1024 * 1024);
            screen->findChild<hl::SpaceFileCard *>()->openButton()->click();
            QTRY_COMPARE_WITH_TIMEOUT(barText(window),
                                      QStringLiteral("파일을 저장하지 못했습니다."),
                                      liveTimeoutMs);
        }

        QFile kept(existing);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The old contents must be whole: neither replaced nor cut short.
        QCOMPARE(kept.readAll(), QByteArray("%PDF the good one"));
        // Hidden entries are listed too, so a leftover temporary file would be found even if its
        // name starts with a dot.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("보고서.pdf")});
        // A file that could not be saved must not be opened either, and the old one must not be
        // opened in its place.
        QCOMPARE(opened.urls, QList<QUrl>());
        // Where and why the write failed is in the log, not on screen.
        QVERIFY2(std::any_of(warnings.lines.cbegin(), warnings.lines.cend(),
                             [&](const QString &line) { return line.contains(existing); }),
                 qPrintable(warnings.lines.join(u'\n')));
    }

    // A note opens in the note viewer; a link card opens its web address anywhere it is clicked.
    void notesAndLinksOpen()
    {
        EditFixture fixture;
        const QString spaceId = fixture.space().id;
        // The kind is written in capitals here and in small letters in the first test; both must
        // be taken for a note.
        addRow(spaceId, QStringLiteral("note_n1_1"), QStringLiteral("회의록"), QStringLiteral("NOTE"));
        addRow(spaceId, QStringLiteral("youtube_abcdefghijk_1"), QStringLiteral("강의"),
               QStringLiteral("youtube"), QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk"));
        OpenedUrls opened;
        QWidget window;
        window.resize(1400, 1000);
        window.show();
        auto *screen = new SpaceCardScreen(fixture.owner().providers(), &window, spaceId);
        screen->show();
        QTRY_COMPARE_WITH_TIMEOUT(screen->findChildren<hl::SpaceFileCard *>().size(), 2, liveTimeoutMs);

        // The viewer opens over the view under the file's name; this id names no note.
        cardNamed(*screen, QStringLiteral("회의록"))->openButton()->click();
        hl::NoteContentDialog *viewer = nullptr;
        // The assignment is repeated with each try, as the viewer may not exist right after the
        // click.
        QTRY_VERIFY((viewer = screen->findChild<hl::NoteContentDialog *>()) != nullptr);
        QCOMPARE(viewer->findChild<QLabel *>(QStringLiteral("noteFileName"))->toolTip(),
                 QStringLiteral("회의록"));
        QTRY_COMPARE(viewer->errorText(),
                     QStringLiteral("Exception: 파일 ID에서 노트 ID를 추출할 수 없습니다: note_n1_1"));
        // The note stays inside the app; nothing has been handed to the system up to this point,
        // so the link below must be the only entry.
        QVERIFY(opened.urls.isEmpty());
        viewer->close();
        hl::SpaceFileCard *link = cardNamed(*screen, QStringLiteral("강의"));
        // The click is sent to the card itself at a point near its corner, not to the open button,
        // to show that the whole card reacts.
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(20, 20));
        // Compared without waiting: opening a link needs no download, so the address is recorded
        // within the click.
        QCOMPARE(opened.urls,
                 QList<QUrl>{QUrl(QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk"))});
    }
};

// As Q_OBJECT classes are defined in this source file, the moc output has to be included after
// them. This covers the test class and OpenedUrls alike.
HL_REGISTER_TEST(SpaceCardScreenTest);
#include "tst_space_card_screen.moc"
