#include "base/state/provider_container.h"
#include "features/ai/views/model_dropdown.h"
#include "features/ai/views/source_button.h"
#include "features/chat/view_models/command_view_model.h"
#include "features/chat/views/answer_block.h"
#include "features/chat/views/chat_header.h"
#include "features/chat/views/chat_input_box.h"
#include "features/chat/views/chat_room_delegate.h"
#include "features/chat/views/chat_room_list_model.h"
#include "features/chat/views/chat_sidebar.h"
#include "features/chat/views/chat_text_field.h"
#include "features/chat/views/command_screen.h"
#include "features/chat/views/message_list.h"
#include "features/chat/views/note_preview_dialog.h"
#include "features/chat/views/note_references_panel.h"
#include "features/chat/views/panel_slot.h"
#include "features/chat/views/question_card.h"
#include "features/chat/views/right_panel_host.h"
#include "features/chat/views/url_references_panel.h"
#include "features/chat/views/web_content_panel.h"
#include "features/chat/views/wrapped_label.h"
#include "features/spaces/views/space_files_panel.h"
#include "llm/providers/llm_endpoints.h"
#include "support/ai_session/backend_keys.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/item_rows.h"
#include "support/llm_fakes/fake_openai_server.h"
#include "support/screenshot.h"
#include "support/spaces/spaces_user.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "ui/confirm_delete_dialog.h"
#include "ui/drag_handle.h"
#include "ui/markdown_view.h"
#include "ui/row_view.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>

using hl::CommandScreen;
using hl::test::ChatScript;
using hl::test::LocalBackend;

namespace {

const QString modelKey = QStringLiteral("sk-shared-model");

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

const char *codeAndTable = "Here is the plan.\n\n"
                           "```python\ndef water(rose):\n    return \"daily\"  # mornings\n```\n\n"
                           "| 꽃 | 물 주기 |\n|---|---|\n| 장미 | 매일 |\n| 선인장 | 한 달에 한 번 |\n\n"
                           "- [x] 흙 확인\n- [ ] 비료 주기\n";

// A stored room of the user with one question and its answer; the answer's extra columns (jsonb
// text) are set as given.
QString storedRoom(const QString &userId, const QString &title, const QString &answerColumns = {},
                   const QStringList &answerValues = {})
{
    LocalBackend &backend = LocalBackend::instance();
    const QString chatId = backend.sqlValue(
        QStringLiteral("insert into public.llm_chats (user_id, title) values ($1, $2) returning id"),
        {userId, title});
    backend.sql(QStringLiteral("insert into public.llm_chat_messages (chat_id, user_id, role, content, "
                               "created_at) values ($1, $2, 'Human', 'Where to read?', now() - interval '1 "
                               "minute')"),
                {chatId, userId});
    QStringList placeholders;
    for (qsizetype i = 0; i < answerValues.size(); ++i)
        placeholders << QStringLiteral("$%1::jsonb").arg(i + 3);
    const QString extraColumns = answerColumns.isEmpty() ? QString() : QStringLiteral(", ") + answerColumns;
    const QString extraValues =
        placeholders.isEmpty() ? QString() : QStringLiteral(", ") + placeholders.join(QStringLiteral(", "));
    QVariantList params{chatId, userId};
    for (const QString &value : answerValues)
        params << value;
    backend.sql(QStringLiteral("insert into public.llm_chat_messages (chat_id, user_id, role, content%1) "
                               "values ($1, $2, 'AI', 'Start with the garden notes.'%2)")
                    .arg(extraColumns, extraValues),
                params);
    return chatId;
}

// A stored room of the user holding the given texts, alternately a question and its answer.
QString storedConversation(const QString &userId, const QStringList &texts)
{
    LocalBackend &backend = LocalBackend::instance();
    const QString chatId = backend.sqlValue(
        QStringLiteral("insert into public.llm_chats (user_id, title) values ($1, '긴 대화') returning id"),
        {userId});
    backend.sql(
        QStringLiteral("insert into public.llm_chat_messages (chat_id, user_id, role, content, created_at) "
                       "select $1, $2, case when i % 2 = 1 then 'Human' else 'AI' end, body, "
                       "  now() - make_interval(secs => 10000 - i) "
                       "from json_array_elements_text($3::json) with ordinality as t(body, i)"),
        {chatId, userId, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson())});
    return chatId;
}

QString sourceJson(const QString &title, const QString &url, const QString &snippet)
{
    return QStringLiteral(R"([{"title": "%1", "url": "%2", "snippet": "%3"}])").arg(title, url, snippet);
}

