/*
 * Exercises canvases from the model up to the dialog: JSON reading and copying, saving and
 * deleting through the view model and the repository, and the title a user types. Tests with
 * storage work on a local backend that is reset beforehand, with a signed-in alice whose provider
 * container supplies the view model and the repository. Outcomes are read back by SQL from
 * public.canvases, so a save that reports success without storing the right thing is caught.
 * Asynchronous calls are either waited for in turn or started together and watched through flags
 * or counters while the event loop runs.
 */
#include "backend/backend_client_provider.h"
#include "base/error/app_exception.h"
#include "base/state/provider_container.h"
#include "features/canvas/models/canvas_model.h"
#include "features/canvas/repo/canvas_repository.h"
#include "features/canvas/view_models/canvas_view_model.h"
#include "features/canvas/views/create_canvas_dialog.h"
#include "support/ai_session/signed_in_user.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QCoroTask>

#include <memory>

using hl::CanvasModel;
using hl::test::LocalBackend;
using hl::test::SignedInUser;

namespace {

// There is no owner filter, so the absolute numbers the tests compare with rest on the reset in
// init().
int canvasRows()
{
    return LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.canvases")).toInt();
}

// The id and the creator stay unset. A test that addresses a stored row has to fill in the id
// itself, and the creator too when it goes straight to the repository.
CanvasModel newCanvas(const QString &title)
{
    CanvasModel canvas;
    canvas.title = title;
    return canvas;
}

// Compares the whole text, so a label with a mnemonic ampersand would not match. Returns nullptr
// when no button matches.
QPushButton *button(const QDialog &dialog, const QString &text)
{
    for (QPushButton *candidate : dialog.findChildren<QPushButton *>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

} // namespace

class CanvasTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Qt Test runs init() before each test function and each data row. The reset comes before
        // the sign-in, so alice's session is made on the state the test will use.
        LocalBackend::instance().reset();
        m_alice = std::make_unique<SignedInUser>(QStringLiteral("alice@example.com"));
    }

    void cleanup()
    {
        // Also runs when a check has failed and returned early from the test. Resetting an empty
        // pointer does nothing, which matters because m_bob is set in one test and another test
        // releases m_alice itself.
        m_bob.reset();
        m_alice.reset();
    }

