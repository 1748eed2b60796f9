/*
 * Drives the chat page from the outside with typed keys, clicks and drags, and checks what it
 * draws, what it puts on the clipboard and what reaches the database. Before each test a local
 * backend is emptied, a user signs in, and model requests are pointed at a local HTTP server whose
 * scripted answers the test controls. Tests of the whole page write rooms with SQL first, then
 * build the page through `open()`, then act and wait, because loading and answers arrive through
 * the event loop. Tests of drawing alone skip the page and use `PageLookList` or a bare row
 * delegate. The page must be destroyed before the session it reads from, an order `cleanup()`
 * keeps.
 */
#include "app/feature_bridges.h"
#include "base/error/failure_cause.h"
#include "base/state/provider_container.h"
#include "features/ai/views/conversation/chat_message_list.h"
#include "features/ai/views/model_dropdown.h"
#include "features/ai/views/source_button.h"
#include "features/chat/models/source_text.h"
#include "features/chat/view_models/command_rows_model.h"
#include "features/chat/view_models/command_view_model.h"
#include "features/chat/views/chat_header.h"
#include "features/chat/views/chat_input_box.h"
#include "features/chat/views/chat_room_delegate.h"
#include "features/chat/views/chat_room_list_model.h"
#include "features/chat/views/chat_sidebar.h"
#include "features/chat/views/chat_text_field.h"
#include "features/chat/views/command_screen.h"
#include "features/chat/views/note_preview_dialog.h"
#include "features/chat/views/note_references_panel.h"
#include "features/chat/views/panel_slot.h"
#include "features/chat/views/rename_room_dialog.h"
#include "features/chat/views/right_panel_host.h"
#include "features/chat/views/url_references_panel.h"
#include "features/chat/views/web_content_panel.h"
#include "features/spaces/views/space_files_panel.h"
#include "llm/providers/llm_endpoints.h"
#include "support/ai_session/backend_keys.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/backend/stopped_backend.h"
#include "support/chat_list/chat_list_layout.h"
#include "support/item_rows.h"
#include "support/llm_fakes/fake_openai_server.h"
#include "support/screenshot.h"
#include "support/spaces/spaces_user.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "support/web_fakes/fake_web_site.h"
#include "ui/activity_spinner.h"
#include "ui/confirm_delete_dialog.h"
#include "ui/drag_handle.h"
#include "ui/load_failed_view.h"
#include "ui/markdown_images.h"
#include "ui/message_bar.h"
#include "ui/row_view.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <optional>

using hl::CommandScreen;
using hl::test::ChatScript;
using hl::test::LocalBackend;

namespace {

// One key used in two places: `init()` stores it in the backend for the model service and tells
// the local model server to expect it. The two must stay equal for a question to be answered.
const QString modelKey = QStringLiteral("sk-shared-model");

// Reads a room's messages back as "role:content", such as "Human:Hi there", so a test can compare
// order, role and text in one step. The id settles the order of rows that share a creation time.
// An empty list means that nothing was stored.
QStringList storedRows(const QString &chatId)
{
    QStringList rows;
    for (const QStringList &row : LocalBackend::instance().sql(
             QStringLiteral("select role || ':' || content from public.llm_chat_messages "
                            "where chat_id = $1 order by created_at, id"),
             {chatId}))
        rows << row.value(0);
    return rows;
}

// Held as UTF-8 bytes, so tests convert it with `QString::fromUtf8` before cutting it into pieces;
// cutting the bytes instead could split a Korean syllable. Pieces of 3 or 7 characters also end
// inside the fences and table rows, which puts half-written Markdown on the page while it streams.
const char *codeAndTable = "Here is the plan.\n\n"
                           "```python\ndef water(rose):\n    return \"daily\"  # mornings\n```\n\n"
                           "| 꽃 | 물 주기 |\n|---|---|\n| 장미 | 매일 |\n| 선인장 | 한 달에 한 번 |\n\n"
                           "- [x] 흙 확인\n- [ ] 비료 주기\n";

// A stored room of the user with one question and its answer; the answer's extra columns (jsonb
// text) are set as given.
QString storedRoom(const QString &userId, const QString &title, const QString &answerColumns = {},
                   const QStringList &answerValues = {})
{
    // `answerColumns` must name as many columns as `answerValues` has entries, in the same order;
    // with both empty the answer gets only the four basic columns. The new room's id is returned
    // so that a caller can open or delete it.
    LocalBackend &backend = LocalBackend::instance();
    const QString chatId = backend.sqlValue(
        QStringLiteral("insert into public.llm_chats (user_id, title) values ($1, $2) returning id"),
        {userId, title});
    // The question is dated a minute back because the answer below takes its time from the column
    // itself; written at nearly the same moment, the two could not be told apart reliably by time.
    backend.sql(QStringLiteral("insert into public.llm_chat_messages (chat_id, user_id, role, content, "
                               "created_at) values ($1, $2, 'Human', 'Where to read?', now() - interval '1 "
                               "minute')"),
                {chatId, userId});
    QStringList placeholders;
    // `$1` and `$2` are taken by the room and the user, so the extra values count from `$3`: two
    // of them give "$3::jsonb, $4::jsonb". The cast is needed because the values travel as text.
    for (qsizetype i = 0; i < answerValues.size(); ++i)
        placeholders << QStringLiteral("$%1::jsonb").arg(i + 3);
    const QString extraColumns = answerColumns.isEmpty() ? QString() : QStringLiteral(", ") + answerColumns;
    const QString extraValues =
        placeholders.isEmpty() ? QString() : QStringLiteral(", ") + placeholders.join(QStringLiteral(", "));
    QVariantList params{chatId, userId};
    for (const QString &value : answerValues)
        params << value;
    // The two-argument `arg` fills `%1` and `%2` in a single pass and leaves the SQL's own `$1`
    // and `$2` alone. With no extra columns both become empty and the statement is a plain
    // four-column insert.
    backend.sql(QStringLiteral("insert into public.llm_chat_messages (chat_id, user_id, role, content%1) "
                               "values ($1, $2, 'AI', 'Start with the garden notes.'%2)")
                    .arg(extraColumns, extraValues),
                params);
    return chatId;
}

// A stored room of the user holding the given texts, alternately a question and its answer.
QString storedConversation(const QString &userId, const QStringList &texts)
{
    // Roles follow from position alone: the first text is a question, the second its answer, and
    // so on. A list of odd length therefore ends with an unanswered question.
    LocalBackend &backend = LocalBackend::instance();
    const QString chatId = backend.sqlValue(
        QStringLiteral("insert into public.llm_chats (user_id, title) values ($1, '긴 대화') returning id"),
        {userId});
    // One statement inserts the whole list, which keeps rooms of thousands of messages quick to
    // set up. `ordinality` counts from 1, so odd positions are questions. Text `i` is dated 10000
    // - i seconds ago: the first 9999 seconds back, number 3000 still 7000 seconds back. Times
    // thus rise with position and a message sent during the test sorts after them; beyond 10000
    // texts the dates would pass the present.
    backend.sql(
        QStringLiteral("insert into public.llm_chat_messages (chat_id, user_id, role, content, created_at) "
                       "select $1, $2, case when i % 2 = 1 then 'Human' else 'AI' end, body, "
                       "  now() - make_interval(secs => 10000 - i) "
                       "from json_array_elements_text($3::json) with ordinality as t(body, i)"),
        {chatId, userId, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson())});
    return chatId;
}

// Builds a JSON array holding a single source. The arguments are pasted in without escaping, so a
// quote or backslash in them would make the JSON invalid and the insert fail.
QString sourceJson(const QString &title, const QString &url, const QString &snippet)
{
    return QStringLiteral(R"([{"title": "%1", "url": "%2", "snippet": "%3"}])").arg(title, url, snippet);
}

// Blank lines are dropped, so comparisons made through this see the text and its order but not the
// empty blocks between paragraphs.
QStringList textLines(const QString &shown)
{
    return shown.split(u'\n', Qt::SkipEmptyParts);
}

// The page's list draws a row from a row of its model.
const hl::ChatRowDrawing &pageRow(const CommandScreen &screen, int row)
{
    return screen.messageList()->rowDrawing(row);
}

// The text as a reader sees it, without Markdown signs: the source "Hello\nworld" reads "Hello
// world" here, since a single line break in a paragraph is drawn as a space. A row without a
// document gives an empty string.
QString shownText(const CommandScreen &screen, int row)
{
    const hl::ChatRowDrawing &drawing = pageRow(screen, row);
    return drawing.document ? drawing.document->toPlainText() : QString();
}

// The lines of an answer laid out at once, as the page lays out a finished answer.
QStringList renderedLines(const QString &markdown, int width)
{
    // A new delegate for every call, so nothing kept from an earlier, half-streamed layout can
    // enter the result. That makes it the yardstick for streamed answers. It needs the same block
    // transform and look as the page, or the two texts would differ for reasons other than
    // streaming.
    hl::ChatRowDelegate whole;
    whole.setBlockTransform(&hl::SourceText::_processSourceText);
    whole.setState({.look = hl::ChatListLook::Page});
    // The drawing belongs to the local delegate, so its text is copied into a list of strings
    // before the delegate goes out of scope.
    const hl::ChatRowDrawing &drawing =
        whole.drawing(hl::CommandRowsModel::rowFor(hl::ChatMessageEntry::answer(markdown), 1, false), width);
    return textLines(drawing.document->toPlainText());
}

// A picture of one flat colour, encoded in memory. The same bytes can be served by the local web
// site or written to disk, so both cases of the picture test start from identical content.
QByteArray pngOfSize(const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(0x4C, 0xAF, 0x50));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// A list in the page's look over rows of its own, in a window of its own.
struct PageLookList
{
    // Fills the model before the list is made, so the list finds its rows at construction and
    // needs no insert signals. Transform, pictures and look are set before the window shows, so
    // the first painting already has the page's look.
    explicit PageLookList(const QList<hl::ConversationRow> &rows)
    {
        for (const hl::ConversationRow &row : rows) {
            auto *item = new QStandardItem;
            // The whole row travels as one value under `ConversationRow::role`. A test changes a
            // row by setting that role again on the item, which reaches the list as an ordinary
            // data change.
            item->setData(QVariant::fromValue(row), hl::ConversationRow::role);
            model.appendRow(item);
        }
        window.resize(900, 1000);
        list = new hl::ChatMessageList(&model, {}, QMargins(14, 20, 14, 120), Qt::white, &window);
        list->delegate()->setBlockTransform(&hl::SourceText::_processSourceText);
        list->showPictures();
        list->setState({.look = hl::ChatListLook::Page});
        list->setGeometry(window.rect());
        window.show();
    }

    // Declared before the window on purpose: members are destroyed in reverse order, so the window
    // and the list inside it go first, while the model they read from still exists.
    QStandardItemModel model;
    QWidget window;
    // Owned by `window` through its parent, so it must not be deleted here.
    hl::ChatMessageList *list = nullptr;
};

// Sets only the id, the text and the reasoning and leaves the other fields at their defaults.
// Calling it again with the same id describes a later state of the same row, which is how the
// streaming test makes an answer grow.
hl::ConversationRow answerRow(quint64 id, const QString &text, const QString &reasoning = {})
{
    hl::ConversationRow row;
    row.id = id;
    row.text = text;
    row.reasoning = reasoning;
    return row;
}

} // namespace