QStringList textLines(const QString &shown)
{
    return shown.split(u'\n', Qt::SkipEmptyParts);
}

// The lines of a Markdown text laid out at once.
QStringList renderedLines(const QString &markdown)
{
    hl::MarkdownView whole;
    whole.setMarkdownText(markdown);
    return textLines(whole.toPlainText());
}

} // namespace

class CommandScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        LocalBackend::instance().reset();
        hl::test::clearBackendKeys();
        hl::test::setBackendKey(QStringLiteral("openrouter"), modelKey);
        m_server = std::make_unique<hl::test::FakeOpenAIServer>(QStringLiteral("/api/v1"));
        m_server->setExpectedKey(modelKey);
        hl::test::providers()
            .read(hl::llm::llmEndpointsProvider)
            ->setBaseUrl(hl::llm::LlmService::OpenRouter, m_server->baseUrl());
        hl::test::createAccount(QStringLiteral("asker@example.com"), QStringLiteral("asker"));
        m_session = std::make_unique<hl::test::AppSession>();
        m_session->signIn(QStringLiteral("asker@example.com"));
        m_userId = m_session->signedInUserId();
    }

    void cleanup()
    {
        m_host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_session.reset();
        hl::test::providers().read(hl::llm::llmEndpointsProvider)->resetBaseUrls();
    }

    void aFreshPageShowsAnEmptyConversation()
    {
        CommandScreen &screen = open();
        QCOMPARE(screen.header()->title(), QStringLiteral("New Chat"));
        QCOMPARE(screen.sidebar()->width(), 200);
        QVERIFY(!screen.inputBox()->sendButton()->isEnabled());
        QCOMPARE(screen.inputBox()->field()->placeholderText(), QStringLiteral("메시지를 입력하세요"));
        QCOMPARE(screen.header()->modelDropdown()->toolTip(), QStringLiteral("모델 선택"));
        QCOMPARE(screen.panels()->slot(hl::RightPanelKind::WebContent)->targetWidth(), 58); // 5 % of 1150
        QCOMPARE(screen.panels()->slot(hl::RightPanelKind::SpaceFiles)->targetWidth(), 0);
        QCOMPARE(screen.messageList()->items().size(), 0);
        const QString problem = hl::test::checkedScreenshot(*m_host, QStringLiteral("chat_page_empty.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void enterAsksAndTheAnswerNamesTheRoom()
    {
        CommandScreen &screen = open();
        m_server->setScript(ChatScript().text("Hello").text("\nworld"));
        QTest::keyClicks(screen.inputBox()->field(), QStringLiteral("Hi there"));
        QVERIFY(screen.inputBox()->sendButton()->isEnabled());
        QTest::keyClick(screen.inputBox()->field(), Qt::Key_Return);

        QTRY_VERIFY(screen.page()->isResponseComplete() && !screen.page()->isBusy());
        QTRY_COMPARE(screen.header()->title(), QStringLiteral("Hello world"));
        QCOMPARE(screen.inputBox()->text(), QString());
        const QList<QWidget *> items = screen.messageList()->items();
        QCOMPARE(items.size(), 2);
        QCOMPARE(qobject_cast<hl::QuestionCard *>(items.at(0))->text(), QStringLiteral("Hi there"));
        auto *answer = qobject_cast<hl::AnswerBlock *>(items.at(1));
        QVERIFY(answer);
        QCOMPARE(answer->markdown()->toPlainText(), QStringLiteral("Hello world"));
        QVERIFY(answer->copyButton()->isVisibleTo(answer));
        QCOMPARE(storedRows(*screen.page()->currentChatId()),
                 QStringList({"Human:Hi there", "AI:Hello\nworld"}));
    }

    void shiftEnterAddsALineBreakAtTheEnd()
    {
        CommandScreen &screen = open();
        hl::ChatTextField *field = screen.inputBox()->field();
        QTest::keyClicks(field, QStringLiteral("ab"));
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(1);
        field->setTextCursor(cursor);
        QTest::keyPress(field, Qt::Key_Shift);
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyRelease(field, Qt::Key_Shift);
        QCOMPARE(field->toPlainText(), QStringLiteral("ab\n"));
        QCOMPARE(field->textCursor().position(), 3);
        QVERIFY(screen.page()->messages().isEmpty());
    }

    // A failed answer says so and gives the question back to the input box, to be sent again.
    void aFailedAnswerShowsTheErrorAndKeepsTheQuestion_data()
    {
        QTest::addColumn<bool>("serverDown");
        QTest::newRow("failing mid-answer") << false;
        QTest::newRow("model server down") << true;
    }

    void aFailedAnswerShowsTheErrorAndKeepsTheQuestion()
    {
        QFETCH(bool, serverDown);
        CommandScreen &screen = open();
        m_server->setScript(ChatScript().text("Half").error("Overloaded"));
        if (serverDown)
            m_server.reset();
        QTest::keyClicks(screen.inputBox()->field(), QStringLiteral("Question"));
        QTest::keyClick(screen.inputBox()->field(), Qt::Key_Return);

        QTRY_VERIFY_WITH_TIMEOUT(!screen.page()->isBusy() && !screen.page()->messages().isEmpty(), 20000);
        QCOMPARE(screen.inputBox()->text(), QStringLiteral("Question"));
        auto *answer = qobject_cast<hl::AnswerBlock *>(screen.messageList()->items().value(1));
        QVERIFY(answer);
        // In the page's own words: what the model server said is no message for the user.
        QCOMPARE(answer->markdown()->toPlainText().trimmed(), QStringLiteral("응답 생성 중 오류가 발생했습니다."));
        QCOMPARE(m_host->messageBarText(), QStringLiteral("응답 생성 중 오류가 발생했습니다."));
        QVERIFY(storedRows(*screen.page()->currentChatId()).isEmpty());
    }

    void anAnswerWithCodeAndATable()
    {
        CommandScreen &screen = open();
        ChatScript script;
        const QString text = QString::fromUtf8(codeAndTable);
        for (qsizetype i = 0; i < text.size(); i += 7)
            script.text(text.mid(i, 7));
        m_server->setScript(script);
        QTest::keyClicks(screen.inputBox()->field(), QStringLiteral("How do I water roses?"));
        QTest::keyClick(screen.inputBox()->field(), Qt::Key_Return);
        QTRY_VERIFY(!screen.page()->isBusy());

        auto *answer = qobject_cast<hl::AnswerBlock *>(screen.messageList()->items().value(1));
        QVERIFY(answer);
        hl::MarkdownView whole;
        whole.setMarkdownText(text);
        QCOMPARE(answer->markdown()->toPlainText().split(u'\n', Qt::SkipEmptyParts),
                 whole.toPlainText().split(u'\n', Qt::SkipEmptyParts));
        QVERIFY(answer->markdown()->toPlainText().contains(u"python"));
        QVERIFY(answer->markdown()->toPlainText().contains(u"선인장"));
        const QString problem =
            hl::test::checkedScreenshot(*m_host, QStringLiteral("chat_page_code_table.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The pieces of a burst are laid out together, a frame at a time; when the page says the answer
    // has ended, the answer shows the page's whole text at once, and a model failing mid-answer
    // first leaves everything that came on screen.
    void aBurstOfPiecesShowsWholeWhenTheAnswerEnds_data()
    {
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
        if (fails)
            script.hold().error(QStringLiteral("Overloaded"));
        m_server->setScript(script);

        hl::CommandViewModel *page = screen.page().get();
        bool started = false;
        std::optional<QStringList> shownAtEnd;
        std::optional<QStringList> textAtEnd;
        connect(page, &hl::CommandViewModel::changed, this, [&] {
            started = started || !page->isResponseComplete();
            if (!started || !page->isResponseComplete() || shownAtEnd)
                return;
            auto *answer = qobject_cast<hl::AnswerBlock *>(screen.messageList()->items().value(1));
            shownAtEnd = answer ? textLines(answer->markdown()->toPlainText()) : QStringList();
            textAtEnd = renderedLines(page->messages().last().ai);
        });
        QTest::keyClicks(screen.inputBox()->field(), QStringLiteral("How do I water roses?"));
        QTest::keyClick(screen.inputBox()->field(), Qt::Key_Return);
        if (fails) {
            QTRY_COMPARE(page->messages().size(), 2);
            QTRY_COMPARE(page->messages().last().ai, text);
            auto *answer = qobject_cast<hl::AnswerBlock *>(screen.messageList()->items().value(1));
            QVERIFY(answer);
            QTRY_COMPARE(textLines(answer->markdown()->toPlainText()), renderedLines(text));
            m_server->releaseHold();
        }
        QTRY_VERIFY(!page->isBusy());
        QVERIFY(shownAtEnd);
        QCOMPARE(*shownAtEnd, *textAtEnd);
        if (fails)
            QCOMPARE(shownAtEnd->value(0), QStringLiteral("응답 생성 중 오류가 발생했습니다."));
        else
            QCOMPARE(*textAtEnd, renderedLines(text));
    }

    void theSidebarGroupsSavedAndRecentRooms()
    {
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
        saved.sort();
        QCOMPARE(saved, QStringList({"A", "C"}));
        screen.sidebar()->savedToggle()->click();
        hl::RowView *recent = screen.sidebar()->recentList();
        const QString title = QStringLiteral("D 장미 정원 가꾸기");
        const QModelIndex room = hl::test::itemNamed(*recent->model(), title);
        QVERIFY(room.isValid());
        const QStyleOptionViewItem option = recent->optionFor(room);
        QRect place = hl::ChatRoomDelegate::titleRect(option, room);
        place.moveTopLeft(recent->viewport()->mapTo(m_host.get(), place.topLeft()));
        const QString problem =
            hl::test::checkedScreenshot(*m_host, QStringLiteral("chat_page_sidebar.png"),
                                        {title, place, hl::ChatRoomDelegate::titleFont(option, room)});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // A page whose chat cannot be prepared (here: no model key to hand out) says why in its message
    // bar, and still leaves its loading state.
    void aPageThatCannotStartSaysWhy()
    {
        hl::test::clearBackendKeys();
        CommandScreen &screen = open();
        QTRY_VERIFY_WITH_TIMEOUT(screen.page()->isInitialized(), 20000);
        QTRY_VERIFY2(m_host->messageBarText().startsWith(hl::CommandViewModel::startFailedLead),
                     qPrintable(m_host->messageBarText()));
        QVERIFY(screen.showsLayout());
    }

    // A room that cannot be made or opened says why instead of leaving an empty page.
    void aRoomThatCannotBeMadeOrOpenedSaysWhy_data()
    {
        QTest::addColumn<bool>("opening");
        QTest::addColumn<QString>("privilege");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("lead");
        QTest::newRow("new chat") << false << QStringLiteral("insert") << QStringLiteral("public.llm_chats")
                                  << hl::CommandViewModel::newChatFailedLead;
        QTest::newRow("stored room") << true << QStringLiteral("select")
                                     << QStringLiteral("public.llm_chat_messages")
                                     << hl::CommandViewModel::openFailedLead;
    }

    void aRoomThatCannotBeMadeOrOpenedSaysWhy()
    {
        QFETCH(bool, opening);
        QFETCH(QString, privilege);
        QFETCH(QString, table);
        QFETCH(QString, lead);
        storedRoom(m_userId, QStringLiteral("지난 대화"));
        CommandScreen &screen = open();
        hl::RowView *recent = screen.sidebar()->recentList();
        QTRY_COMPARE(recent->model()->rowCount(), 1);
        const hl::test::RefusedPrivilege refused(privilege, table);
        if (opening)
            QTest::mouseClick(recent->viewport(), Qt::LeftButton, {},
                              recent->visualRect(recent->model()->index(0, 0)).center());
        else
            screen.sidebar()->newChatButton()->click();
        QTRY_VERIFY2_WITH_TIMEOUT(m_host->messageBarText().startsWith(lead),
                                  qPrintable(m_host->messageBarText()), 20000);
    }

    // A star the backend refuses says so, and the room stays as it was.
    void aRefusedSaveMarkSaysSo()
    {
        storedRoom(m_userId, QStringLiteral("별 달 대화"));
        CommandScreen &screen = open();
        QVERIFY(openFirstRoom(screen));
        QVERIFY(!screen.page()->isCurrentChatSaved());
        const hl::test::RefusedPrivilege refused(QStringLiteral("update"),
                                                 QStringLiteral("public.llm_chats"));
        screen.findChild<hl::ChatHeader *>()->starButton()->click();
        QTRY_VERIFY2_WITH_TIMEOUT(m_host->messageBarText().startsWith(hl::CommandViewModel::saveFailedLead),
                                  qPrintable(m_host->messageBarText()), 20000);
        QVERIFY(!screen.page()->isCurrentChatSaved());
        QCOMPARE(
            LocalBackend::instance().sqlValue(QStringLiteral("select is_save::text from public.llm_chats")),
            QStringLiteral("false"));
    }

    // A room the backend refuses to delete says so and asks again; the room stays.
    void aRefusedRoomDeletionSaysSo()
    {
        LocalBackend::instance().sql(
            QStringLiteral("insert into public.llm_chats (user_id, title) values ($1, '지울 대화')"),
            {m_userId});
        CommandScreen &screen = open();
        hl::RowView *recent = screen.sidebar()->recentList();
        QTRY_COMPARE(recent->model()->rowCount(), 1);
        const hl::test::RefusedPrivilege refused(QStringLiteral("delete"),
                                                 QStringLiteral("public.llm_chats"));
        QTest::mouseClick(
            recent->viewport(), Qt::LeftButton, {},
            hl::ChatRoomDelegate::optionsButtonRect(recent->visualRect(recent->model()->index(0, 0)))
                .center());
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = screen.sidebar()->findChild<QMenu *>()) && menu->isVisible());
        menu->actions().value(1)->trigger();
        QTRY_VERIFY(visibleConfirmation(screen));
        visibleConfirmation(screen)->findChild<QPushButton *>(QStringLiteral("deleteButton"))->click();

        QTRY_VERIFY2_WITH_TIMEOUT(m_host->messageBarText().startsWith(hl::ChatSidebar::deleteFailedLead),
                                  qPrintable(m_host->messageBarText()), 20000);
        QTRY_VERIFY(visibleConfirmation(screen));
        visibleConfirmation(screen)->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        QTRY_VERIFY(!visibleConfirmation(screen));
        QCOMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.llm_chats")),
                 QStringLiteral("1"));
        QCOMPARE(recent->model()->rowCount(), 1);
    }

    // A room's options button opens its menu and nothing else; while rooms are picked for deletion
    // a click on a room ticks it instead of opening it.
    void roomsAreTickedByClicksWhilePicking()
    {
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
        const QPersistentModelIndex second = recent->model()->index(1, 0);
        const QString secondId = second.data(hl::ChatRoomListModel::IdRole).toString();

        QTest::mouseClick(recent->viewport(), Qt::LeftButton, {},
                          hl::ChatRoomDelegate::optionsButtonRect(recent->visualRect(second)).center());
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = screen.sidebar()->findChild<QMenu *>()) && menu->isVisible());
        QCOMPARE(menu->actions().value(0)->text(), QStringLiteral("이름 바꾸기"));
        menu->close();
        QCOMPARE(screen.page()->currentChatId(), openRoom);

        screen.sidebar()->multiSelectButton()->findChild<QToolButton *>()->click();
        QTRY_COMPARE(second.data(hl::ChatRoomListModel::KindRole).toInt(),
                     int(hl::ChatRoomRow::Kind::Selectable));
        QTest::mouseClick(recent->viewport(), Qt::LeftButton, {}, recent->visualRect(second).center());
        QCOMPARE(screen.page()->selectedChatRoomIds(), QSet<QString>{secondId});
        QVERIFY(second.data(hl::ChatRoomListModel::TickedRole).toBool());
        QTRY_VERIFY(screen.sidebar()->findChild<QPushButton *>(QStringLiteral("deleteSelected")));
        QCOMPARE(screen.sidebar()->findChild<QPushButton *>(QStringLiteral("deleteSelected"))->text(),
                 QStringLiteral("삭제 (1)"));
        QTest::mouseClick(recent->viewport(), Qt::LeftButton, {}, recent->visualRect(second).center());
        QVERIFY(screen.page()->selectedChatRoomIds().isEmpty());
        QVERIFY(!second.data(hl::ChatRoomListModel::TickedRole).toBool());
        QCOMPARE(screen.page()->currentChatId(), openRoom);
    }

    void theHandleKeepsTheSidebarBetween200And400_data()
    {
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
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(1, 100));
        QMouseEvent move(QEvent::MouseMove, QPointF(1 + drag, 100),
                         handle->mapToGlobal(QPointF(1 + drag, 100)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(1 + drag, 100));
        QCOMPARE(screen.sidebar()->width(), width);
    }

    void panelWidthsFollowTheWindow_data()
    {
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
        storedRoom(m_userId, QStringLiteral("정원 자료"),
                   QStringLiteral("referenced_urls, search_result_urls"),
                   {sourceJson(QStringLiteral("장미 가꾸기"), QStringLiteral("https://roses.example/care"),
                               QStringLiteral("매일 아침 물 주기")),
                    sourceJson(QStringLiteral("선인장 안내"), QStringLiteral("https://cacti.example/"),
                               QStringLiteral("한 달에 한 번"))});
        CommandScreen &screen = open();
        hl::AnswerBlock *answer = openFirstRoom(screen);
        QVERIFY(answer);
        QVERIFY(answer->sourcesButton()->isVisibleTo(answer));
        QTest::mouseClick(answer->sourcesButton(), Qt::LeftButton, {},
                          answer->sourcesButton()->pillRect().center());

        hl::UrlReferencesPanel *panel = screen.panels()->urlReferencesPanel();
        QVERIFY(panel);
        QCOMPARE(panel->urlData().referencedUrls.value(0).title, QStringLiteral("장미 가꾸기"));
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(screen.panels()->slot(hl::RightPanelKind::UrlReferences)->width(), 300);
        // The reference panel takes the web-content panel's place, and the input box does not count it.
        QCOMPARE(screen.panels()->slot(hl::RightPanelKind::WebContent)->targetWidth(), 0);
        QCOMPARE(screen.panels()->slidingWidth(), 0);
        QTRY_COMPARE(screen.panels()->slot(hl::RightPanelKind::WebContent)->width(), 0);
        const QString problem = hl::test::checkedScreenshot(
            *m_host, QStringLiteral("chat_page_url_panel.png"), QStringLiteral("인용된 출처"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        QTest::mouseClick(panel->findChild<QWidget *>(QStringLiteral("panelCloseButton")), Qt::LeftButton);
        QVERIFY(!screen.page()->showUrlPanel());
        QCOMPARE(screen.panels()->slot(hl::RightPanelKind::UrlReferences)->targetWidth(), 0);
        QTRY_VERIFY(!screen.panels()->urlReferencesPanel());
        // Closing runs no visibility rule: the web-content panel waits for the next mode switch.
        QVERIFY(!screen.page()->showWebContentPanel());
    }

    void anAnswersNotesOpenTheReferencesPanelAndPreview()
    {
        const QString noteId = LocalBackend::instance().sqlValue(
            QStringLiteral("insert into public.notes (title, content, creator_id) values ('장미 정원 일지', "
                           "'[{\"insert\": \"아침마다 물을 준다\\n\"}]'::jsonb, $1) returning id"),
            {m_userId});
        storedRoom(m_userId, QStringLiteral("노트 질문"), QStringLiteral("referenced_notes"),
                   {QStringLiteral(R"([{"id": "%1", "title": "장미 정원 일지"}])").arg(noteId)});
        CommandScreen &screen = open();
        hl::AnswerBlock *answer = openFirstRoom(screen);
        QVERIFY(answer);
        QCOMPARE(answer->notesButton()->text(), QStringLiteral("● 참조된 노트 1개"));
        answer->notesButton()->click();

        hl::NoteReferencesPanel *panel = screen.panels()->noteReferencesPanel();
        QVERIFY(panel);
        QCOMPARE(panel->notes().value(0).id, noteId);
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(screen.panels()->slot(hl::RightPanelKind::NoteReferences)->width(), 300);
        QVERIFY(!screen.page()->showUrlPanel());
        const QString problem = hl::test::checkedScreenshot(
            *m_host, QStringLiteral("chat_page_notes_panel.png"), QStringLiteral("참조된 노트"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        QWidget *card = panel->findChild<QWidget *>(QStringLiteral("panelCard"));
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton);
        hl::NotePreviewDialog *preview = nullptr;
        QTRY_VERIFY((preview = m_host->findChild<hl::NotePreviewDialog *>()));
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
        QCOMPARE(screen.panels()->slot(hl::RightPanelKind::WebContent)->targetWidth(), 230); // 20 % of 1150
        QTRY_COMPARE(screen.panels()->slot(hl::RightPanelKind::WebContent)->width(), 230);
        QTRY_VERIFY(panel->contentVisible());
        // The input box keeps clear of the sliding panel.
        QTRY_COMPARE(screen.inputBox()->geometry(), screen.inputBoxTarget());
        QTRY_COMPARE(screen.inputBox()->geometry().right(), screen.messageList()->width() - 1 - 115);
        const QString problem =
            hl::test::checkedScreenshot(*m_host, QStringLiteral("chat_page_web_panel.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        QTest::mouseClick(panel->findChild<QWidget *>(QStringLiteral("webPanelCollapseButton")),
                          Qt::LeftButton);
        QVERIFY(screen.page()->isWebContentPanelCollapsed());
        QVERIFY(!panel->contentVisible());
        QTRY_COMPARE(screen.panels()->slot(hl::RightPanelKind::WebContent)->width(), 58);
        QCOMPARE(screen.panels()->webContentPanel(), panel);
    }

    void choosingSpacesOpensTheSpaceFilesPanel()
    {
        const QString space = LocalBackend::instance().sqlValue(
            QStringLiteral(
                "insert into public.spaces (title, storage_id, owner_id) values ('연구 자료', $1, $2) "
                "returning id"),
            {QStringLiteral("user_%1_1").arg(m_userId), m_userId});
        LocalBackend::instance().sql(
            QStringLiteral("insert into public.space_files (file_id, space_id, file_name, file_ext, status) "
                           "values ('1_report', $1, '분기 보고서.pdf', 'pdf', 'processed'), "
                           "('2_scan', $1, '스캔본.pdf', 'pdf', 'error')"),
            {space});
        CommandScreen &screen = open();
        screen.page()->setSpacePicker(
            [space]() -> QCoro::Task<std::optional<QStringList>> { co_return QStringList{space}; });
        screen.inputBox()->spaceToggle()->click();

        QTRY_VERIFY(screen.panels()->spaceFilesPanel());
        hl::SpaceFilesPanel *panel = screen.panels()->spaceFilesPanel();
        QCOMPARE(screen.panels()->slot(hl::RightPanelKind::SpaceFiles)->targetWidth(), 230);
        QCOMPARE(screen.panels()->slot(hl::RightPanelKind::WebContent)->targetWidth(), 0);
        QTRY_COMPARE(screen.panels()->slot(hl::RightPanelKind::SpaceFiles)->width(), 230);
        QTRY_VERIFY_WITH_TIMEOUT(panel->isContentVisible(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(panel->findChildren<QWidget *>(QStringLiteral("spaceFileRow")).size(), 2,
                                  10000);
        // A file whose processing failed says so here too, as where the space itself lists it (a row
        // may show before its state is filled in).
        const auto failureMarks = [panel] {
            QStringList marks;
            for (QWidget *row : panel->findChildren<QWidget *>(QStringLiteral("spaceFileRow"))) {
                const auto *mark = row->findChild<QLabel *>(QStringLiteral("fileFailure"));
                marks << (mark && mark->isVisible() ? mark->text() : QString());
            }
            marks.sort();
            return marks;
        };
        QTRY_COMPARE_WITH_TIMEOUT(failureMarks(), QStringList({QString(), QStringLiteral("처리 실패")}), 10000);
        // The space's title arrives with its own stream, after the file rows may already show.
        QString problem;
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
        hl::SpaceFilesPanel *panel = screen.panels()->spaceFilesPanel();
        QTRY_COMPARE_WITH_TIMEOUT(panel->findChildren<QWidget *>(QStringLiteral("spaceFileRow")).size(), 2,
                                  20000);

        hl::test::waitFor(
            owner.repository().deleteSpaceFile(space, owner.storageIdOf(space), QStringLiteral("1_plan")));
        QTRY_COMPARE_WITH_TIMEOUT(panel->findChildren<QWidget *>(QStringLiteral("spaceFileRow")).size(), 1,
                                  20000);

        hl::test::waitFor(owner.repository().deleteSpace(space));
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
        for (int i = 0; i < 100; ++i) {
            texts << QStringLiteral("질문 %1: 장미는 언제 물을 주나요?").arg(i);
            texts << QStringLiteral(
                         "## 답변 %1\n\nWater the roses **every morning**, and keep the soil `moist`.\n\n"
                         "```python\nwater(rose)\n```")
                         .arg(i);
        }
        const QString chatId = storedConversation(m_userId, texts);
        CommandScreen &screen = open();
        hl::MessageList *list = screen.messageList();
        hl::test::waitFor(screen.page()->_onChatRoomSelected(chatId));
        QSignalSpy built(list, &hl::MessageList::allItemsBuilt);

        // The newest messages come first; the older ones follow between passes of the event loop.
        QVERIFY(list->firstBuiltIndex() > 0);
        auto *newest = qobject_cast<hl::AnswerBlock *>(list->items().constLast());
        QVERIFY(newest);
        QVERIFY(newest->markdown()->toPlainText().startsWith(u"답변 99"));
        QScrollBar *bar = list->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 300);
        QCOMPARE(bar->value(), bar->maximum());
        // Only the last screens are built while the reader stays at the bottom.
        QTRY_VERIFY(!list->isBuildingOlderItems());
        QVERIFY(list->firstBuiltIndex() > 0);
        // A reader who scrolls up gets the older messages as they near the top, and keeps the
        // messages in view while they arrive above them.
        int fromBottom = 0;
        for (int scrolls = 0; built.isEmpty() && scrolls < 200; ++scrolls) {
            bar->setValue(0);
            fromBottom = bar->maximum() - bar->value();
            QTRY_VERIFY(!list->isBuildingOlderItems());
        }
        QCOMPARE(built.size(), 1);
        QCOMPARE(list->items().size(), texts.size());
        QCOMPARE(qobject_cast<hl::QuestionCard *>(list->items().constFirst())->text(), texts.constFirst());
        QTRY_COMPARE(bar->maximum() - bar->value(), fromBottom);

        bar->setValue(bar->maximum());
        const QString problem = hl::test::checkedScreenshot(
            *m_host, QStringLiteral("chat_page_long_room.png"), QStringLiteral("긴 대화"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void aDragAcrossMessagesSelectsAndCopiesThemInOrder()
    {
        const QStringList texts{QStringLiteral("Where to read?"),
                                QStringLiteral("Start with the garden notes."),
                                QStringLiteral("물은 언제 주나요?"), QStringLiteral("Water every morning.")};
        const QString chatId = storedConversation(m_userId, texts);
        CommandScreen &screen = open();
        hl::MessageList *list = screen.messageList();
        hl::test::waitFor(screen.page()->_onChatRoomSelected(chatId));
        QTRY_COMPARE(list->items().size(), texts.size());
        auto *first = qobject_cast<hl::AnswerBlock *>(list->items().at(1));
        auto *second = qobject_cast<hl::AnswerBlock *>(list->items().at(3));
        QVERIFY(first && second);
        QTRY_VERIFY(second->markdown()->isVisible() && second->markdown()->height() > 10);

        // The drag starts in the first answer, which keeps the mouse until the button is released.
        QWidget *from = first->markdown()->viewport();
        QWidget *over = second->markdown()->viewport();
        const QPoint start = first->markdown()->cursorRect(textCursorAt(*first->markdown(), 6)).center();
        const QPoint end = from->mapFromGlobal(
            over->mapToGlobal(second->markdown()->cursorRect(textCursorAt(*second->markdown(), 5)).center()));
        QTest::mousePress(from, Qt::LeftButton, {}, start);
        QTest::mouseMove(from, (start + end) / 2);
        QTest::mouseMove(from, end);
        QTest::mouseRelease(from, Qt::LeftButton, {}, end);

        QCOMPARE(second->markdown()->textCursor().selectedText(), QStringLiteral("Water"));
        QVERIFY(qobject_cast<hl::QuestionCard *>(list->items().at(2))->label()->hasSelectedText());
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(first->markdown(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("with the garden notes.\n물은 언제 주나요?\nWater"));
        const QString problem = hl::test::checkedScreenshot(
            *m_host, QStringLiteral("chat_page_cross_selection.png"), QStringLiteral("긴 대화"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // A new press leaves only the pressed text's own selection.
        QTest::mouseClick(over, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!first->markdown()->textCursor().hasSelection());
        QVERIFY(!qobject_cast<hl::QuestionCard *>(list->items().at(2))->label()->hasSelectedText());
    }

private:
    static hl::ConfirmDeleteDialog *visibleConfirmation(CommandScreen &screen)
    {
        for (hl::ConfirmDeleteDialog *dialog : screen.window()->findChildren<hl::ConfirmDeleteDialog *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    static QTextCursor textCursorAt(const hl::MarkdownView &view, int position)
    {
        QTextCursor cursor(view.document());
        cursor.setPosition(position);
        return cursor;
    }

    // Opens the first recent room with a click on its row and gives its answer once the room's
    // messages are shown, or null.
    hl::AnswerBlock *openFirstRoom(CommandScreen &screen)
    {
        hl::RowView *recent = screen.sidebar()->recentList();
        const auto shownRow = [recent]() -> QRect {
            const QRect row = recent->visualRect(recent->model()->index(0, 0));
            return recent->isVisible() && row.height() > 10 ? row : QRect();
        };
        if (!hl::test::waitUntil([&] { return shownRow().isValid(); }, 10000))
            return nullptr;
        QTest::mouseClick(recent->viewport(), Qt::LeftButton, {}, shownRow().center());
        if (!hl::test::waitUntil([&screen] { return screen.messageList()->items().size() == 2; }, 10000))
            return nullptr;
        return qobject_cast<hl::AnswerBlock *>(screen.messageList()->items().at(1));
    }

    CommandScreen &open()
    {
        auto *screen = new CommandScreen(hl::test::providers());
        m_host = std::make_unique<hl::test::PageHost>(screen);
        if (!hl::test::waitUntil([screen] { return screen->showsLayout(); }, 10000))
            qWarning("The chat page stayed on its loading indicator");
        return *screen;
    }

    std::unique_ptr<hl::test::FakeOpenAIServer> m_server;
    std::unique_ptr<hl::test::AppSession> m_session;
    std::unique_ptr<hl::test::PageHost> m_host;
    QString m_userId;
};

HL_REGISTER_TEST(CommandScreenTest);
#include "tst_command_screen.moc"