    void aRowWithNullsReadsWithDefaults()
    {
        // Content, type and sharing are explicit nulls, while updated_at is absent altogether; the
        // checks below cover both ways of having no value.
        const CanvasModel canvas = CanvasModel::fromJson(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("c1")},
            {QStringLiteral("title"), QStringLiteral("그림")},
            {QStringLiteral("content"), QJsonValue::Null},
            {QStringLiteral("canvas_type"), QJsonValue::Null},
            {QStringLiteral("is_shared"), QJsonValue::Null},
            {QStringLiteral("creator_id"), QStringLiteral("u1")},
            {QStringLiteral("created_at"), QStringLiteral("2026-12-14T10:00:00Z")},
        });
        QCOMPARE(canvas.content, QString());
        QCOMPARE(canvas.canvasType, QStringLiteral("excalidraw"));
        QCOMPARE(canvas.isShared, false);
        QCOMPARE(canvas.updatedAt, std::nullopt);
        // Writing the model back must leave out a time it does not have, rather than send it as a
        // null or a made-up value.
        const QJsonObject written = canvas.toJson();
        QVERIFY(!written.contains(QStringLiteral("updated_at")));
        QCOMPARE(written.value(QStringLiteral("id")).toString(), QStringLiteral("c1"));
        // An unsaved canvas has no id key at all, not an empty one.
        QVERIFY(!newCanvas(QStringLiteral("x")).toJson().contains(QStringLiteral("id")));
        // The defaults have a limit: an object with nothing but a title throws instead of yielding
        // a half-filled canvas.
        QVERIFY_THROWS_EXCEPTION(hl::AppException, CanvasModel::fromJson(QJsonObject{
                                                       {QStringLiteral("title"), QStringLiteral("t")}}));
    }

    void copyWithKeepsOrMovesTheFolder_data()
    {
        QTest::addColumn<bool>("giveFolder");
        QTest::addColumn<QString>("folder");   // empty: given as none
        QTest::addColumn<QString>("expected"); // empty: at the root
        QTest::newRow("absent keeps the folder") << false << QString() << "f1";
        QTest::newRow("none moves to the root") << true << QString() << QString();
        QTest::newRow("another folder") << true << "f2"
                                        << "f2";
    }

    void copyWithKeepsOrMovesTheFolder()
    {
        QFETCH(bool, giveFolder);
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        CanvasModel canvas = newCanvas(QStringLiteral("t"));
        canvas.folderId = QStringLiteral("f1");
        // The folder change has three states: left alone it keeps f1, an assigned empty optional
        // moves the canvas to the root, and an assigned value replaces the folder. The member is
        // therefore touched only when giveFolder is true. In the second row folder is empty, so an
        // empty optional is assigned and the copy must have no folder.
        CanvasModel::Changes changes;
        if (giveFolder)
            changes.folderId = folder.isEmpty() ? std::optional<QString>() : std::optional<QString>(folder);
        // Taken before the copy, so the time that copyWith() stamps cannot be earlier; the check
        // allows equality because both may fall in the same millisecond.
        const QDateTime before = QDateTime::currentDateTime();
        const CanvasModel copy = canvas.copyWith(changes);
        QCOMPARE(copy.folderId,
                 expected.isEmpty() ? std::optional<QString>() : std::optional<QString>(expected));
        QVERIFY(copy.updatedAt && *copy.updatedAt >= before);
        QCOMPARE(copy.localKey, canvas.localKey);
    }

    // Two saves of a new canvas, the second before the first has its id, make one row.
    void twoQuickSavesOfANewCanvasInsertOneRow()
    {
        hl::CanvasViewModel *canvases = m_alice->providers().notifier(hl::canvasProvider);
        CanvasModel canvas = newCanvas(QStringLiteral("스케치"));
        QString firstId;
        QString secondId;
        bool firstDone = false;
        bool secondDone = false;
        // The task is a parameter and so lives in the coroutine's frame. The id and the flag are
        // references to locals of the test, which must outlive the coroutine. The flag is set
        // after the id, so a true flag means the id can be read.
        const auto saveInto = [](QCoro::Task<QString> task, QString &id, bool &done) -> QCoro::Task<void> {
            id = co_await std::move(task);
            done = true;
        };
        // A QCoro task starts running at the call, so the first save is already under way when the
        // content changes. The second call passes the same canvas, still without an id.
        auto first = saveInto(canvases->createCanvas(canvas), firstId, firstDone);
        canvas.setExcalidrawContent(QJsonObject{{QStringLiteral("elements"), QJsonArray{1, 2}}});
        auto second = saveInto(canvases->createCanvas(canvas), secondId, secondDone);
        // Keeps the event loop turning, without which neither reply would arrive and neither
        // coroutine would resume.
        QTRY_VERIFY(firstDone && secondDone);
        QCOMPARE(firstId, secondId);
        QCOMPARE(canvasRows(), 1);
        // No where clause is needed, as the count above has just shown a single row. It must hold
        // the drawing set before the second call, so sharing the row may not drop the later
        // content.
        QCOMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select content from public.canvases")),
                 canvas.content);
    }

    // A window closes (its container goes, the client stays) while one save of a drawing is in flight
    // and the next waits its turn. The waiting one holds the newest drawing: it still goes out.
    void aSaveQueuedWhenTheWindowClosesStillGoesOut()
    {
        CanvasModel canvas = newCanvas(QStringLiteral("닫히는 그림"));
        // The row is stored first so that both saves below are updates of it. createCanvas()
        // returns the id, and the local copy needs that and the creator filled in by hand.
        canvas.id =
            hl::test::waitFor(m_alice->providers().notifier(hl::canvasProvider)->createCanvas(canvas));
        canvas.creatorId = m_alice->userId();

        // A second container around alice's client stands for the window: it can be destroyed
        // while the client lives on in m_alice.
        auto windowProviders = std::make_unique<hl::ProviderContainer>();
        hl::useBackendClient(*windowProviders, m_alice->client());
        hl::CanvasViewModel *canvases = windowProviders->notifier(hl::canvasProvider);
        int ended = 0;
        int failed = 0;
        // Catching inside the coroutine lets a failed save still count as ended, so the wait below
        // finishes either way and failures are judged separately.
        const auto settle = [](QCoro::Task<QString> task, int &ended, int &failed) -> QCoro::Task<void> {
            try {
                co_await std::move(task);
            } catch (const hl::AppException &) {
                ++failed;
            }
            ++ended;
        };
        canvas.content = QStringLiteral("first");
        auto first = settle(canvases->updateCanvas(canvas), ended, failed);
        canvas.content = QStringLiteral("second");
        auto second = settle(canvases->updateCanvas(canvas), ended, failed);
        // The event loop is not run here between the two calls and this reset, so the second save
        // is still queued. The pointer in canvases came from this container and must not be used
        // from here on.
        windowProviders.reset();

        QTRY_COMPARE(ended, 2);
        QCOMPARE(failed, 0);
        // Two ends and no failure would also fit a second save that was quietly dropped; the row
        // would then still read "first".
        QCOMPARE(LocalBackend::instance().sqlValue(
                     QStringLiteral("select content from public.canvases where id = $1"), {*canvas.id}),
                 QStringLiteral("second"));
    }

    // A save holds the repository to its end; when it gets its turn after the app has closed (the
    // container, then the client), it fails and writes nothing instead of reaching the freed client.
    void aSaveAfterTheClientIsGoneFailsAndWritesNothing()
    {
        CanvasModel canvas = newCanvas(QStringLiteral("남은 그림"));
        canvas.id =
            hl::test::waitFor(m_alice->providers().notifier(hl::canvasProvider)->createCanvas(canvas));
        canvas.creatorId = m_alice->userId();
        // Must be fetched before m_alice is released, since her container hands it out. The shared
        // pointer then keeps the repository alive without her.
        const std::shared_ptr<hl::CanvasRepository> repository =
            m_alice->providers().read(hl::canvasRepositoryProvider);
        m_alice.reset();

        canvas.content = QStringLiteral("after the end");
        try {
            hl::test::waitFor(repository->saveCanvas(canvas));
            QFAIL("a save went through a client that is gone");
        } catch (const hl::AppException &error) {
            QCOMPARE(error.message(), QStringLiteral("Error saving canvas: The backend client is gone."));
        }
        // The row from createCanvas() is still there, with the content it was created with, which
        // newCanvas() left empty.
        QCOMPARE(LocalBackend::instance().sqlValue(
                     QStringLiteral("select content from public.canvases where id = $1"), {*canvas.id}),
                 QString());
    }

    void anUpdateThatMatchesNoRowFails()
    {
        hl::CanvasViewModel *canvases = m_alice->providers().notifier(hl::canvasProvider);
        const QString id = hl::test::waitFor(canvases->createCanvas(newCanvas(QStringLiteral("mine"))));

        m_bob = std::make_unique<SignedInUser>(QStringLiteral("bob@example.com"));
        const auto bobs = m_bob->providers().read(hl::canvasRepositoryProvider);
        CanvasModel stolen = newCanvas(QStringLiteral("taken"));
        // Combines the id of alice's row with bob as creator. For SQL, an update or delete that
        // matches no rows is a success, so the repository has to notice it and throw, or bob would
        // be told that his change was stored.
        stolen.id = id;
        stolen.creatorId = m_bob->userId();
        QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(bobs->saveCanvas(stolen)));
        QVERIFY_THROWS_EXCEPTION(hl::AppException,
                                 hl::test::waitFor(bobs->deleteCanvas(id, m_bob->userId())));
        QCOMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select title from public.canvases")),
                 QStringLiteral("mine"));

        hl::test::waitFor(canvases->deleteCanvas(id));
        QCOMPARE(canvasRows(), 0);
        // A save with the id of a deleted row must fail and not insert the row anew, hence the
        // count of 0 at the end. The view model reports it twice: to the caller as an exception
        // and in the provider's state through hasError().
        CanvasModel gone = newCanvas(QStringLiteral("gone"));
        gone.id = id;
        QVERIFY_THROWS_EXCEPTION(hl::AppException, hl::test::waitFor(canvases->updateCanvas(gone)));
        QVERIFY(m_alice->providers().read(hl::canvasProvider).hasError());
        QCOMPARE(canvasRows(), 0);
    }

    void anEmptyCreatorWritesNothing()
    {
        // Goes to the repository directly, because the view model's createCanvas() accepts
        // canvases without a creator in the tests above.
        const auto repository = m_alice->providers().read(hl::canvasRepositoryProvider);
        try {
            hl::test::waitFor(repository->saveCanvas(newCanvas(QStringLiteral("nobody's"))));
            QFAIL("a canvas without a creator was saved");
        } catch (const hl::AppException &error) {
            QCOMPARE(error.message(), QStringLiteral("Error saving canvas: Creator ID cannot be empty"));
        }
        QCOMPARE(canvasRows(), 0);
    }

    void myCanvasesComeNewestFirst()
    {
        hl::CanvasViewModel *canvases = m_alice->providers().notifier(hl::canvasProvider);
        CanvasModel older = newCanvas(QStringLiteral("older"));
        // A full day apart, so the order does not hang on two saves made almost at the same
        // moment. The older one is also inserted first, so plain insertion order would fail the
        // checks.
        older.createdAt = QDateTime::currentDateTime().addDays(-1);
        hl::test::waitFor(canvases->createCanvas(older));
        hl::test::waitFor(canvases->createCanvas(newCanvas(QStringLiteral("newer"))));
        const QList<CanvasModel> mine = hl::test::waitFor(
            m_alice->providers().read(hl::canvasRepositoryProvider)->fetchMyCanvases(m_alice->userId()));
        QCOMPARE(mine.size(), 2);
        QCOMPARE(mine[0].title, QStringLiteral("newer"));
        QCOMPARE(mine[1].title, QStringLiteral("older"));
        QVERIFY(mine[0].updatedAt);
    }

    void theDialogHandsOverTheTitleAsTyped_data()
    {
        QTest::addColumn<QString>("typed"); // "-" leaves the field as it opened
        QTest::addColumn<QString>("created");
        // With "-" the text is not touched, so Create hands over what the field opened with, "New
        // Drawing". The "cleared" row does set an empty text, and that must arrive as empty
        // instead of falling back to this title.
        QTest::newRow("confirmed at once") << "-"
                                           << "New Drawing";
        QTest::newRow("cleared") << QString() << QString();
        QTest::newRow("blanks kept") << "  회의 메모 "
                                     << "  회의 메모 ";
    }

    void theDialogHandsOverTheTitleAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, created);
        // An optional tells a callback that did not run from one that ran with an empty title,
        // which the "cleared" row depends on.
        std::optional<QString> received;
        hl::CreateCanvasDialog dialog([&](const QString &title) { received = title; });
        dialog.show();
        QLineEdit *field = dialog.findChild<QLineEdit *>();
        QCOMPARE(field->placeholderText(), QStringLiteral("Drawing Title"));
        if (typed != u"-")
            field->setText(typed);
        button(dialog, QStringLiteral("Create"))->click();
        QCOMPARE(received, created);
        QVERIFY(!dialog.isVisible());
    }

    void cancelCreatesNothing()
    {
        bool called = false;
        hl::CreateCanvasDialog dialog([&](const QString &) { called = true; });
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Create New Drawing"));
        dialog.show();
        button(dialog, QStringLiteral("Cancel"))->click();
        QVERIFY(!called);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

private:
    std::unique_ptr<SignedInUser> m_alice;
    std::unique_ptr<SignedInUser> m_bob;
};

HL_REGISTER_TEST(CanvasTest);
#include "tst_canvas.moc"
