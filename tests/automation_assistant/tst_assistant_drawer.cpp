/*
 * Drives the script editor's assistant drawer from the user's click to the stored answer. A fake
 * OpenAI-style server plays a scripted reply; the drawer shows its text, asks for consent in a
 * dialog before a proposed cell is added or run, and turns the runs the editor reports into
 * notices. Other tests check the message list's layout, the copy link, the drawer's width limits
 * and screenshots. Every test gets its own account, session, server and panel, while the backend
 * and the python environment are shared and the backend is reset between tests.
 */
#include "base/state/provider_container.h"
#include "features/ai/services/chat_service.h"
#include "features/ai/view_models/chat_entries_model.h"
#include "features/ai/views/chat_input_widget.h"
#include "features/ai/views/conversation/chat_message_list.h"
#include "features/ai/views/conversation/chat_row_delegate.h"
#include "features/automation/models/assistant_prompts.h"
#include "features/automation/services/virtual_environment_manager.h"
#include "features/automation/view_models/assistant_drawer_view_model.h"
#include "features/automation/view_models/custom_script_edit_view_model.h"
#include "features/automation/views/assistant_confirm_dialog.h"
#include "features/automation/views/assistant_drawer.h"
#include "features/automation/views/custom_script_edit_panel.h"
#include "llm/providers/llm_endpoints.h"
#include "support/ai_session/backend_keys.h"
#include "support/app_session/app_session.h"
#include "support/async_wait.h"
#include "support/automation/shared_environment.h"
#include "support/backend/local_backend.h"
#include "support/chat_list/chat_list_layout.h"
#include "support/llm_fakes/fake_openai_server.h"
#include "support/screenshot.h"
#include "support/test_providers.h"
#include "support/test_registry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QTextBlock>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

using hl::AssistantConfirmDialog;
using hl::AssistantDrawerViewModel;
using hl::ChatEntry;
using hl::CustomScriptEditPanel;
using hl::EnhancedChatDrawer;
using hl::test::ChatScript;
using hl::test::LocalBackend;

namespace {

// A row's drawing as the list shows it.
const hl::ChatRowDrawing &drawnRow(const hl::ChatMessageList &list, int row)
{
    return list.rowDrawing(row);
}

// Stored in the backend and also set as the fake server's expected key; the two have to match.
const QString routerKey = QStringLiteral("sk-router");

// Picks out the system entries in conversation order, so that notices can be compared apart from
// questions and answers.
QStringList notices(const AssistantDrawerViewModel &model)
{
    QStringList texts;
    for (const ChatEntry &entry : model.messages())
        if (entry.role == ChatEntry::Role::System)
            texts.append(entry.text);
    return texts;
}

// Wraps the JSON in the json fence that marks an action in an answer.
QString block(const QString &json)
{
    return u"```json\n" + json + u"\n```";
}

} // namespace

class AssistantDrawerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Done once, with a time limit of its own, because the environment is shared by the tests;
        // their own waits then need not cover its making.
        hl::test::waitFor(hl::test::sharedEnvironmentManager().getVirtualEnvironment(),
                          hl::test::environmentWaitMs);
    }

    void init()
    {
        // The reset comes first, so that the key and the account added further down go into a
        // fresh backend.
        LocalBackend::instance().reset();
        hl::test::clearBackendKeys();
        hl::test::setBackendKey(QStringLiteral("openrouter"), routerKey);
        // The server is created before the endpoint is set, since the endpoint takes its base URL
        // from it.
        m_model = std::make_unique<hl::test::FakeOpenAIServer>(QStringLiteral("/api/v1"));
        m_model->setExpectedKey(routerKey);
        hl::test::providers()
            .read(hl::llm::llmEndpointsProvider)
            ->setBaseUrl(hl::llm::LlmService::OpenRouter, m_model->baseUrl());
        m_session = std::make_unique<hl::test::AppSession>();
        hl::ProviderContainer &providers = hl::test::providers();
        // The manager belongs to the test support and outlives this session. The empty deleter
        // lets a shared_ptr point at it without deleting it when the provider lets go. The
        // override has to be in place before openDrawer builds a panel on these providers.
        providers.overrideWith(hl::virtualEnvironmentManagerProvider, [](hl::Ref &) {
            return std::shared_ptr<hl::VirtualEnvironmentManager>(&hl::test::sharedEnvironmentManager(),
                                                                  [](hl::VirtualEnvironmentManager *) {});
        });
        // The web-search service is not asked in these tests; nothing may reach beyond loopback.
        providers.overrideWith(hl::webChatBaseUrlProvider,
                               [](hl::Ref &) { return QUrl(QStringLiteral("http://127.0.0.1:9")); });
        hl::test::createAccount(QStringLiteral("coder@example.com"), QStringLiteral("coder"));
        m_session->signIn(QStringLiteral("coder@example.com"));
    }

    void cleanup()
    {
        // The panel goes before the session it works in. The server goes last, once the endpoints
        // no longer point at it.
        m_panel.reset();
        m_session.reset();
        hl::test::providers().read(hl::llm::llmEndpointsProvider)->resetBaseUrls();
        hl::test::clearBackendKeys();
        m_model.reset();
    }

    // The model proposes a new cell and asks to run it. Until the user agrees, no cell changes and
    // nothing runs; declined, nothing ever does; accepted, the cell is added and runs in python3.
    void proposedCodeWaitsForConsent_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QStringList>("cellsAfter");
        QTest::addColumn<QString>("runNotice");
        // The empty notice is not looked at in this row, because the test waits for a run notice
        // only after an acceptance.
        QTest::newRow("declined") << false << QStringList{"x = 6"} << QString();
        // With x = 6 the new cell prints 42. Notices count cells from 1, so index 1 is "Cell 2".
        // print ends its output with a line break, hence the blank line before the code.
        QTest::newRow("accepted") << true << QStringList{"x = 6", "print(x * 7)"}
                                  << QStringLiteral("✅ Cell 2 executed successfully\n📤 Output: 42\n\n💻 Code: "
                                                    "print(x * 7)");
    }

    void proposedCodeWaitsForConsent()
    {
        QFETCH(bool, accept);
        QFETCH(QStringList, cellsAfter);
        QFETCH(QString, runNotice);

        EnhancedChatDrawer *drawer = openDrawer({QStringLiteral("x = 6")});
        hl::CustomScriptEditViewModel &editor = m_panel->viewModel();
        // Cells run in a live python session, and cell 0 has to run first so that x exists when
        // the proposed cell uses it.
        QVERIFY(hl::test::waitUntil([&] { return editor.isSessionActive(); }, 60000));
        hl::test::waitFor(editor.executeCell(0), 60000);
        // Created after the run of cell 0, so it counts only the runs that follow the assistant's
        // proposal.
        QSignalSpy runs(&editor, &hl::CustomScriptEditViewModel::executionReported);

        // The reply has three fenced blocks. The python one is part of the explanation; the two
        // json ones are actions, asked about one after the other. The second refers to index 1, a
        // cell that exists only if the first action is accepted.
        m_model->queueScript(
            ChatScript()
                .text("I'll add a cell that prints the answer.\n\n```python\nprint(x * 7)\n```\n\n")
                .text(block(R"j({"action": "create_cell", "code": "print(x * 7)", )j"
                            R"("description": "the answer"})"))
                .text("\n" + block(R"({"action": "execute_cell", "cell_index": 1})")));
        drawer->input()->field()->setPlainText(QStringLiteral("Print the answer"));
        QTest::mouseClick(drawer->input()->sendButton(), Qt::LeftButton);

        AssistantConfirmDialog *asked = waitForConfirmation(drawer);
        QVERIFY(asked);
        QCOMPARE(asked->findChild<QPlainTextEdit *>(QStringLiteral("confirmCode"))->toPlainText(),
                 QStringLiteral("print(x * 7)"));
        // Shown, not yet agreed to: the editor is as it was and the input is closed meanwhile.
        QCOMPARE(editor.getCurrentCells(), QStringList{"x = 6"});
        QCOMPARE(runs.count(), 0);
        QVERIFY(!drawer->input()->isEnabled());
        // The first message sent has to describe the editor as it stands at the question: one
        // cell, numbered 0, holding x = 6.
        const QString sent = m_model->lastRequest()
                                 .json()
                                 .value(u"messages")
                                 .toArray()
                                 .at(0)
                                 .toObject()
                                 .value(u"content")
                                 .toString();
        QVERIFY(sent.startsWith(hl::AssistantPrompts::codingIntro() + u"Yes\n- Current Code Cells: 1\n"));
        QVERIFY(sent.contains(u"Total Cells: 1\nCell 0: x = 6\n\n## Important Notes:"));

        if (accept) {
            const QString problem =
                hl::test::checkedScreenshot(*asked, QStringLiteral("assistant_confirm.png"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        answer(asked, accept);
        if (accept) {
            // The dialog just answered may still be a child of the drawer, so it is passed along
            // to keep it from being taken for the second question.
            AssistantConfirmDialog *run = waitForConfirmation(drawer, asked);
            QVERIFY(run);
            QCOMPARE(run->findChild<QPlainTextEdit *>(QStringLiteral("confirmCode"))->toPlainText(),
                     QStringLiteral("print(x * 7)"));
            // Agreeing to the new cell is not agreeing to its run: nothing has run while the
            // second dialog is open.
            QCOMPARE(runs.count(), 0);
            answer(run, true);
            // The run takes its course in the event loop, so its notice is awaited before the runs
            // are counted.
            QVERIFY(
                hl::test::waitUntil([&] { return notices(drawer->viewModel()).contains(runNotice); }, 60000));
            QCOMPARE(runs.count(), 1);
        }
        AssistantDrawerViewModel &model = drawer->viewModel();
        QVERIFY(hl::test::waitUntil([&] { return model.isAnswerComplete(); }, 30000));
        QCOMPARE(editor.getCurrentCells(), cellsAfter);
        // With the cell declined there is no index 1 to run: the second action leaves its
        // "Executing" notice, but the editor reports no run.
        if (!accept) {
            // After the notice of the run made before the question.
            QCOMPARE(notices(model).mid(1),
                     QStringList({"🚫 Declined: nothing was changed or run.", "▶️ Executing cell 2..."}));
            QCOMPARE(runs.count(), 0);
        }
        // What the drawer shows, stores and names the room after is the explanation, never the blocks.
        const QString explanation =
            QStringLiteral("I'll add a cell that prints the answer.\n\n```python\nprint(x * 7)\n```");
        // Entry 0 is the notice of cell 0's run, entry 1 the question and entry 2 the answer.
        QCOMPARE(model.messages().at(2).text, explanation);
        // The answer may reach the database after it is complete in the drawer, so the stored text
        // and the room's title are polled.
        QVERIFY(hl::test::waitUntil([&] { return storedAnswer() == explanation; }, 30000));
        // For this answer the title is the explanation's first line followed by " ...", without
        // the code.
        QVERIFY(hl::test::waitUntil(
            [&] { return roomTitle() == QStringLiteral("I'll add a cell that prints the answer. ..."); },
            30000));
    }

    // Every run the editor reports becomes a notice; the ten latest are kept for the assistant.
    void executionFeedKeepsTheTenLatest()
    {
        EnhancedChatDrawer *drawer = openDrawer({QStringLiteral("")});
        hl::CustomScriptEditViewModel &editor = m_panel->viewModel();
        // Eleven reports, step(0) to step(10), are one more than the kept results hold, so step(0)
        // drops out and step(1) becomes the first. The notices keep all eleven.
        for (int i = 0; i < 11; ++i)
            Q_EMIT editor.executionReported(hl::ExecutionResult{i, QStringLiteral("out"), std::nullopt,
                                                                QStringLiteral("step(%1)").arg(i)});
        const AssistantDrawerViewModel &model = drawer->viewModel();
        QCOMPARE(model.recentExecutionResults().size(), 10);
        QCOMPARE(model.recentExecutionResults().first().code, QStringLiteral("step(1)"));
        QCOMPARE(model.recentExecutionResults().last().code, QStringLiteral("step(10)"));
        QCOMPARE(notices(model).size(), 11);
        // Index 0 is shown as "Cell 1". The output has no line break of its own, so the code
        // follows without a blank line.
        QCOMPARE(notices(model).first(),
                 QStringLiteral("✅ Cell 1 executed successfully\n📤 Output: out\n💻 Code: step(0)"));
        // Closing forgets the conversation; the next drawer starts empty.
        QTest::mouseClick(drawer->findChild<QToolButton *>(QStringLiteral("Close AI Assistant")),
                          Qt::LeftButton);
        // From here on the panel has no drawer, so the earlier drawer and model must not be used
        // again; the new ones are fetched from the panel.
        QVERIFY(!m_panel->chatDrawer());
        m_panel->_toggleChatDrawer();
        QVERIFY(m_panel->chatDrawer()->viewModel().messages().isEmpty());
        QVERIFY(m_panel->chatDrawer()->viewModel().recentExecutionResults().isEmpty());
    }

    // The list follows the feed by row: one item per notice, the earlier items neither replaced, drawn
    // again nor moved (the view scrolls instead); a new chat empties it.
    void feedAddsOneItemPerNotice()
    {
        EnhancedChatDrawer *drawer = openDrawer({QStringLiteral("")});
        hl::CustomScriptEditViewModel &editor = m_panel->viewModel();
        // The reports differ only in the number in their output, which is what tells one notice
        // from another.
        const auto report = [&](int i) {
            Q_EMIT editor.executionReported(hl::ExecutionResult{0, QStringLiteral("out %1").arg(i),
                                                                std::nullopt, QStringLiteral("step()")});
        };
        for (int i = 0; i < 300; ++i)
            report(i);
        const hl::ChatMessageList &list = *drawer->messageList();
        QCOMPARE(list.model()->rowCount(), 300);
        QString problem;
        // The lambda stores the layout's current problem on each try, so a wait that runs out
        // reports the last problem and not just a failure.
        QVERIFY2(
            hl::test::waitUntil([&] { return (problem = hl::test::chatListLayoutProblem(list)).isEmpty(); }),
            qPrintable(problem));
        // Holds the documents' addresses, not their text: a row drawn again into a new document
        // would show the same words at another address.
        QList<const QTextDocument *> drawn;
        QList<int> tops;
        // rowRect counts from the viewport's top, so the scroll value is added to get a place in
        // the whole list. A row at -200 while the list is scrolled by 500 lies at 300, and stays
        // at 300 however far the view scrolls.
        const int scrolled = list.verticalScrollBar()->value();
        for (int row = 0; row < 300; ++row) {
            drawn.append(drawnRow(list, row).document.get());
            tops.append(list.rowRect(row).top() + scrolled);
        }
        // The spies start after the first 300 notices, so they describe the 301st alone: one
        // insertion and no reset.
        QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(list.model(), &QAbstractItemModel::modelReset);

        report(300);
        QCOMPARE(list.model()->rowCount(), 301);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(reset.size(), 0);
        // The layout has to settle before the rows' places are compared with the earlier ones.
        QVERIFY2(
            hl::test::waitUntil([&] { return (problem = hl::test::chatListLayoutProblem(list)).isEmpty(); }),
            qPrintable(problem));
        for (int row = 0; row < 300; ++row) {
            QVERIFY2(drawnRow(list, row).document.get() == drawn.at(row), "an earlier notice was drawn again");
            // The scroll value is read anew, as the list may have scrolled to the new notice; only
            // the sum has to be unchanged.
            QCOMPARE(list.rowRect(row).top() + list.verticalScrollBar()->value(), tops.at(row));
        }
        QVERIFY(drawnRow(list, 300).document->toPlainText().contains(u"out 300"));

        // A wider drawer wraps the notices again and stacks them anew.
        const int width = drawer->width();
        // A negative drag moves the drawer's edge to the left and makes it wider.
        m_panel->_resizeChatDrawer(-100);
        QVERIFY(hl::test::waitUntil([&] { return drawer->width() > width; }));
        QVERIFY2(
            hl::test::waitUntil([&] { return (problem = hl::test::chatListLayoutProblem(list)).isEmpty(); }),
            qPrintable(problem));

        QTest::mouseClick(drawer->findChild<QToolButton *>(QStringLiteral("New Chat")), Qt::LeftButton);
        QCOMPARE(list.model()->rowCount(), 0);
    }

    // The drawer as a person sees it: the welcome view, then a short conversation with notices.
    void screens()
    {
        EnhancedChatDrawer *drawer = openDrawer({QStringLiteral("import math")}, 1300);
        QVERIFY(drawer);
        m_panel->resize(1300, 760);
        m_panel->_resizeChatDrawer(-100);
        // Waits until the drawer lies within the panel again, so that the picture shows the
        // finished layout.
        QVERIFY(hl::test::waitUntil([&] { return drawer->geometry().right() < m_panel->width(); }));
        QString problem =
            hl::test::checkedScreenshot(*m_panel, QStringLiteral("assistant_drawer_welcome.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        m_model->queueScript(ChatScript().text(
            "Here is a function that returns the area of a circle:\n\n```python\ndef area(r):\n    return "
            "math.pi * r ** 2\n```\n\n- It uses `math.pi`\n- Call it as `area(2)`\n" +
            block(R"j({"action": "read_cell", "cell_index": 0})j")));
        drawer->input()->field()->setPlainText(QStringLiteral("원의 넓이를 구하는 함수를 만들어 줘"));
        QTest::mouseClick(drawer->input()->sendButton(), Qt::LeftButton);
        // The room is named after the answer, so a matching title shows that the reply has come in
        // and been stored.
        QVERIFY(hl::test::waitUntil([&] { return roomTitle().startsWith(u"Here is a function"); }, 30000));
        // Reported by hand, so the notice needs no real python run.
        Q_EMIT m_panel->viewModel().executionReported(hl::ExecutionResult{
            0, QStringLiteral("12.566370614359172"), std::nullopt, QStringLiteral("area(2)")});
        // Typed but not sent, so the picture has text in the input field.
        drawer->input()->field()->setPlainText(QStringLiteral("Now plot it"));
        // The list follows its newest entry: the run's notice comes into view at the bottom.
        const hl::ChatMessageList &list = *drawer->messageList();
        // The row count is checked first, because an empty list would make the newest row -1. Then
        // the newest row must be the run's notice, and its whole rectangle must lie in the
        // viewport, not just a part of it.
        QVERIFY(hl::test::waitUntil([&] {
            const int rows = list.model()->rowCount();
            if (rows == 0)
                return false;
            const hl::ConversationRow newest = list.rowData(rows - 1);
            const QRect rect = list.rowRect(rows - 1);
            return newest.kind == hl::ConversationRow::Kind::Notice && newest.text.startsWith(u"✅ Cell 1") &&
                   list.viewport()->rect().contains(rect);
        }));
        problem = hl::test::checkedScreenshot(*m_panel, QStringLiteral("assistant_drawer_conversation.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // At the drawer's narrowest an answer with a long line of code stays inside the drawer: its text
    // and its code wrap at the list's width, and the code block's copy link copies the code alone.
    void aLongCodeLineWrapsInsideItsBox()
    {
        EnhancedChatDrawer *drawer = openDrawer({QStringLiteral("import math")});
        QVERIFY(drawer);
        // Dragging 500 to the right asks for less than the minimum, so the drawer stops at its
        // narrowest.
        m_panel->_resizeChatDrawer(500);
        QCOMPARE(drawer->width(), EnhancedChatDrawer::minimumWidth);
        // 10 + 30 * 12 + 2 = 372 characters without a line break, far more than fit in one line of
        // the narrowest drawer.
        const QString longLine =
            QStringLiteral("values = [") + QStringLiteral("1234567890, ").repeated(30) + QStringLiteral("0]");
        m_model->queueScript(ChatScript().text(
            "This keeps every value of the series in one list, so that the sum below reads them in "
            "order:\n\n```python\n" +
            longLine + "\nprint(sum(values))\n```\n\nThen `sum` adds them up.\n"));
        drawer->input()->field()->setPlainText(QStringLiteral("Sum a long series"));
        QTest::mouseClick(drawer->input()->sendButton(), Qt::LeftButton);
        QVERIFY(hl::test::waitUntil([&] { return drawer->viewModel().isAnswerComplete(); }, 30000));

        hl::ChatMessageList &list = *drawer->messageList();
        QWidget *viewport = list.viewport();
        // Row 0 is the question and row 1 the answer. The view model was complete above; this
        // waits for the list to have both rows, with text in the second.
        QVERIFY(hl::test::waitUntil([&] { return list.model()->rowCount() == 2 && !list.rowData(1).text.isEmpty(); }));
        // Placed by the list at the height its parts need, inside the drawer.
        QString problem;
        QVERIFY2(
            hl::test::waitUntil([&] { return (problem = hl::test::chatListLayoutProblem(list)).isEmpty(); }),
            qPrintable(problem));
        const hl::ChatRowDrawing &answer = drawnRow(list, 1);
        // The box is placed relative to its row, so the row's left edge is added before comparing
        // with the viewport. At least 12 pixels stay free on the right.
        QVERIFY(list.rowRect(1).left() + answer.box.right() <= viewport->width() - 12);
        // A QTextDocument gets wider than its textWidth when a line cannot be broken, so this
        // fails if the code does not wrap. The 1 leaves room for rounding.
        QVERIFY2(answer.document->size().width() <= answer.document->textWidth() + 1,
                 qPrintable(answer.document->toPlainText()));
        // Wrapping is a matter of layout only: in the document's text the long line is still
        // whole.
        QVERIFY(answer.document->toPlainText().contains(longLine + QStringLiteral("\nprint(sum(values))")));

        // Emptied first, so that text left from earlier cannot make the comparison below pass.
        QGuiApplication::clipboard()->clear();
        QTextBlock header;
        // Looks for the code block's header, the paragraph that starts with the language's name
        // and also holds the copy link.
        for (QTextBlock block = answer.document->begin(); block.isValid(); block = block.next())
            if (block.text().startsWith(u"python"))
                header = block;
        QVERIFY(header.isValid());
        // The paragraph's position plus the link's offset in it gives a position in the document;
        // 1 more puts it just past the first character, inside the link.
        const int copyAt = header.position() + header.text().indexOf(u"복사하기") + 1;
        // Scrolls the link to about the middle, since a click can only hit what the viewport
        // shows. With the link at y = 500 and a viewport 400 high, the value grows by 500 - 200 =
        // 300. The link's point is then asked for again, because scrolling has moved it.
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->value() +
                                           list.textPoint(1, copyAt).y() - viewport->height() / 2);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, list.textPoint(1, copyAt));
        // The code alone: no header, and none of the breaks that wrapping shows on screen.
        QCOMPARE(QGuiApplication::clipboard()->text(), longLine + QStringLiteral("\nprint(sum(values))"));

        problem = hl::test::checkedScreenshot(*m_panel, QStringLiteral("assistant_drawer_long_code.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The exchange is stored and the room named before the session ends.
        QVERIFY(
            hl::test::waitUntil([&] { return roomTitle().startsWith(u"This keeps every value"); }, 30000));
    }

    // The drawer starts 300 wide and a drag to the left is negative, so in the 1200-wide window
    // -60 gives 300 + 60 = 360. The large drags ask for widths out of range, such as 300 + 800 =
    // 1100, and end at the limit that holds for that window.
    void drawerWidth_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("drag");
        QTest::addColumn<int>("width");
        QTest::newRow("far right stays at the minimum") << 1200 << 500 << 300;
        QTest::newRow("far left stops at 450") << 1200 << -800 << 450;
        QTest::newRow("a little left") << 1200 << -60 << 360;
        QTest::newRow("35 % of a 1000-wide window") << 1000 << -800 << 350;
        // 35 % of 800 is 280, less than the minimum, so the minimum of 300 wins.
        QTest::newRow("narrow window keeps the minimum") << 800 << -800 << 300;
    }

    void drawerWidth()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, drag);
        QFETCH(int, width);
        openDrawer({QStringLiteral("")}, windowWidth);
        m_panel->_resizeChatDrawer(drag);
        // Compares both the width the panel keeps and the width the widget really has, so a value
        // that is stored but not applied fails.
        QCOMPARE(m_panel->chatDrawerWidth(), width);
        QCOMPARE(m_panel->chatDrawer()->width(), width);
    }

private:
    // Puts a new panel in m_panel, clicks its open button and waits for the drawer's view model.
    // Gives nullptr if no drawer appears, if the button is still visible beside it, or if the view
    // model is not ready in time. The pointer is good only while m_panel keeps that drawer:
    // closing it or replacing the panel ends its use.
    EnhancedChatDrawer *openDrawer(const QStringList &cells, int windowWidth = 1200)
    {
        m_panel = std::make_unique<CustomScriptEditPanel>(hl::test::providers(),
                                                          hl::EditedScript{QStringLiteral("Answer"), cells});
        m_panel->resize(windowWidth, 800);
        m_panel->show();
        auto *open = m_panel->findChild<QToolButton *>(QStringLiteral("openAssistant"));
        QTest::mouseClick(open, Qt::LeftButton);
        EnhancedChatDrawer *drawer = m_panel->chatDrawer();
        if (!drawer || open->isVisible())
            return nullptr;
        const bool ready = hl::test::waitUntil([&] { return drawer->viewModel().isInitialized(); }, 30000);
        return ready ? drawer : nullptr;
    }

    // Waits for a visible dialog other than `answered`, and gives nullptr if none shows up in
    // time. The drawer's children are searched again on each try, because the dialog appears only
    // once the model's reply has been read.
    static AssistantConfirmDialog *waitForConfirmation(EnhancedChatDrawer *drawer,
                                                       AssistantConfirmDialog *answered = nullptr)
    {
        AssistantConfirmDialog *found = nullptr;
        hl::test::waitUntil(
            [&] {
                for (AssistantConfirmDialog *dialog : drawer->findChildren<AssistantConfirmDialog *>())
                    if (dialog != answered && dialog->isVisible())
                        found = dialog;
                return found != nullptr;
            },
            30000);
        return found;
    }

    // Asks the database and not the drawer, so it tells what was really stored. max over no rows
    // is NULL, which coalesce turns into an empty string, so callers can poll before anything is
    // there. As each test sends a single question, max has one answer to pick from.
    static QString storedAnswer()
    {
        return LocalBackend::instance().sqlValue(QStringLiteral(
            "select coalesce(max(content), '') from public.llm_chat_messages where role = 'AI'"));
    }

    // Empty until a room with a title exists, so it can be polled in the same way as storedAnswer.
    static QString roomTitle()
    {
        return LocalBackend::instance().sqlValue(
            QStringLiteral("select coalesce(max(title), '') from public.llm_chats"));
    }

    // Clicks the dialog's own button, found by its object name, so the choice takes the same path
    // as a user's.
    static void answer(AssistantConfirmDialog *dialog, bool accept)
    {
        const QString name = accept ? QStringLiteral("acceptAction") : QStringLiteral("declineAction");
        QTest::mouseClick(dialog->findChild<QPushButton *>(name), Qt::LeftButton);
    }

    // Declared in the order they depend on each other: the session's requests go to the server,
    // and the panel works in the session. Members are destroyed in reverse order, which matches
    // the order in cleanup.
    std::unique_ptr<hl::test::FakeOpenAIServer> m_model;
    std::unique_ptr<hl::test::AppSession> m_session;
    std::unique_ptr<CustomScriptEditPanel> m_panel;
};

HL_REGISTER_TEST(AssistantDrawerTest);
#include "tst_assistant_drawer.moc"