// Each private slot is one test, run by Qt between `init()` and `cleanup()`; a slot ending in
// `_data` supplies the rows for the slot of the same name. A test that needs a room in the sidebar
// stores it before `open()`, so that it is there when the page first loads. Since a failed check
// leaves the test function at once, the tidying up is left to `cleanup()` and to objects that undo
// their effect when destroyed.
class CommandScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The order matters: the backend is emptied before the key and the account are written, the
    // account exists before anyone signs in, and the signed-in id is read last. Page tests use
    // that id as the owner of the rows they insert.
    void init()
    {
        LocalBackend::instance().reset();
        hl::test::clearBackendKeys();
        hl::test::setBackendKey(QStringLiteral("openrouter"), modelKey);
        // A new server per test, so no script or held answer carries over from the test before.
        m_server = std::make_unique<hl::test::FakeOpenAIServer>(QStringLiteral("/api/v1"));
        m_server->setExpectedKey(modelKey);
        // Sends the page's model requests to the local server instead of the public service. The
        // provider container is shared by all tests, so `cleanup()` has to take this address back.
        hl::test::providers()
            .read(hl::llm::llmEndpointsProvider)
            ->setBaseUrl(hl::llm::LlmService::OpenRouter, m_server->baseUrl());
        hl::test::createAccount(QStringLiteral("asker@example.com"), QStringLiteral("asker"));
        m_session = std::make_unique<hl::test::AppSession>();
        // The space-files panel and the list of visible spaces come from the spaces feature, as in the app.
        hl::bridgeFeatures(hl::test::providers());
        m_session->signIn(QStringLiteral("asker@example.com"));
        m_userId = m_session->signedInUserId();
    }

    // Tears down from the page outwards. The host goes first, since its page uses the session.
    // Widgets that asked to be deleted later are then destroyed by the explicit
    // `sendPostedEvents`, while the session still exists, rather than at some point in the next
    // test. The model server is left standing until `init()` replaces it.
    void cleanup()
    {
        m_host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_session.reset();
        hl::test::providers().read(hl::llm::llmEndpointsProvider)->resetBaseUrls();
    }

    // The starting state that other tests build on: nothing typed, so nothing to send, the
    // web-content panel collapsed and the space-files panel taking no width.
    void aFreshPageShowsAnEmptyConversation()
    {
        CommandScreen &screen = open();
        QCOMPARE(screen.header()->title(), QStringLiteral("New Chat"));
        QCOMPARE(screen.sidebar()->width(), 200);
        QVERIFY(!screen.inputBox()->sendButton()->isEnabled());
        QCOMPARE(screen.inputBox()->field()->placeholderText(), QStringLiteral("메시지를 입력하세요"));
        QCOMPARE(screen.header()->modelDropdown()->toolTip(), QStringLiteral("모델 선택"));
        // The collapsed width is 57.5 at this window size and comes out as 58 whole pixels.
        // `panelWidthsFollowTheWindow` checks the unrounded value.
        QCOMPARE(screen.panels()->slot(hl::RightPanelKind::WebContent)->targetWidth(), 58); // 5 % of 1150
        QCOMPARE(screen.panels()->slot(hl::RightPanelKind::SpaceFiles)->targetWidth(), 0);
        QCOMPARE(screen.messageList()->model()->rowCount(), 0);
        // The helper returns a description of what is wrong, empty when the picture passes, so the
        // text doubles as the failure message.
        const QString problem = hl::test::checkedScreenshot(*m_host, QStringLiteral("chat_page_empty.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void enterAsksAndTheAnswerNamesTheRoom()
    {
        // Follows one question all the way: keys into the box, pieces from the model server, rows
        // in the list, the room's title, the clipboard and finally the stored messages.
        CommandScreen &screen = open();
        m_server->setScript(ChatScript().text("Hello").text("\nworld"));
        // The rows follow the page by row: an insert per message, a change per piece, no reset.
        QAbstractItemModel *rows = screen.messageList()->model();
        // The tester watches the model for the rest of the test and turns a broken signal or index
        // into a test failure. The spies must also exist before the question is sent, since they
        // count only what happens after they are made.
        QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        QTest::keyClicks(screen.inputBox()->field(), QStringLiteral("Hi there"));
        QVERIFY(screen.inputBox()->sendButton()->isEnabled());
        QTest::keyClick(screen.inputBox()->field(), Qt::Key_Return);

        // Both conditions are needed: the answer may be complete while the page is still busy with
        // work that follows it. The title gets a wait of its own below because it can change later
        // still.
        QTRY_VERIFY(screen.page()->isResponseComplete() && !screen.page()->isBusy());
        QTRY_COMPARE(screen.header()->title(), QStringLiteral("Hello world"));
        QCOMPARE(screen.inputBox()->text(), QString());
        hl::ChatMessageList *list = screen.messageList();
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(inserted.size(), 2);
        // A lower bound, as a row may change for more reasons than the two pieces. The inserts and
        // resets around it are exact: two rows added and the list never rebuilt, because a reset
        // would lose the reader's place and selection.
        QVERIFY(changed.size() >= 2);
        QCOMPARE(reset.size(), 0);
        QVERIFY(!list->rowData(1).waiting);
        QCOMPARE(list->rowData(0).kind, hl::ConversationRow::Kind::Question);
        QCOMPARE(shownText(screen, 0), QStringLiteral("Hi there"));
        QCOMPARE(list->rowData(1).kind, hl::ConversationRow::Kind::Answer);
        QCOMPARE(shownText(screen, 1), QStringLiteral("Hello world"));
        QVERIFY(!list->partRect(1, hl::ChatRowDrawing::Part::CopyAnswer).isEmpty());
        // The question's card keeps to the right, the answer to the left beside the app's letter.
        QVERIFY(list->rowRect(0).right() - (pageRow(screen, 0).box.right() + list->rowRect(0).left()) >= 20);
        QVERIFY(pageRow(screen, 1).documentAt.x() > 40);

        // The copy action puts the answer's Markdown on the clipboard and says so.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->partRect(1, hl::ChatRowDrawing::Part::CopyAnswer).center());
        // The clipboard gets the source with its line break, while the row on screen reads "Hello
        // world". Emptying the clipboard first rules out text left from before.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Hello\nworld"));
        QCOMPARE(m_host->messageBarText(), QStringLiteral("답변이 클립보드에 복사되었습니다."));
        // Stored text keeps the line break as well, and the question comes before its answer. The
        // room's id is read from the page because sending the question is what gave the test a
        // room to look in.
        QCOMPARE(storedRows(*screen.page()->currentChatId()),
                 QStringList({"Human:Hi there", "AI:Hello\nworld"}));
    }

    // The cursor is put between "a" and "b" to show that its place does not decide where the break
    // goes: the text becomes "ab\n", not "a\nb", and the cursor ends at 3, after the break. The
    // message list staying empty shows that Return with Shift sends nothing.
    void shiftEnterAddsALineBreakAtTheEnd()
    {
        CommandScreen &screen = open();
        hl::ChatTextField *field = screen.inputBox()->field();
        QTest::keyClicks(field, QStringLiteral("ab"));
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(1);
        field->setTextCursor(cursor);
        // Shift is sent as a key of its own and as the modifier of Return, as a keyboard does, so
        // the field sees it whichever of the two it looks at.
        QTest::keyPress(field, Qt::Key_Shift);
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyRelease(field, Qt::Key_Shift);
        QCOMPARE(field->toPlainText(), QStringLiteral("ab\n"));
        QCOMPARE(field->textCursor().position(), 3);
        QVERIFY(screen.page()->messages().isEmpty());
    }

    // The field grows with its text and scrolls only past its tallest: an empty or short text shows
    // no scroll bar, however its glyphs' fallback font stands.
    void theInputScrollsOnlyPastItsTallest_data()
    {
        // `typed` goes in by keys first, then `text` replaces the whole content. Only the last row
        // uses `typed`: it checks that a field that has held text goes back to having no scroll
        // bar once emptied. The limit lies somewhere between three lines, which fit, and eight,
        // which do not.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("empty, Korean placeholder") << QString() << QString() << false;
        QTest::newRow("one Korean line") << QString() << QStringLiteral("장미는 언제 물을 주나요?") << false;
        QTest::newRow("three lines") << QString() << QStringLiteral("하나\n둘\n셋") << false;
        QTest::newRow("eight lines") << QString() << QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8") << true;
        QTest::newRow("emptied after a question")
            << QStringLiteral("How do I water roses?") << QString() << false;
    }

    void theInputScrollsOnlyPastItsTallest()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(bool, scrolls);
        CommandScreen &screen = open();
        hl::ChatTextField *field = screen.inputBox()->field();
        QTest::keyClicks(field, typed);
        // Lets the field lay itself out for the typed text before it is replaced. Without this the
        // two changes could fall together and the step from filled to empty would not be
        // exercised.
        QCoreApplication::processEvents();
        field->setPlainText(text);
        QCoreApplication::processEvents();
        QCOMPARE(field->verticalScrollBar()->isVisible(), scrolls);
    }

    // A failed answer says so and gives the question back to the input box, to be sent again.
    void aFailedAnswerShowsTheErrorAndKeepsTheQuestion_data()
    {
        // The two rows fail at different moments: in one the server sends "Half" and then an
        // error, in the other no server is there to connect to. The page must look the same to the
        // user after both.
        QTest::addColumn<bool>("serverDown");
        QTest::newRow("failing mid-answer") << false;
        QTest::newRow("model server down") << true;
    }

    void aFailedAnswerShowsTheErrorAndKeepsTheQuestion()
    {
        QFETCH(bool, serverDown);
        CommandScreen &screen = open();
        m_server->setScript(ChatScript().text("Half").error("Overloaded"));
        // Destroying the server closes its port while the page still holds the address, so the
        // request fails to connect. The next `init()` makes a new server.
        if (serverDown)
            m_server.reset();
        QTest::keyClicks(screen.inputBox()->field(), QStringLiteral("Question"));
        QTest::keyClick(screen.inputBox()->field(), Qt::Key_Return);

        // Being idle is not enough, as the page is idle before it starts too; there must also be
        // messages. The long limit leaves time for the connection to be given up.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.page()->isBusy() && !screen.page()->messages().isEmpty(), 20000);
        QCOMPARE(screen.inputBox()->text(), QStringLiteral("Question"));
        // Two rows remain, the question and an answer that now holds the error text. The question
        // is therefore both in the list and back in the input box.
        QCOMPARE(screen.messageList()->model()->rowCount(), 2);
        // In the page's own words: what the model server said is no message for the user.
        QCOMPARE(shownText(screen, 1).trimmed(), QStringLiteral("응답 생성 중 오류가 발생했습니다."));
        QCOMPARE(m_host->messageBarText(), QStringLiteral("응답 생성 중 오류가 발생했습니다."));
        // Neither the question nor the half answer is stored, so sending the question again from
        // the input box leaves no duplicate in the room.
        QVERIFY(storedRows(*screen.page()->currentChatId()).isEmpty());
    }

    // A message bar stands above the input box: the box, with its mode buttons, stays in sight
    // whatever the window's size.
    void aMessageBarLeavesTheInputBoxInSight_data()
    {
        // The narrow window leaves the least room for bar and box together; the wide one checks
        // that the bar keeps its place when there is space to spare.
        QTest::addColumn<QSize>("window");
        QTest::newRow("smallest window") << QSize(1150, 700);
        QTest::newRow("wide window") << QSize(1600, 900);
    }

    void aMessageBarLeavesTheInputBoxInSight()
    {
        QFETCH(QSize, window);
        CommandScreen &screen = open();
        m_host->resize(window);
        m_server->setScript(ChatScript().text("Half").error("Overloaded"));
        QTest::keyClicks(screen.inputBox()->field(), QStringLiteral("Question"));
        QTest::keyClick(screen.inputBox()->field(), Qt::Key_Return);
        // Waits for the bar first and for the page to settle next, so the geometry below is read
        // when no more messages are about to move things.
        QTRY_COMPARE_WITH_TIMEOUT(m_host->messageBarText(),
                                  QStringLiteral("응답 생성 중 오류가 발생했습니다."), 20000);
        QTRY_VERIFY(!screen.page()->isBusy());

        // Several widgets may carry this name, some of them hidden, so visibility picks the one on
        // show. `isVisibleTo` asks whether the widget would show within the host.
        QWidget *bar = nullptr;
        for (QWidget *candidate : m_host->findChildren<QWidget *>(QStringLiteral("messageBar"))) {
            if (candidate->isVisibleTo(m_host.get()))
                bar = candidate;
        }
        QVERIFY(bar);
        // The bar, the box and its buttons have different parents, so their own coordinates cannot
        // be compared. Everything is mapped into the host window first.
        const auto inWindow = [this](const QWidget *widget) {
            return QRect(widget->mapTo(m_host.get(), QPoint()), widget->size());
        };
        const QRect barPlace = inWindow(bar);
        const QRect input = inWindow(screen.inputBox());
        // `bottom()` is the last pixel row inside a rectangle, so a bar ending at 599 above a box
        // starting at 600 passes: they touch but do not overlap.
        QVERIFY2(barPlace.bottom() < input.top(),
                 qPrintable(QStringLiteral("the bar ends at %1, the box starts at %2")
                                .arg(barPlace.bottom())
                                .arg(input.top())));
        QVERIFY(m_host->rect().contains(barPlace));
        // Each of the box's buttons is what the pointer finds at its middle.
        for (QToolButton *button : screen.inputBox()->findChildren<QToolButton *>()) {
            // `childAt` returns the topmost widget at a point. A bar lying over the button, even
            // partly transparent, would be returned instead and fail the comparison, which a check
            // of visibility alone would miss.
            const QPoint middle = inWindow(button).center();
            QCOMPARE(m_host->childAt(middle), button);
        }
        // The window's width is part of the file name so that the two data rows do not overwrite
        // each other's picture.
        const QString problem = hl::test::checkedScreenshot(
            *m_host, QStringLiteral("chat_page_message_bar_%1.png").arg(window.width()),
            QStringLiteral("응답 생성 중 오류가 발생했습니다."));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void anAnswerWithCodeAndATable()
    {
        // The answer arrives in pieces of 7 characters, so fences, table rows and check boxes are
        // cut at arbitrary places. The finished row must not show a trace of that.
        CommandScreen &screen = open();
        ChatScript script;
        const QString text = QString::fromUtf8(codeAndTable);
        for (qsizetype i = 0; i < text.size(); i += 7)
            script.text(text.mid(i, 7));
        m_server->setScript(script);
        QTest::keyClicks(screen.inputBox()->field(), QStringLiteral("How do I water roses?"));
        QTest::keyClick(screen.inputBox()->field(), Qt::Key_Return);
        QTRY_VERIFY(!screen.page()->isBusy());

        hl::ChatMessageList *list = screen.messageList();
        QCOMPARE(list->model()->rowCount(), 2);
        const hl::ChatRowDrawing &answer = pageRow(screen, 1);
        // Compares the streamed row with the same text laid out in one go at the same width. Blank
        // lines are left out on both sides.
        QCOMPARE(textLines(answer.document->toPlainText()), renderedLines(text, list->rowRect(1).width()));
        QVERIFY(answer.document->toPlainText().contains(u"def water(rose):"));
        // The GitHub table is a table of its rows and columns, framed, not text with bars.
        QTextTable *table = nullptr;
        // A block outside a table has no current table, so the walk goes on until the first block
        // inside one and stops there. A null result after the last block means the table was drawn
        // as plain text.
        for (QTextBlock block = answer.document->begin(); block.isValid() && !table; block = block.next())
            table = QTextCursor(block).currentTable();
        QVERIFY(table);
        // The header and two plants make three rows; the line of dashes under the header is
        // Markdown syntax and gives no row. Cell (2, 1), counted from zero, is therefore the
        // watering interval of the cactus.
        QCOMPARE(table->rows(), 3);
        QCOMPARE(table->columns(), 2);
        QCOMPARE(table->cellAt(2, 1).firstCursorPosition().block().text(), QStringLiteral("한 달에 한 번"));
        QVERIFY(table->format().borderCollapse());
        QVERIFY(!answer.document->toPlainText().contains(u'|'));
        const QString problem =
            hl::test::checkedScreenshot(*m_host, QStringLiteral("chat_page_code_table.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // The code block's copy link copies its code and says so.
        QGuiApplication::clipboard()->clear();
        // One character past the start of the label, so the click lands inside the link's text
        // rather than on its edge.
        const int copyLink = int(answer.document->toPlainText().indexOf(QStringLiteral("복사하기"))) + 1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->textPoint(1, copyLink));
        // The copied code has neither the fences nor the language name, and no line break at its
        // end.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("def water(rose):\n    return \"daily\"  # mornings"));
        QCOMPARE(m_host->messageBarText(), QStringLiteral("코드가 클립보드에 복사되었습니다."));
    }

    // The pieces of a burst are laid out together, a frame at a time; when the page says the answer
    // has ended, the answer shows the page's whole text at once, and a model failing mid-answer
    // first leaves everything that came on screen.
    void aBurstOfPiecesShowsWholeWhenTheAnswerEnds_data()
    {
        // Both rows stream the same text in pieces of 3; they differ only in whether the stream
        // closes normally or with an error.
        QTest::addColumn<bool>("fails");
        QTest::newRow("the answer ends") << false;
        QTest::newRow("the model fails mid-answer") << true;
    }

    void aBurstOfPiecesShowsWholeWhenTheAnswerEnds()
    {
        QFETCH(bool, fails);
        CommandScreen &screen = open();
        const QString text = QString::fromUtf8(codeAndTable);
        ChatScript script;
        for (qsizetype i = 0; i < text.size(); i += 3)
            script.text(text.mid(i, 3));
        // The hold makes the server wait between the last piece and the error. Without it the
        // error could replace the answer before the test had seen the whole text on screen.
        if (fails)
            script.hold().error(QStringLiteral("Overloaded"));
        m_server->setScript(script);

        hl::CommandViewModel *page = screen.page().get();
        // The page also counts as complete before the answer begins, so completion means the end
        // only after it was once seen incomplete. `started` remembers that, and the filled
        // `shownAtEnd` keeps later changes from overwriting the first reading.
        bool started = false;
        std::optional<QStringList> shownAtEnd;
        std::optional<QStringList> textAtEnd;
        // Reads the screen inside the signal that announces the end, not after a wait: a wait
        // would give a late frame time to arrive and hide a row that was briefly out of date.
        // Slots run in the order they were connected, so this one comes after those connected to
        // the signal while the page was built.
        connect(page, &hl::CommandViewModel::changed, this, [&] {
            started = started || !page->isResponseComplete();
            if (!started || !page->isResponseComplete() || shownAtEnd)
                return;
            const int width = screen.messageList()->rowRect(1).width();
            // With any number of rows but two there is no answer row to read, so an empty list is
            // recorded and the comparison further down fails instead of reading a wrong row.
            shownAtEnd = screen.messageList()->model()->rowCount() == 2 ? textLines(shownText(screen, 1))
                                                                        : QStringList();
            // Laid out from the page's own message at that same moment, which after a failure is
            // the error text and not the streamed answer.
            textAtEnd = renderedLines(page->messages().last().ai, width);
        });
        QTest::keyClicks(screen.inputBox()->field(), QStringLiteral("How do I water roses?"));
        QTest::keyClick(screen.inputBox()->field(), Qt::Key_Return);
        // Waits in two steps, first for the page to hold the whole text and then for the list to
        // draw it. Only then is the error let through, so the failure strikes a fully shown
        // answer.
        if (fails) {
            QTRY_COMPARE(page->messages().size(), 2);
            QTRY_COMPARE(page->messages().last().ai, text);
            QTRY_COMPARE(textLines(shownText(screen, 1)),
                         renderedLines(text, screen.messageList()->rowRect(1).width()));
            m_server->releaseHold();
        }
        QTRY_VERIFY(!page->isBusy());
        QVERIFY(shownAtEnd);
        QCOMPARE(*shownAtEnd, *textAtEnd);
        // After a failure the first line is the error text; after a normal end the row holds the
        // complete answer. Comparing screen and page alone would also pass if both were wrong in
        // the same way.
        if (fails)
            QCOMPARE(shownAtEnd->value(0), QStringLiteral("응답 생성 중 오류가 발생했습니다."));
        else
            QCOMPARE(*textAtEnd, renderedLines(text, screen.messageList()->rowRect(1).width()));
    }

    void theSidebarGroupsSavedAndRecentRooms()
    {
        // Four rooms, two of each kind. The last title mixes Latin and Korean letters and is the
        // one whose drawn text the screenshot check looks for.
        for (const auto &[title, saved] :
             {std::pair{"A", true}, {"B", false}, {"C", true}, {"D 장미 정원 가꾸기", false}})
            LocalBackend::instance().sql(
                QStringLiteral("insert into public.llm_chats (user_id, title, is_save) "
                               "values ($1, $2, $3)"),
                {m_userId, QString::fromUtf8(title), saved ? "true" : "false"});
        CommandScreen &screen = open();
        QTRY_COMPARE(screen.sidebar()->recentList()->model()->rowCount(), 2);
        QStringList saved;
        for (const hl::LlmChatModel &room : screen.sidebar()->savedRooms())
            saved << room.title;
        // Sorted because the test is about which rooms are in the group, not about their order.
        saved.sort();
        QCOMPARE(saved, QStringList({"A", "C"}));
        screen.sidebar()->savedToggle()->click();
        hl::RowView *recent = screen.sidebar()->recentList();
        const QString title = QStringLiteral("D 장미 정원 가꾸기");
        const QModelIndex room = hl::test::itemNamed(*recent->model(), title);
        QVERIFY(room.isValid());
        const QStyleOptionViewItem option = recent->optionFor(room);
        // The delegate gives the title's place in the coordinates of the list's viewport, while
        // the picture is taken of the whole host, so the rectangle is moved across. The delegate's
        // own font goes along so that the check looks for the title as it is drawn.
        QRect place = hl::ChatRoomDelegate::titleRect(option, room);
        place.moveTopLeft(recent->viewport()->mapTo(m_host.get(), place.topLeft()));
        const QString problem =
            hl::test::checkedScreenshot(*m_host, QStringLiteral("chat_page_sidebar.png"),
                                        {title, place, hl::ChatRoomDelegate::titleFont(option, room)});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A page whose chat cannot be prepared (here: no model key to hand out) says so in its message bar,
    // in the product's words (the missing key is in the log), and still leaves its loading state.
    void aPageThatCannotStartSaysWhy()
    {
        // Undoes the key that `init()` stored, before the page is built, so the page meets the
        // missing key on its first start.
        hl::test::clearBackendKeys();
        CommandScreen &screen = open();
        // `Ready` in spite of the failure: the page could read what it starts with, and only
        // preparing the chat went wrong. `Failed` is the other case, tested next, where a failure
        // view takes the place of the content.
        QTRY_COMPARE_WITH_TIMEOUT(screen.page()->start(), hl::CommandViewModel::Start::Ready, 20000);
        QTRY_COMPARE(m_host->messageBarText(), hl::CommandViewModel::startFailedText);
        QVERIFY(screen.showsLayout());
    }

    // A page that cannot read the profile it starts with says so in place of its content, with
    // "다시 시도" and no spinner left turning; reading again while it still fails says so again, and
    // once the backend answers the page comes up as a fresh one does.
    void aPageThatCannotReadItsStartOffersToTryAgain_data()
    {
        QTest::addColumn<bool>("backendStopped");
        QTest::newRow("profile refused") << false;
        QTest::newRow("backend stopped") << true;
    }

    void aPageThatCannotReadItsStartOffersToTryAgain()
    {
        // Either the whole backend stops or only reading the user table is refused. Each object
        // keeps its failure up for as long as it lives, so holding them in optionals lets the test
        // end the failure midway.
        QFETCH(bool, backendStopped);
        storedRoom(m_userId, QStringLiteral("지난 대화"));
        std::optional<hl::test::StoppedBackend> stopped;
        std::optional<hl::test::RefusedPrivilege> refused;
        if (backendStopped)
            stopped.emplace();
        else
            refused.emplace(QStringLiteral("select"), QStringLiteral("public.users"));
        // Built by hand and not through `open()`, which waits for the layout to show; here the
        // failure view comes up in its place.
        auto *screen = new CommandScreen(hl::test::providers());
        m_host = std::make_unique<hl::test::PageHost>(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->shownFailure(), 20000);
        QCOMPARE(screen->shownFailure()->text(), hl::CommandViewModel::startUnreadText);
        QVERIFY(screen->shownFailure()->retryButton()->isVisible());
        QCOMPARE(screen->shownFailure()->retryButton()->text(), QStringLiteral("다시 시도"));
        // A spinner left running beside the failure text would tell the user that loading still
        // goes on.
        QVERIFY(!aSpinnerTurns(*screen));
        const QString problem = hl::test::checkedScreenshot(*m_host, QStringLiteral("chat_page_unread.png"),
                                                            hl::LoadFailedView::retryText);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // Notes a state only when it differs from the last one noted, as `changed` may fire
        // several times within one state. A second failed attempt must then read exactly Loading,
        // Failed, which also shows that the button really started a new attempt.
        QList<hl::CommandViewModel::Start> starts;
        connect(screen->page().get(), &hl::CommandViewModel::changed, this,
                [&starts, page = screen->page().get()] {
                    if (starts.isEmpty() || starts.last() != page->start())
                        starts << page->start();
                });
        screen->shownFailure()->retryButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            starts, QList({hl::CommandViewModel::Start::Loading, hl::CommandViewModel::Start::Failed}),
            20000);
        QVERIFY(screen->shownFailure());

        // Only one of the two holds anything; resetting the empty one does nothing.
        stopped.reset();
        refused.reset();
        screen->shownFailure()->retryButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen->showsLayout(), 20000);
        QCOMPARE(screen->page()->start(), hl::CommandViewModel::Start::Ready);
        // The room stored before the failure appears now, so the retry loaded the sidebar too and
        // did not merely swap the failure view for an empty page.
        QTRY_COMPARE(screen->sidebar()->recentList()->model()->rowCount(), 1);
        QVERIFY(screen->page()->memory());
        QVERIFY(!aSpinnerTurns(*screen));
    }

    // A room that cannot be made or opened says why instead of leaving an empty page.
    void aRoomThatCannotBeMadeOrOpenedSaysWhy_data()
    {
        // `privilege` and `table` name the single database right that is withdrawn, chosen so that
        // just the step under test fails: inserting a room for a new chat, or reading messages
        // when a stored room is opened.
        QTest::addColumn<bool>("opening");
        QTest::addColumn<QString>("privilege");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("lead");
        QTest::newRow("new chat") << false << QStringLiteral("insert") << QStringLiteral("public.llm_chats")
                                  << hl::CommandViewModel::newChatFailedText;
        QTest::newRow("stored room") << true << QStringLiteral("select")
                                     << QStringLiteral("public.llm_chat_messages")
                                     << hl::CommandViewModel::openFailedText;
    }

    void aRoomThatCannotBeMadeOrOpenedSaysWhy()
    {
        QFETCH(bool, opening);
        QFETCH(QString, privilege);
        QFETCH(QString, table);
        QFETCH(QString, lead);
        // Stored for both rows, though only one opens it: waiting for it in the sidebar shows that
        // the page has finished loading before a right is taken away.
        storedRoom(m_userId, QStringLiteral("지난 대화"));
        CommandScreen &screen = open();
        hl::RowView *recent = screen.sidebar()->recentList();
        QTRY_COMPARE(recent->model()->rowCount(), 1);
        // Taken only after loading, or the page's own start could fail in place of the click. The
        // right stays refused until the end of the function.
        const hl::test::RefusedPrivilege refused(privilege, table);
        if (opening)
            QTest::mouseClick(recent->viewport(), Qt::LeftButton, {},
                              recent->visualRect(recent->model()->index(0, 0)).center());
        else
            screen.sidebar()->newChatButton()->click();
        // Only the beginning is compared, because the bar's text may go on after the lead. The
        // failure message prints what the bar really said.
        QTRY_VERIFY2_WITH_TIMEOUT(m_host->messageBarText().startsWith(lead),
                                  qPrintable(m_host->messageBarText()), 20000);
    }

    // A star the backend refuses says so, and the room stays as it was.
    void aRefusedSaveMarkSaysSo()
    {
        // The refused star is checked in two places, the page's own state and the stored row: a
        // star that lit up at once and was never put back would pass the second check but not the
        // first.
        storedRoom(m_userId, QStringLiteral("별 달 대화"));
        CommandScreen &screen = open();
        QVERIFY(openFirstRoom(screen));
        QVERIFY(!screen.page()->isCurrentChatSaved());
        const hl::test::RefusedPrivilege refused(QStringLiteral("update"),
                                                 QStringLiteral("public.llm_chats"));
        screen.findChild<hl::ChatHeader *>()->starButton()->click();
        QTRY_VERIFY2_WITH_TIMEOUT(m_host->messageBarText().startsWith(hl::CommandViewModel::saveFailedText),
                                  qPrintable(m_host->messageBarText()), 20000);
        QVERIFY(!screen.page()->isCurrentChatSaved());
        // No condition is needed in the query, since the user has this one room and the backend
        // was emptied before the test.
        QCOMPARE(
            LocalBackend::instance().sqlValue(QStringLiteral("select is_save::text from public.llm_chats")),
            QStringLiteral("false"));
    }

    // A room the backend refuses to delete says so and asks again; the room stays.
    void aRefusedRoomDeletionSaysSo()
    {
        // Goes through the menu and the confirmation dialog as a user would, so that the refusal
        // meets the whole chain and not just the page's delete call.
        LocalBackend::instance().sql(
            QStringLiteral("insert into public.llm_chats (user_id, title) values ($1, '지울 대화')"),
            {m_userId});
        CommandScreen &screen = open();
        hl::RowView *recent = screen.sidebar()->recentList();
        QTRY_COMPARE(recent->model()->rowCount(), 1);
        const hl::test::RefusedPrivilege refused(QStringLiteral("delete"),
                                                 QStringLiteral("public.llm_chats"));
        // The options button is painted by the delegate and is no widget of its own, so its place
        // is worked out from the row's rectangle and the click goes to the viewport.
        QTest::mouseClick(
            recent->viewport(), Qt::LeftButton, {},
            hl::ChatRoomDelegate::optionsButtonRect(recent->visualRect(recent->model()->index(0, 0)))
                .center());
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = screen.sidebar()->findChild<QMenu *>()) && menu->isVisible());
        // The second entry deletes; the first renames, as `aRefusedRoomRenameSaysSo` uses it.
        // Adding an entry above them would shift both positions.
        menu->actions().value(1)->trigger();
        QTRY_VERIFY(visibleConfirmation(screen));
        visibleConfirmation(screen)->findChild<QPushButton *>(QStringLiteral("deleteButton"))->click();

        QTRY_VERIFY2_WITH_TIMEOUT(m_host->messageBarText().startsWith(hl::ChatSidebar::deleteFailedLead),
                                  qPrintable(m_host->messageBarText()), 20000);
        // The dialog has to come back after the refusal so that the user can try again. It is
        // cancelled here, and the room must still be there in the database and in the list.
        QTRY_VERIFY(visibleConfirmation(screen));
        visibleConfirmation(screen)->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        QTRY_VERIFY(!visibleConfirmation(screen));
        QCOMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.llm_chats")),
                 QStringLiteral("1"));
        QCOMPARE(recent->model()->rowCount(), 1);
    }

    // A new name the backend refuses says so in the dialog, which stays open; the room keeps its title.
    void aRefusedRoomRenameSaysSo()
    {
        // The room's title is Korean and the typed name Latin, so the stored title shows at a
        // glance whether any of the new name got through.
        LocalBackend::instance().sql(
            QStringLiteral("insert into public.llm_chats (user_id, title) values ($1, '옛 이름')"),
            {m_userId});
        CommandScreen &screen = open();
        hl::RowView *recent = screen.sidebar()->recentList();
        QTRY_COMPARE(recent->model()->rowCount(), 1);
        const hl::test::RefusedPrivilege refused(QStringLiteral("update"),
                                                 QStringLiteral("public.llm_chats"));
        QTest::mouseClick(
            recent->viewport(), Qt::LeftButton, {},
            hl::ChatRoomDelegate::optionsButtonRect(recent->visualRect(recent->model()->index(0, 0)))
                .center());
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = screen.sidebar()->findChild<QMenu *>()) && menu->isVisible());
        menu->actions().value(0)->trigger();
        hl::RenameRoomDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = screen.findChild<hl::RenameRoomDialog *>()) && dialog->isVisible());
        // Focus is set first so that the keys go to the name field. Whether they replace the old
        // name or are added to it does not matter, since neither result may be stored.
        dialog->field()->setFocus();
        QTest::keyClicks(dialog->field(), QStringLiteral("Renamed"));
        dialog->saveButton()->click();

        const hl::MessageBar *bar = nullptr;
        // Looked for inside the dialog, not in the main window, where an open dialog could cover
        // it.
        QTRY_VERIFY_WITH_TIMEOUT((bar = dialog->findChild<hl::MessageBar *>(QStringLiteral("messageBar"))),
                                 20000);
        // What did not happen, and why: the server refused.
        QCOMPARE(bar->text(), hl::RenameRoomDialog::renameFailedText + u' ' +
                                  hl::failureCauseText(hl::FailureCause::Refused));
        QCOMPARE(bar->colour(), hl::noticeColour(hl::Severity::Failure));
        QVERIFY(dialog->isVisible());
        // The save button works again after the refusal, so the user can repeat the attempt
        // without typing the name anew.
        QTRY_VERIFY(dialog->saveButton()->isEnabled());
        QCOMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select title from public.llm_chats")),
                 QStringLiteral("옛 이름"));
    }

    // A room's options button opens its menu and nothing else; while rooms are picked for deletion
    // a click on a room ticks it instead of opening it.
    void roomsAreTickedByClicksWhilePicking()
    {
        // Three rooms, so that the one clicked has neighbours on both sides and a tick on a wrong
        // row would show in the set of chosen ids.
        for (const char *title : {"A", "B", "C"})
            LocalBackend::instance().sql(
                QStringLiteral("insert into public.llm_chats (user_id, title) values ($1, $2)"),
                {m_userId, QString::fromUtf8(title)});
        CommandScreen &screen = open();
        hl::RowView *recent = screen.sidebar()->recentList();
        QAbstractItemModelTester tester(recent->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_COMPARE(recent->model()->rowCount(), 3);
        const std::optional<QString> openRoom = screen.page()->currentChatId();
        // A persistent index, because switching to picking changes the rows: it follows its room
        // if rows are inserted or moved, where a plain index would keep only the number.
        const QPersistentModelIndex second = recent->model()->index(1, 0);
        const QString secondId = second.data(hl::ChatRoomListModel::IdRole).toString();

        QTest::mouseClick(recent->viewport(), Qt::LeftButton, {},
                          hl::ChatRoomDelegate::optionsButtonRect(recent->visualRect(second)).center());
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = screen.sidebar()->findChild<QMenu *>()) && menu->isVisible());
        QCOMPARE(menu->actions().value(0)->text(), QStringLiteral("이름 바꾸기"));
        menu->close();
        // A click on the options button lies within the room's row as well, so it could also be
        // taken as opening the room. The unchanged current room shows that it was not.
        QCOMPARE(screen.page()->currentChatId(), openRoom);

        // The button proper is a tool button inside the named widget. The test then waits for the
        // row's kind to change, since clicks mean picking only from that point on.
        screen.sidebar()->multiSelectButton()->findChild<QToolButton *>()->click();
        QTRY_COMPARE(second.data(hl::ChatRoomListModel::KindRole).toInt(),
                     int(hl::ChatRoomRow::Kind::Selectable));
        QTest::mouseClick(recent->viewport(), Qt::LeftButton, {}, recent->visualRect(second).center());
        // The page's set of ids and the row's tick are both checked, as the first decides what is
        // deleted and the second what the user believes is chosen.
        QCOMPARE(screen.page()->selectedChatRoomIds(), QSet<QString>{secondId});
        QVERIFY(second.data(hl::ChatRoomListModel::TickedRole).toBool());
        QTRY_VERIFY(screen.sidebar()->findChild<QPushButton *>(QStringLiteral("deleteSelected")));
        QCOMPARE(screen.sidebar()->findChild<QPushButton *>(QStringLiteral("deleteSelected"))->text(),
                 QStringLiteral("삭제 (1)"));
        // The same click again takes the tick away and leaves the set empty. The open room is
        // still the one from the start, so no click in this test has opened another.
        QTest::mouseClick(recent->viewport(), Qt::LeftButton, {}, recent->visualRect(second).center());
        QVERIFY(screen.page()->selectedChatRoomIds().isEmpty());
        QVERIFY(!second.data(hl::ChatRoomListModel::TickedRole).toBool());
        QCOMPARE(screen.page()->currentChatId(), openRoom);
    }

    void theHandleKeepsTheSidebarBetween200And400_data()
    {
        // The sidebar starts at 200. A drag of 50 gives 250; -500 would give a negative width and
        // is held at 200; 900 would give 1100 and is held at 400.
        QTest::addColumn<int>("drag");
        QTest::addColumn<int>("width");
        QTest::newRow("far left") << -500 << 200;
        QTest::newRow("a little") << 50 << 250;
        QTest::newRow("far right") << 900 << 400;
    }

    void theHandleKeepsTheSidebarBetween200And400()
    {
        QFETCH(int, drag);
        QFETCH(int, width);
        CommandScreen &screen = open();
        QWidget *handle = screen.handle();
        // Pressed at x = 1 and moved to 1 + drag, so the distance covered is exactly `drag`.
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(1, 100));
        // The event is built by hand so that it reports the left button as held during the move,
        // with no button causing it. Its global position is worked out before the event is sent,
        // since the handle itself moves when the sidebar changes width.
        QMouseEvent move(QEvent::MouseMove, QPointF(1 + drag, 100),
                         handle->mapToGlobal(QPointF(1 + drag, 100)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(1 + drag, 100));
        QCOMPARE(screen.sidebar()->width(), width);
    }

    void panelWidthsFollowTheWindow_data()
    {
        // Expanded is 20 % of the window, kept between 50 and 400; collapsed is 5 %, kept between
        // 20 and 60. At 1150 that is 230 and 57.5. At 3000 it would be 600 and 150, so both upper
        // limits apply; at 200 it would be 40 and 10, so both lower ones do.
        QTest::addColumn<int>("window");
        QTest::addColumn<double>("expanded");
        QTest::addColumn<double>("collapsed");
        QTest::newRow("smallest window") << 1150 << 230.0 << 57.5;
        QTest::newRow("wide window") << 3000 << 400.0 << 60.0;
        QTest::newRow("narrow") << 200 << 50.0 << 20.0;
    }

    void panelWidthsFollowTheWindow()
    {
        QFETCH(int, window);
        QFETCH(double, expanded);
        QFETCH(double, collapsed);
        QCOMPARE(hl::RightPanelHost::expandedWidth(window), expanded);
        QCOMPARE(hl::RightPanelHost::collapsedWidth(window), collapsed);
    }

    void theOptionsMenuStaysInsideTheWindow_data()
    {
        // For a window of 1150 by 700. With room to spare the menu starts 140 left of the anchor:
        // 300 becomes 160. An anchor at 1200 would give 1060 and is held at 990, which leaves 160
        // to the right edge; a height of 600 is held at 570, which leaves 130 below.
        QTest::addColumn<QPoint>("anchor");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("room below and right") << QPoint(300, 100) << QPoint(160, 100);
        QTest::newRow("near the bottom") << QPoint(300, 600) << QPoint(160, 570);
        QTest::newRow("near the right edge") << QPoint(1200, 100) << QPoint(990, 100);
    }

    void theOptionsMenuStaysInsideTheWindow()
    {
        QFETCH(QPoint, anchor);
        QFETCH(QPoint, position);
        QCOMPARE(hl::ChatSidebar::menuPosition(anchor, QSize(1150, 700)), position);
    }

    void anAnswersSourcesOpenTheUrlReferencesPanel()
    {
        // Cited sources and search results go into separate columns with different titles, so the
        // panel's first cited source shows whether the two were mixed up.
        storedRoom(m_userId, QStringLiteral("정원 자료"),
                   QStringLiteral("referenced_urls, search_result_urls"),
                   {sourceJson(QStringLiteral("장미 가꾸기"), QStringLiteral("https://roses.example/care"),
                               QStringLiteral("매일 아침 물 주기")),
                    sourceJson(QStringLiteral("선인장 안내"), QStringLiteral("https://cacti.example/"),
                               QStringLiteral("한 달에 한 번"))});
        CommandScreen &screen = open();
        QVERIFY(openFirstRoom(screen));
        hl::ChatMessageList *list = screen.messageList();
        // Also painted by the delegate and not a widget. An empty rectangle would mean that the
        // answer offers no sources, so it is checked before its centre is used for a click.
        const QRect pill = list->partRect(1, hl::ChatRowDrawing::Part::UrlsPill);
        QVERIFY(!pill.isEmpty());
        QCOMPARE(list->rowData(1).sources.value(0).label, QStringLiteral("출처확인하기"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, pill.center());

        hl::UrlReferencesPanel *panel = screen.panels()->urlReferencesPanel();
        QVERIFY(panel);
        QCOMPARE(panel->urlData().referencedUrls.value(0).title, QStringLiteral("장미 가꾸기"));
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(screen.panels()->slot(hl::RightPanelKind::UrlReferences)->width(), 300);
        // The reference panel takes the web-content panel's place; it does not slide.
        QCOMPARE(screen.panels()->slot(hl::RightPanelKind::WebContent)->targetWidth(), 0);
        QCOMPARE(screen.panels()->slidingWidth(), 0);
        QTRY_COMPARE(screen.panels()->slot(hl::RightPanelKind::WebContent)->width(), 0);
        const QString problem = hl::test::checkedScreenshot(
            *m_host, QStringLiteral("chat_page_url_panel.png"), QStringLiteral("인용된 출처"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // Closing is checked in three steps: the page's flag and the slot's target width at once,
        // the panel's removal with a wait.
        QTest::mouseClick(panel->findChild<QWidget *>(QStringLiteral("panelCloseButton")), Qt::LeftButton);
        QVERIFY(!screen.page()->showUrlPanel());
        QCOMPARE(screen.panels()->slot(hl::RightPanelKind::UrlReferences)->targetWidth(), 0);
        QTRY_VERIFY(!screen.panels()->urlReferencesPanel());
        // Closing runs no visibility rule: the web-content panel waits for the next mode switch.
        QVERIFY(!screen.page()->showWebContentPanel());
    }

    // The sources belong to the room they were opened in: a new chat or the room's deletion takes the
    // panel away. While it is open, the input box stays beside it, whole.
    void theSourcesPanelFollowsTheRoom_data()
    {
        QTest::addColumn<bool>("deleteRoom");
        QTest::newRow("Start New Chat") << false;
        QTest::newRow("the room deleted") << true;
    }

    void theSourcesPanelFollowsTheRoom()
    {
        // The room's id is kept because one of the two rows deletes the room directly through the
        // page.
        QFETCH(bool, deleteRoom);
        const QString chatId = storedRoom(
            m_userId, QStringLiteral("정원 자료"), QStringLiteral("referenced_urls, search_result_urls"),
            {sourceJson(QStringLiteral("장미 가꾸기"), QStringLiteral("https://roses.example/care"),
                        QStringLiteral("매일 아침 물 주기")),
             sourceJson(QStringLiteral("선인장 안내"), QStringLiteral("https://cacti.example/"),
                        QStringLiteral("한 달에 한 번"))});
        CommandScreen &screen = open();
        m_host->resize(QSize(1600, 1000));
        QVERIFY(openFirstRoom(screen));
        hl::ChatMessageList *list = screen.messageList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->partRect(1, hl::ChatRowDrawing::Part::UrlsPill).center());
        QWidget *slot = screen.panels()->slot(hl::RightPanelKind::UrlReferences);
        QTRY_VERIFY(screen.panels()->urlReferencesPanel() && slot->width() == 300);
        QWidget *input = screen.inputBox();
        // The right edge in the page's coordinates, worked out anew on each call, since the box
        // may still be moving while the test waits. The panel's left edge is mapped the same way
        // for the comparison.
        const auto inputRight = [&] {
            return input->mapTo(&screen, QPoint(input->width(), 0)).x();
        };
        QTRY_VERIFY2(inputRight() <= slot->mapTo(&screen, QPoint(0, 0)).x(),
                     qPrintable(QStringLiteral("input ends at %1, the panel starts at %2")
                                    .arg(inputRight())
                                    .arg(slot->mapTo(&screen, QPoint(0, 0)).x())));

        // `waitFor` runs the event loop until the deletion has finished; the button's click
        // returns at once and leaves the rest to the waits that follow.
        if (deleteRoom)
            hl::test::waitFor(screen.page()->deleteChatRoom(chatId));
        else
            screen.sidebar()->newChatButton()->click();

        QTRY_VERIFY(!screen.panels()->urlReferencesPanel());
        QCOMPARE(screen.panels()->occupiedWidth(), 0);
        QVERIFY(!screen.page()->showUrlPanel());
        // The sources themselves are gone as well as the panel, so reopening the panel in the next
        // room cannot show those of the last one.
        QVERIFY(!screen.page()->currentUrlData());
    }

    void anAnswersNotesOpenTheReferencesPanelAndPreview()
    {
        // The note belongs to the signed-in user. Its id comes from the database and is written
        // into the answer's reference, so the click on the card looks up a note that exists.
        const QString noteId = LocalBackend::instance().sqlValue(
            QStringLiteral("insert into public.notes (title, content, creator_id) values ('장미 정원 일지', "
                           "'[{\"insert\": \"아침마다 물을 준다\\n\"}]'::jsonb, $1) returning id"),
            {m_userId});
        storedRoom(m_userId, QStringLiteral("노트 질문"), QStringLiteral("referenced_notes"),
                   {QStringLiteral(R"([{"id": "%1", "title": "장미 정원 일지"}])").arg(noteId)});
        CommandScreen &screen = open();
        QVERIFY(openFirstRoom(screen));
        hl::ChatMessageList *list = screen.messageList();
        QCOMPARE(list->rowData(1).sources.value(0).label, QStringLiteral("● 참조된 노트 1개"));
        const QRect link = list->partRect(1, hl::ChatRowDrawing::Part::NotesPill);
        QVERIFY(!link.isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, link.center());

        hl::NoteReferencesPanel *panel = screen.panels()->noteReferencesPanel();
        QVERIFY(panel);
        QCOMPARE(panel->notes().value(0).id, noteId);
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(screen.panels()->slot(hl::RightPanelKind::NoteReferences)->width(), 300);
        // The sources panel and the notes panel are two different slots; opening the one must not
        // raise the other's flag.
        QVERIFY(!screen.page()->showUrlPanel());
        const QString problem = hl::test::checkedScreenshot(
            *m_host, QStringLiteral("chat_page_notes_panel.png"), QStringLiteral("참조된 노트"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        QWidget *card = panel->findChild<QWidget *>(QStringLiteral("panelCard"));
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton);
        hl::NotePreviewDialog *preview = nullptr;
        QTRY_VERIFY((preview = m_host->findChild<hl::NotePreviewDialog *>()));
        // The dialog appears before the note has been read. Its error text and note are meaningful
        // only after loading has ended, so the test waits for that first.
        QTRY_VERIFY(!preview->isLoading());
        QCOMPARE(preview->errorText(), QString());
        QCOMPARE(preview->note().id, noteId);
        preview->close();
    }

    void theWebContentPanelSlidesOpenAndShut()
    {
        CommandScreen &screen = open();
        hl::WebContentPanel *panel = screen.panels()->webContentPanel();
        QVERIFY(panel);
        QVERIFY(panel->isCollapsed());
        QTest::mouseClick(panel->findChild<QWidget *>(QStringLiteral("webPanelExpandButton")),
                          Qt::LeftButton);
        QVERIFY(!screen.page()->isWebContentPanelCollapsed());
        QVERIFY(!panel->isCollapsed());
        // `targetWidth` jumps to the new value on the click while `width` slides towards it. That
        // is why the first is compared at once and the second with a wait.
        QCOMPARE(screen.panels()->slot(hl::RightPanelKind::WebContent)->targetWidth(), 230); // 20 % of 1150
        QTRY_COMPARE(screen.panels()->slot(hl::RightPanelKind::WebContent)->width(), 230);
        QTRY_VERIFY(panel->contentVisible());
        // The input box keeps clear of the sliding panel.
        QTRY_COMPARE(screen.inputBox()->geometry(), screen.inputBoxTarget());
        // `right()` is the last pixel inside the box, hence the 1 taken off the list's width; 115
        // pixels then remain free to the right of the box.
        QTRY_COMPARE(screen.inputBox()->geometry().right(), screen.messageList()->width() - 1 - 115);
        const QString problem =
            hl::test::checkedScreenshot(*m_host, QStringLiteral("chat_page_web_panel.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        QTest::mouseClick(panel->findChild<QWidget *>(QStringLiteral("webPanelCollapseButton")),
                          Qt::LeftButton);
        QVERIFY(screen.page()->isWebContentPanelCollapsed());
        // The content hides as soon as the panel starts to close, not at the end of the slide, so
        // it is never squeezed into the narrow strip. On opening it shows only after a wait.
        QVERIFY(!panel->contentVisible());
        QTRY_COMPARE(screen.panels()->slot(hl::RightPanelKind::WebContent)->width(), 58);
        // The same object as before: closing collapses the panel and does not rebuild it, so
        // pointers to it stay valid.
        QCOMPARE(screen.panels()->webContentPanel(), panel);
    }

    void choosingSpacesOpensTheSpaceFilesPanel()
    {
        const QString space = LocalBackend::instance().sqlValue(
            QStringLiteral(
                "insert into public.spaces (title, storage_id, owner_id) values ('연구 자료', $1, $2) "
                "returning id"),
            {QStringLiteral("user_%1_1").arg(m_userId), m_userId});
        // One file in good order and one whose processing failed, so the panel has to tell them
        // apart instead of marking both or neither.
        LocalBackend::instance().sql(
            QStringLiteral("insert into public.space_files (file_id, space_id, file_name, file_ext, status) "
                           "values ('1_report', $1, '분기 보고서.pdf', 'pdf', 'processed'), "
                           "('2_scan', $1, '스캔본.pdf', 'pdf', 'error')"),
            {space});
        CommandScreen &screen = open();
        // Answers the choice of spaces in place of a dialog. The coroutine returns its result
        // without suspending, so the click on the toggle goes on as if the user had picked this
        // space.
        screen.page()->setSpacePicker(
            [space]() -> QCoro::Task<std::optional<QStringList>> { co_return QStringList{space}; });
        screen.inputBox()->spaceToggle()->click();

        QTRY_VERIFY(screen.panels()->spaceFilesPanel());
        // The page hands the panel out under a more general type, as it comes from another
        // feature. The cast brings back the concrete panel whose `isContentVisible` is needed
        // below.
        auto *panel = qobject_cast<hl::SpaceFilesPanel *>(screen.panels()->spaceFilesPanel());
        QCOMPARE(screen.panels()->slot(hl::RightPanelKind::SpaceFiles)->targetWidth(), 230);
        QCOMPARE(screen.panels()->slot(hl::RightPanelKind::WebContent)->targetWidth(), 0);
        QTRY_COMPARE(screen.panels()->slot(hl::RightPanelKind::SpaceFiles)->width(), 230);
        QTRY_VERIFY_WITH_TIMEOUT(panel->isContentVisible(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(panel->findChildren<QWidget *>(QStringLiteral("spaceFileRow")).size(), 2,
                                  10000);
        // A file whose processing failed says so here too, as where the space itself lists it (a row
        // may show before its state is filled in).
        const auto failureMarks = [panel] {
            // One entry per row, empty where no mark shows, sorted so that the order of the files
            // does not matter. Keeping the empty entries matters: the expected pair says that one
            // row is marked and that the other is not.
            QStringList marks;
            for (QWidget *row : panel->findChildren<QWidget *>(QStringLiteral("spaceFileRow"))) {
                const auto *mark = row->findChild<QLabel *>(QStringLiteral("fileFailure"));
                marks << (mark && mark->isVisible() ? mark->text() : QString());
            }
            marks.sort();
            return marks;
        };
        QTRY_COMPARE_WITH_TIMEOUT(failureMarks(), QStringList({QString(), QStringLiteral("처리 실패")}),
                                  10000);
        // The space's title arrives with its own stream, after the file rows may already show.
        QString problem;
        // The whole check is repeated until it passes, since the title may be missing from the
        // first pictures. `problem` keeps the latest finding for the failure message.
        QTRY_VERIFY2_WITH_TIMEOUT(
            (problem = hl::test::checkedScreenshot(*m_host, QStringLiteral("chat_page_space_files_panel.png"),
                                                   QStringLiteral("연구 자료")))
                .isEmpty(),
            qPrintable(problem), 10000);

        QTest::mouseClick(panel->findChild<QWidget *>(QStringLiteral("collapseSpaceFiles")), Qt::LeftButton);
        QVERIFY(screen.page()->isSpacePanelCollapsed());
        QCOMPARE(screen.panels()->slot(hl::RightPanelKind::SpaceFiles)->targetWidth(), 58);
        QCOMPARE(screen.panels()->spaceFilesPanel(), panel);
    }

    // A member chatting with a shared space: the owner's deletions reach the member's page as they
    // happen. A deleted file leaves the panel; the deleted space leaves the choice, with a notice in
    // the product's words, and space mode ends with it.
    void aSharedSpaceFollowsItsOwnersDeletions()
    {
        // A second user with a repository of their own. The deletions below do not pass through
        // the page under test, so it can learn of them only from the backend.
        hl::test::SpacesUser owner(QStringLiteral("owner"));
        const QString space = owner.createSpace(
            {.title = QStringLiteral("공유 자료"), .visibility = QStringLiteral("members_only")});
        hl::test::waitFor(owner.repository().addMember(space, m_userId));
        owner.addFile(space, QStringLiteral("1_plan"), QStringLiteral("계획.pdf"));
        owner.addFile(space, QStringLiteral("2_budget"), QStringLiteral("예산.pdf"));
        CommandScreen &screen = open();
        screen.page()->setSpacePicker(
            [space]() -> QCoro::Task<std::optional<QStringList>> { co_return QStringList{space}; });
        screen.inputBox()->spaceToggle()->click();
        QTRY_VERIFY(screen.panels()->spaceFilesPanel());
        auto *panel = qobject_cast<hl::SpaceFilesPanel *>(screen.panels()->spaceFilesPanel());
        // Both files must show before one is deleted; otherwise a count of one could merely mean
        // that the second row had not arrived yet.
        QTRY_COMPARE_WITH_TIMEOUT(panel->findChildren<QWidget *>(QStringLiteral("spaceFileRow")).size(), 2,
                                  20000);

        hl::test::waitFor(
            owner.repository().deleteSpaceFile(space, owner.storageIdOf(space), QStringLiteral("1_plan")));
        QTRY_COMPARE_WITH_TIMEOUT(panel->findChildren<QWidget *>(QStringLiteral("spaceFileRow")).size(), 1,
                                  20000);

        hl::test::waitFor(owner.repository().deleteSpace(space));
        // The long limits cover the way from the owner's deletion through the backend to the
        // member's page. Once the choice is empty the mode and the notice are checked without a
        // further wait, so all three must change together.
        QTRY_VERIFY_WITH_TIMEOUT(screen.page()->selectedSpaceIds().isEmpty(), 20000);
        QVERIFY(!screen.page()->isSpaceSearchMode());
        QCOMPARE(
            m_host->messageBarText(),
            QStringLiteral("\"공유 자료\" Space가 삭제되었거나 더 이상 볼 수 없어 선택에서 제외되었습니다. "
                           "Space 검색 모드를 종료합니다."));
        QTRY_COMPARE(screen.panels()->slot(hl::RightPanelKind::SpaceFiles)->targetWidth(), 0);
    }

    void aLongRoomShowsItsNewestMessagesFirst()
    {
        QStringList texts;
        // A hundred pairs give 200 rows, many more than fit on the screen. The answers hold a
        // heading, bold text and code, so their heights have to be measured and cannot be guessed
        // from the number of lines.
        for (int i = 0; i < 100; ++i) {
            texts << QStringLiteral("질문 %1: 장미는 언제 물을 주나요?").arg(i);
            texts << QStringLiteral(
                         "## 답변 %1\n\nWater the roses **every morning**, and keep the soil `moist`.\n\n"
                         "```python\nwater(rose)\n```")
                         .arg(i);
        }
        const QString chatId = storedConversation(m_userId, texts);
        CommandScreen &screen = open();
        hl::ChatMessageList *list = screen.messageList();
        // Opens the room through the page's own handler and not by a click, and waits until it has
        // finished, so the rows can be checked without another wait.
        hl::test::waitFor(screen.page()->_onChatRoomSelected(chatId));

        // Every message is a row at once; the view rests at the bottom on the newest one.
        QCOMPARE(list->model()->rowCount(), texts.size());
        QVERIFY(shownText(screen, texts.size() - 1).startsWith(u"답변 99"));
        QString problem;
        // The layout is checked again and again until it is consistent, because rows may still be
        // measured when the room has just opened.
        QVERIFY2(
            hl::test::waitUntil([&] { return (problem = hl::test::chatListLayoutProblem(*list)).isEmpty(); }),
            qPrintable(problem));
        QScrollBar *bar = list->verticalScrollBar();
        QVERIFY(bar->maximum() > 300);
        // A reader who scrolls to the top finds the first question there.
        bar->setValue(0);
        // Row rectangles and `rowAt` both use the viewport's coordinates, so after scrolling to
        // the top the first row starts exactly at the list's top margin.
        QCOMPARE(list->rowAt(list->rowRect(0).center().y()), 0);
        QCOMPARE(list->rowRect(0).top(), list->margins().top());
        QCOMPARE(shownText(screen, 0), texts.constFirst());
        // A new message at the end leaves a reader scrolled up where they are. While it arrives, only
        // its own answer lacks the actions, so the rows above keep their places.
        const int fromTop = bar->value();
        const QRect firstRow = list->rowRect(0);
        // The hold between the two pieces freezes the answer at "Not", which gives the test time
        // to look at the list in the middle of streaming.
        m_server->setScript(ChatScript().text("Not").hold().text("ed"));
        QTest::keyClicks(screen.inputBox()->field(), QStringLiteral("One more"));
        QTest::keyClick(screen.inputBox()->field(), Qt::Key_Return);
        // With 200 stored rows the new question becomes row 200 and its answer row 201. Row
        // `newest - 2` is then 199, the last stored answer, which must keep its actions while the
        // new one has none yet.
        const int newest = int(texts.size()) + 1;
        QTRY_COMPARE(list->rowData(newest).text, QStringLiteral("Not"));
        QVERIFY(list->partRect(newest, hl::ChatRowDrawing::Part::CopyAnswer).isEmpty());
        QVERIFY(!list->partRect(newest - 2, hl::ChatRowDrawing::Part::CopyAnswer).isEmpty());
        QCOMPARE(list->rowRect(0), firstRow);
        m_server->releaseHold();
        QTRY_VERIFY(!screen.page()->isBusy());
        QCOMPARE(list->model()->rowCount(), texts.size() + 2);
        QVERIFY(!list->partRect(newest, hl::ChatRowDrawing::Part::CopyAnswer).isEmpty());
        // The scroll position is compared after the answer has finished as well, because the
        // actions that appear under it add height at the end of the list.
        QCOMPARE(bar->value(), fromTop);

        bar->setValue(bar->maximum());
        problem = hl::test::checkedScreenshot(*m_host, QStringLiteral("chat_page_long_room.png"),
                                              QStringLiteral("긴 대화"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A room of thousands of messages opens laying out only the rows that show and a few screens
    // above them; the rest are measured as the event loop turns, and a jump to the top finds the
    // first question laid out there at once.
    void aLongRoomLaysOutOnlyWhatShowsWhenItOpens()
    {
        const QStringList texts = longRoomTexts();
        // Starts at -1 so that a signal that never came is told apart from a count of zero; either
        // fails the check below.
        int laidOutAtOpening = -1;
        hl::ChatMessageList *list = openLongRoom(texts, &laidOutAtOpening);
        // Fewer than 200 of the 3000 rows. The figure is loose on purpose, since the number of
        // rows on a screen depends on the fonts.
        QVERIFY2(laidOutAtOpening > 0 && laidOutAtOpening < 200,
                 qPrintable(QString::number(laidOutAtOpening)));

        QScrollBar *bar = list->verticalScrollBar();
        bar->setValue(0);
        QCOMPARE(list->rowAt(list->margins().top() + 1), 0);
        QCOMPARE(list->rowRect(0).top(), list->margins().top());
        // The row's place in the list equals the height of its finished drawing, so the jump to
        // the top has replaced its estimate. The next row must start right after it: `bottom()` is
        // the last pixel inside, so one more pixel and the spacing lead to the next top.
        QCOMPARE(list->rowRect(0).height(), list->rowDrawing(0).height);
        QCOMPARE(list->rowRect(1).top(), list->rowRect(0).bottom() + 1 + hl::ChatMessageList::spacing);

        bar->setValue(bar->maximum());
        // Going through all rows takes many turns of the event loop, hence the limit of a minute.
        // Only when no estimate is left can the places of all rows be checked exactly.
        QVERIFY(hl::test::waitUntil([&] { return !list->hasEstimates(); }, 60000));
        const QString problem = hl::test::chatListLayoutProblem(*list);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A reader who scrolled up into the middle of a long room keeps reading the same rows while the
    // rows above them are measured.
    void measuringTheRowsAboveLeavesAScrolledUpViewStill()
    {
        const QStringList texts = longRoomTexts();
        hl::ChatMessageList *list = openLongRoom(texts);
        QScrollBar *bar = list->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        bar->setValue(bar->maximum() / 2);
        // How far down half the range lies depends on how many rows were measured by now, so the
        // middle of the view may fall in the spacing between two messages: read the row below it.
        int middle = list->viewport()->height() / 2;
        // `rowAt` gives a negative number in the gap between two rows. The gap is `spacing` high,
        // so going down by that much from anywhere inside it lands on the next row.
        if (list->rowAt(middle) < 0)
            middle += hl::ChatMessageList::spacing;
        const int row = list->rowAt(middle);
        // Row 0 would have nothing above it to be measured, and the test would show nothing.
        QVERIFY2(row > 0, qPrintable(QString::number(row)));
        const QRect shown = list->rowRect(row);
        // The same holds here: with every row already measured no height could change any more, so
        // the comparison that follows would pass without testing anything.
        QVERIFY(list->hasEstimates());
        QVERIFY(hl::test::waitUntil([&] { return !list->hasEstimates(); }, 60000));
        // The rectangle is relative to the viewport, so equality means that the row did not move
        // on the screen, although the heights above it, and with them the scroll bar's value, have
        // changed.
        QCOMPARE(list->rowRect(row), shown);
        QCOMPARE(list->rowAt(middle), row);
    }

    void selectingAllRightAfterOpeningCopiesEveryMessage()
    {
        // Done right after opening, when most rows have not been laid out, so the copy has to
        // reach their text too. The texts contain no blank lines and no Markdown signs, so
        // splitting at blank lines must give back the very list that was stored.
        const QStringList texts = longRoomTexts();
        hl::ChatMessageList *list = openLongRoom(texts);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text().split(QStringLiteral("\n\n")), texts);
    }

    void aDragAcrossMessagesSelectsAndCopiesThemInOrder()
    {
        const QStringList texts{QStringLiteral("Where to read?"),
                                QStringLiteral("Start with the garden notes."),
                                QStringLiteral("물은 언제 주나요?"), QStringLiteral("Water every morning.")};
        const QString chatId = storedConversation(m_userId, texts);
        CommandScreen &screen = open();
        hl::ChatMessageList *list = screen.messageList();
        hl::test::waitFor(screen.page()->_onChatRoomSelected(chatId));
        QCOMPARE(list->model()->rowCount(), texts.size());
        // Waits until the last row lies wholly inside the viewport, since the drag below ends in
        // it and a point outside could not be pressed.
        QTRY_VERIFY(list->isVisible() && list->viewport()->rect().contains(list->rowRect(3)));

        QWidget *viewport = list->viewport();
        // Positions count characters of the shown text: 6 in row 1 is just after "Start ", and 5
        // in row 3 is just after "Water". The selection therefore begins with "with", takes row 2
        // whole and ends in the middle of row 3.
        const QPoint start = list->textPoint(1, 6);
        const QPoint end = list->textPoint(3, 5);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // A stop halfway makes it a drag over the row between, as a hand would do it, and not a
        // single jump from start to end.
        QTest::mouseMove(viewport, (start + end) / 2);
        QTest::mouseMove(viewport, end);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);

        const QString selected = QStringLiteral("with the garden notes.\n\n물은 언제 주나요?\n\nWater");
        QCOMPARE(list->selectedText(), selected);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), selected);
        const QString problem = hl::test::checkedScreenshot(
            *m_host, QStringLiteral("chat_page_cross_selection.png"), QStringLiteral("긴 대화"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // The context menu copies the same; a new press drops the selection.
        QGuiApplication::clipboard()->clear();
        // Sent straight to the viewport at the end of the selection, as a right click there would
        // be. The selection has to survive it, or there would be nothing left to copy.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, end, viewport->mapToGlobal(end));
        QCoreApplication::sendEvent(viewport, &menuEvent);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = list->findChild<QMenu *>()) && menu->isVisible());
        QAction *copy = menu->actions().value(0);
        QCOMPARE(copy->text(), QStringLiteral("Copy"));
        copy->trigger();
        menu->close();
        QCOMPARE(QGuiApplication::clipboard()->text(), selected);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, list->textPoint(0, 2));
        QCOMPARE(list->selectedText(), QString());
    }

    // A picture of an answer shows a box while it loads and, once it came from the web, the row
    // grows to hold it; one naming a local file is never read and keeps its error box.
    void anAnswersPictureGrowsItsRowWhenItArrives_data()
    {
        QTest::addColumn<bool>("local");
        QTest::newRow("a web picture") << false;
        QTest::newRow("a local file") << true;
    }

    void anAnswersPictureGrowsItsRowWhenItArrives()
    {
        QFETCH(bool, local);
        hl::test::FakeWebSite site;
        site.setPage(QStringLiteral("/rose.png"), pngOfSize(QSize(400, 300)), "image/png");
        QTemporaryDir folder;
        const QString localPath = folder.filePath(QStringLiteral("rose.png"));
        // The local file exists and holds a good picture, so a failure to show it can only come
        // from the list declining to read it, not from a missing file.
        QFile file(localPath);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pngOfSize(QSize(400, 300))) > 0);
        file.close();
        const QUrl url = local ? QUrl::fromLocalFile(localPath) : site.url(QStringLiteral("/rose.png"));
        PageLookList shown(
            {answerRow(1, QStringLiteral("장미입니다.\n\n![장미](%1)\n\n끝.").arg(url.toString()))});
        hl::ChatMessageList &list = *shown.list;
        hl::MarkdownImages *images = list.delegate()->images();
        // Taken before the test waits for anything, so the picture is still loading and this is
        // the row's height with the placeholder box. Both outcomes are measured against it.
        const int loading = list.rowRect(0).height();
        QVERIFY(loading > hl::MarkdownImages::loadingBox(100, 0, -1).height());

        QTRY_VERIFY(images->state(url) != hl::MarkdownImages::State::Loading);
        QCOMPARE(images->state(url),
                 local ? hl::MarkdownImages::State::Failed : hl::MarkdownImages::State::Ready);
        // The document keeps its pictures as resources under their address, so this is exactly the
        // image the row paints.
        const QVariant picture = list.rowDrawing(0).document->resource(QTextDocument::ImageResource, url);
        if (local) {
            // No request went to the web either, and one pixel inside the picture has the colour
            // of the error box. The row keeps its height because that box replaces the loading box
            // without taking more room.
            QCOMPARE(site.requests().size(), 0);
            QCOMPARE(picture.value<QImage>().pixelColor(10, 100),
                     hl::MarkdownImages::failedBox(100).pixelColor(10, 100));
            QCOMPARE(list.rowRect(0).height(), loading);
        } else {
            // The 400 by 300 picture ends up 500 high. The row grows by 300, so the box it
            // replaces was 200 high. The growth is awaited, as the row may be laid out again only
            // after the picture is ready.
            QCOMPARE(picture.value<QImage>().height(), 500);
            QTRY_COMPARE(list.rowRect(0).height(), loading + 300);
        }
        QString problem;
        QVERIFY2(
            hl::test::waitUntil([&] { return (problem = hl::test::chatListLayoutProblem(list)).isEmpty(); }),
            qPrintable(problem));
    }

    // A streamed answer is laid out at most once a frame: the first piece at once, the pieces that
    // follow within the frame wait and the newest of them shows when it ends; a new state (the end of
    // the stream) shows the newest at once.
    void streamedPiecesAreLaidOutOnceAFrame_data()
    {
        QTest::addColumn<bool>("flushedByState");
        QTest::newRow("at the frame's end") << false;
        QTest::newRow("at the stream's end") << true;
    }

    void streamedPiecesAreLaidOutOnceAFrame()
    {
        QFETCH(bool, flushedByState);
        PageLookList shown({answerRow(1, QStringLiteral("첫"))});
        hl::ChatMessageList &list = *shown.list;
        // Changing this item is how a piece arrives: the model announces new data for the row, and
        // the list decides when to draw it.
        QStandardItem *answer = shown.model.item(0);
        const auto setText = [answer](const QString &text) {
            answer->setData(QVariant::fromValue(answerRow(1, text)), hl::ConversationRow::role);
        };
        setText(QStringLiteral("첫 조각"));
        QCOMPARE(list.rowDrawing(0).document->toPlainText(), QStringLiteral("첫 조각"));
        // Remembers the document by address. If it is still the same after two more pieces and
        // still shows the first one, no layout has taken place in between.
        const QTextDocument *laidOut = list.rowDrawing(0).document.get();
        setText(QStringLiteral("첫 조각 둘째"));
        setText(QStringLiteral("첫 조각 둘째 셋째"));
        // The list's own copy of the row lags behind the model here. No event loop has run since
        // the first piece, so the frame cannot have ended and the result does not depend on the
        // speed of the machine.
        QCOMPARE(list.rowData(0).text, QStringLiteral("첫 조각"));
        QCOMPARE(list.rowDrawing(0).document.get(), laidOut);
        // A new state must bring the text up to date before the call returns, so it gets no wait;
        // the other row needs the event loop to turn until the frame ends.
        if (flushedByState)
            list.setState({.isAnswerComplete = true, .look = hl::ChatListLook::Page});
        else
            QTRY_COMPARE(list.rowData(0).text, QStringLiteral("첫 조각 둘째 셋째"));
        QCOMPARE(list.rowDrawing(0).document->toPlainText(), QStringLiteral("첫 조각 둘째 셋째"));
        // The row's place in the list must match the new drawing as well, or the text would be up
        // to date in a row of the old height.
        QCOMPARE(list.rowRect(0).height(), list.rowDrawing(0).height);
    }

    // A streamed answer keeps its document and lays out only its open last block again; piece by
    // piece it ends as the whole answer laid out at once.
    void aStreamedAnswerEndsAsTheWholeAnswer_data()
    {
        // Length 1 passes through every possible half-written state, while longer pieces jump over
        // some of them. The blank lines inside fences matter because a blank line ends a paragraph
        // but must not end a code block.
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<int>("pieceLength");
        const QString mixed = QStringLiteral("# Title\n\nFirst paragraph with **bold**.\n\n"
                                             "```cpp\nint main() {\n\n    return 0; // done\n}\n```\n\n"
                                             "| a | b |\n|---|---|\n| 1 | 2 |\n\n"
                                             "- [x] done\n- [ ] open\n\nLast line");
        QTest::newRow("mixed, by characters") << mixed << 1;
        QTest::newRow("mixed, by pieces") << mixed << 9;
        QTest::newRow("blank line inside a fence") << QStringLiteral("```\na\n\nb\n```\n\nafter") << 3;
        QTest::newRow("Korean paragraphs") << QStringLiteral("첫 문단입니다.\n\n둘째 문단\n\n셋째") << 2;
    }

    void aStreamedAnswerEndsAsTheWholeAnswer()
    {
        QFETCH(QString, markdown);
        QFETCH(int, pieceLength);
        hl::ChatRowDelegate streamed;
        streamed.setBlockTransform(&hl::SourceText::_processSourceText);
        streamed.setState({.look = hl::ChatListLook::Page});
        // The id is 1 each time, so the delegate takes each longer text as the same answer grown
        // further and not as a new row.
        const auto piece = [](const QString &text) {
            return hl::CommandRowsModel::rowFor(hl::ChatMessageEntry::answer(text), 1, false);
        };
        // Only the address is kept, to be compared on every later piece: an equal address means
        // that the document was extended and not replaced.
        const QTextDocument *document =
            streamed.drawing(piece(markdown.left(pieceLength)), 700).document.get();
        // Runs to the first multiple of the piece length that reaches the end. For the 19
        // characters of the fence example in pieces of 3 the ends are 6, 9, 12, 15, 18 and 21;
        // `left(21)` is simply the whole text, so the last short piece is covered.
        for (qsizetype end = 2 * pieceLength; end < markdown.size() + pieceLength; end += pieceLength)
            QCOMPARE(streamed.drawing(piece(markdown.left(end)), 700).document.get(), document);
        const hl::ChatRowDrawing &shown = streamed.drawing(piece(markdown), 700);
        QCOMPARE(textLines(shown.document->toPlainText()), renderedLines(markdown, 700));
        hl::ChatRowDelegate whole;
        whole.setBlockTransform(&hl::SourceText::_processSourceText);
        whole.setState({.look = hl::ChatListLook::Page});
        // The height is compared too because `textLines` drops blank lines: a leftover empty block
        // would not show in the text but would make the row taller.
        QCOMPARE(shown.height, whole.drawing(piece(markdown), 700).height);
    }

    // While a mind map is made, a spinner stands in the place of its action.
    void aMindMapAtWorkShowsASpinner()
    {
        // Driven through the list's state alone, with no mind map being made, so the spinner can
        // be checked without a model server.
        PageLookList shown({answerRow(1, QStringLiteral("장미는 아침에 물을 줍니다."))});
        hl::ChatMessageList &list = *shown.list;
        QVERIFY(!list.findChild<hl::ActivitySpinner *>());
        list.setState({.isGeneratingMindMap = true, .look = hl::ChatListLook::Page});
        auto *spinner = list.findChild<hl::ActivitySpinner *>();
        QVERIFY(spinner);
        QVERIFY(spinner->isVisible());
        // The action's rectangle still exists while the spinner covers its place, so the row does
        // not change its layout when the work begins or ends.
        QCOMPARE(spinner->geometry().center(), list.partRect(0, hl::ChatRowDrawing::Part::MindMap).center());
        list.setState({.look = hl::ChatListLook::Page});
        // Waits for the widget to be gone and not merely hidden, as it may be deleted only when
        // the event loop turns.
        QTRY_VERIFY(!list.findChild<hl::ActivitySpinner *>());
    }

    // The reasoning shows above the answer in its box and selects with it as one text.
    void reasoningIsSelectableWithTheAnswer()
    {
        PageLookList shown(
            {answerRow(1, QStringLiteral("Water them **daily**."), QStringLiteral("흙이 마르는지 본다"))});
        hl::ChatMessageList &list = *shown.list;
        const QString plain = list.rowDrawing(0).document->toPlainText();
        QVERIFY2(plain.trimmed().startsWith(QStringLiteral("Thinking...\n흙이 마르는지 본다\nWater")),
                 qPrintable(plain));
        // Nothing above the reasoning's box takes room.
        QVERIFY(list.textPoint(0, int(plain.indexOf(u"Thinking"))).y() - list.rowRect(0).top() < 60);
        // The positions are looked up in the shown text, since the heading above the reasoning
        // shifts them. Adding 5 moves past the letters of "daily", so that the selection ends
        // behind the word.
        const int reasoning = int(plain.indexOf(u"마르는지"));
        const int answer = int(plain.indexOf(u"daily") + 5);
        QVERIFY(list.textPoint(0, reasoning).y() < list.textPoint(0, answer).y());
        // The drag starts in the reasoning and ends in the answer. The copied text runs across the
        // edge of the box with a single line break, and the bold signs around "daily" are not part
        // of it.
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, list.textPoint(0, reasoning));
        QTest::mouseMove(list.viewport(), list.textPoint(0, answer));
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, list.textPoint(0, answer));
        QCOMPARE(list.selectedText(), QStringLiteral("마르는지 본다\nWater them daily"));
    }

private:
    // Looks through the whole window, as the dialog need not be a child of the page, and takes
    // only a visible one: a dialog that was closed may exist a little longer. Null when none is
    // showing, which the tests use to wait for closing too.
    static hl::ConfirmDeleteDialog *visibleConfirmation(CommandScreen &screen)
    {
        for (hl::ConfirmDeleteDialog *dialog : screen.window()->findChildren<hl::ConfirmDeleteDialog *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Opens the first recent room with a click on its row and waits until the room's messages are
    // shown; false when they never were.
    bool openFirstRoom(CommandScreen &screen)
    {
        hl::RowView *recent = screen.sidebar()->recentList();
        // A null rectangle means that there is nothing to click yet: the list is hidden, has no
        // row, or the row is at most 10 pixels high and not fully laid out. It is worked out again
        // for the click itself, in case the row has moved since the wait ended.
        const auto shownRow = [recent]() -> QRect {
            const QRect row = recent->visualRect(recent->model()->index(0, 0));
            return recent->isVisible() && row.height() > 10 ? row : QRect();
        };
        if (!hl::test::waitUntil([&] { return shownRow().isValid(); }, 10000))
            return false;
        QTest::mouseClick(recent->viewport(), Qt::LeftButton, {}, shownRow().center());
        // Two rows are the question and the answer of `storedRoom`; for a room of any other length
        // this would wait until the limit and return false.
        return hl::test::waitUntil([&screen] { return screen.messageList()->model()->rowCount() == 2; },
                                   10000);
    }

    static QStringList longRoomTexts()
    {
        // 1500 pairs make 3000 messages, each a single paragraph without Markdown signs, so the
        // stored text and the shown text are the same.
        QStringList texts;
        for (int i = 0; i < 1500; ++i) {
            texts << QStringLiteral("질문 %1: 장미는 언제 물을 주나요?").arg(i);
            // The older answers run longer than the newest ones the list measures first.
            const QString answer =
                QStringLiteral("답변 %1: water the roses every morning and keep the soil moist.").arg(i);
            // The first 1000 answers repeat their sentence five times and the last 500 have it
            // once. Heights estimated from the newest rows are thus too small for the older ones,
            // so measuring really changes heights above the reader instead of confirming them.
            texts << (i < 1000 ? QStringList(5, answer).join(u' ') : answer);
        }
        return texts;
    }

    // The page showing a stored room of `texts`; `laidOut` gets how many rows had been laid out when
    // the list took the room's rows.
    hl::ChatMessageList *openLongRoom(const QStringList &texts, int *laidOut = nullptr)
    {
        const QString chatId = storedConversation(m_userId, texts);
        CommandScreen &screen = open();
        hl::ChatMessageList *list = screen.messageList();
        // Connected before the room is chosen, as the reset happens during that call. The row
        // count tells the room's own reset from one that empties the list, and `keptCount` is read
        // at that moment, before the event loop can measure further rows.
        if (laidOut)
            connect(list->model(), &QAbstractItemModel::modelReset, list,
                    [list, laidOut, count = texts.size()] {
                        if (list->model()->rowCount() == count)
                            *laidOut = list->delegate()->keptCount();
                    });
        hl::test::waitFor(screen.page()->_onChatRoomSelected(chatId));
        // Only a warning, since the checking macros of Qt Test return without a value and cannot
        // be used in a function that returns one. The caller's own checks then fail, with this
        // line in the log to explain why.
        if (list->model()->rowCount() != texts.size())
            qWarning("The room shows %d rows", list->model()->rowCount());
        return list;
    }

    // Counts a spinner only if it is both visible and animating, as hidden or stopped ones may
    // remain in the page without the user seeing anything turn.
    static bool aSpinnerTurns(const QWidget &page)
    {
        const QList<hl::ActivitySpinner *> spinners = page.findChildren<hl::ActivitySpinner *>();
        return std::any_of(spinners.begin(), spinners.end(), [](const hl::ActivitySpinner *spinner) {
            return spinner->isVisible() && spinner->isAnimating();
        });
    }

    // Builds the page inside a host window and waits until its content has replaced the loading
    // state. The reference stays good as long as `m_host` keeps that window, so a test calls this
    // once and after its rows are stored. A page that never gets there only causes a warning, and
    // the checks of the test fail next.
    CommandScreen &open()
    {
        auto *screen = new CommandScreen(hl::test::providers());
        m_host = std::make_unique<hl::test::PageHost>(screen);
        if (!hl::test::waitUntil([screen] { return screen->showsLayout(); }, 10000))
            qWarning("The chat page stayed on its loading indicator");
        return *screen;
    }

    // Made anew by `init()`. A test may destroy it early to act out a model server that is down,
    // so code running after that must not use it.
    std::unique_ptr<hl::test::FakeOpenAIServer> m_server;
    std::unique_ptr<hl::test::AppSession> m_session;
    // Holds the window with the page under test. Empty in tests that never open the page, which
    // `cleanup()` copes with because resetting an empty pointer does nothing.
    std::unique_ptr<hl::test::PageHost> m_host;
    // The database id of the signed-in account, used as the owner of the rooms, notes and spaces a
    // test inserts; rows under another id would not be this user's own.
    QString m_userId;
};

// The class is declared in a source file and carries `Q_OBJECT`, so the generated code has to be
// included here, after the full declaration. Without it the class has no meta-object and does not
// link.
HL_REGISTER_TEST(CommandScreenTest);
#include "tst_command_screen.moc"
