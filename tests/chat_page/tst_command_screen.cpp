#include "base/state/provider_container.h"
#include "features/ai/views/model_dropdown.h"
#include "features/chat/view_models/command_view_model.h"
#include "features/chat/views/answer_block.h"
#include "features/chat/views/chat_header.h"
#include "features/chat/views/chat_input_box.h"
#include "features/chat/views/chat_sidebar.h"
#include "features/chat/views/chat_text_field.h"
#include "features/chat/views/command_screen.h"
#include "features/chat/views/message_list.h"
#include "features/chat/views/panel_slot.h"
#include "features/chat/views/question_card.h"
#include "features/chat/views/right_panel_host.h"
#include "features/chat/views/sidebar_handle.h"
#include "llm/providers/llm_endpoints.h"
#include "support/ai_session/backend_keys.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/backend/local_backend.h"
#include "support/llm_fakes/fake_openai_server.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/markdown_view.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <memory>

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
        hl::llm::LlmEndpoints::setBaseUrl(hl::llm::LlmService::OpenRouter, m_server->baseUrl());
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
        hl::llm::LlmEndpoints::resetBaseUrls();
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

    void aModelFailingMidAnswerShowsTheError()
    {
        CommandScreen &screen = open();
        m_server->setScript(ChatScript().text("Half").error("Overloaded"));
        QTest::keyClicks(screen.inputBox()->field(), QStringLiteral("Question"));
        QTest::keyClick(screen.inputBox()->field(), Qt::Key_Return);

        QTRY_VERIFY(!screen.page()->isBusy());
        auto *answer = qobject_cast<hl::AnswerBlock *>(screen.messageList()->items().value(1));
        QVERIFY(answer);
        QVERIFY2(answer->markdown()->toPlainText().startsWith(u"Error: "),
                 qPrintable(answer->markdown()->toPlainText()));
        QVERIFY(m_host->messageBarText().startsWith(u"Error: "));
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

    void theSidebarGroupsSavedAndRecentRooms()
    {
        for (const auto &[title, saved] :
             {std::pair{"A", true}, {"B", false}, {"C", true}, {"D 장미 정원 가꾸기", false}})
            LocalBackend::instance().sql(
                QStringLiteral("insert into public.llm_chats (user_id, title, is_save) "
                               "values ($1, $2, $3)"),
                {m_userId, QString::fromUtf8(title), saved ? "true" : "false"});
        CommandScreen &screen = open();
        QTRY_COMPARE(screen.sidebar()->recentTiles().size(), 2);
        QStringList saved;
        for (const hl::LlmChatModel &room : screen.sidebar()->savedRooms())
            saved << room.title;
        saved.sort();
        QCOMPARE(saved, QStringList({"A", "C"}));
        screen.sidebar()->savedToggle()->click();
        const QString problem = hl::test::checkedScreenshot(*m_host, QStringLiteral("chat_page_sidebar.png"),
                                                            QStringLiteral("D 장미 정원 가꾸기"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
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

private:
    CommandScreen &open()
    {
        auto *screen = new CommandScreen(hl::container());
        m_host = std::make_unique<hl::test::PageHost>(screen);
        if (!QTest::qWaitFor([screen] { return screen->showsLayout(); }, 10000))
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
