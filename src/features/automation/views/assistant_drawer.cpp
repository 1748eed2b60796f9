/*
 * Lays out the assistant's panel and keeps it in step with its view model: a header, a stack of
 * three pages (loading, welcome, conversation) and the input box. Messages and model changes go to
 * the view model as spawned coroutines, and its changed signal leads back to render(). Entry
 * signals of the conversation only choose the page again. Proposed code arrives through the
 * callback given to setConfirm(), which opens a dialog and answers yes or no. The first show event
 * starts the initialization.
 */
#include "features/automation/views/assistant_drawer.h"

#include "base/state/provider_container.h"
#include "features/ai/view_models/answer_links.h"
#include "features/ai/view_models/chat_entries_model.h"
#include "features/ai/views/chat_icon.h"
#include "features/ai/views/chat_input_widget.h"
#include "features/ai/views/conversation/chat_message_list.h"
#include "features/ai/views/conversation_controls.h"
#include "features/ai/views/model_dropdown.h"
#include "features/automation/views/assistant_confirm_dialog.h"
#include "features/automation/views/assistant_welcome_view.h"
#include "ui/activity_spinner.h"
#include "ui/await_dialog.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMargins>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace hl {

namespace {

// Used both to build the list and in panelState(), which subtracts the left and right margins from
// the viewport's width; the two must agree.
const QMargins listMargins(12, 12, 12, 12);

} // namespace

EnhancedChatDrawer::EnhancedChatDrawer(ProviderContainer &providers, std::function<void()> onClose,
                                       CustomScriptEditViewModel &editPanel, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_onClose(std::move(onClose))
    , m_viewModel(std::make_shared<AssistantDrawerViewModel>(providers, editPanel))
    , m_body(new QStackedWidget(this))
    , m_welcome(new AssistantWelcomeView(m_body))
    , m_list(nullptr)
{
    setObjectName(QStringLiteral("assistantDrawer"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        theme::styleSheet(QStringLiteral("#assistantDrawer { background: %1; }"), {theme::darkPanel}));
    setMinimumWidth(minimumWidth);

    auto *loading = new QWidget(m_body);
    auto *spinner = new ActivitySpinner(loading);
    spinner->setColour(theme::textOnDark);
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);

    // The conversation, newest last and anchored at the bottom.
    const std::shared_ptr<ChatConversation> &conversation = m_viewModel->conversation();
    m_list = new ChatMessageList(new ChatEntriesModel(conversation, this),
                                 conversation_controls::messageActions(conversation, this, {}), listMargins,
                                 theme::darkPanel, m_body);
    m_list->delegate()->setBlockTransform(&AnswerLinks::_processSourceText);
    // Resizing the viewport changes the answer width without a changed signal, so eventFilter()
    // has to see it. The filter goes in only after m_list is set, because eventFilter()
    // dereferences that pointer.
    m_list->viewport()->installEventFilter(this);
    // Added first and so at index 0, the number showBody() uses for the loading page. The other
    // two pages are chosen by pointer.
    m_body->addWidget(loading);
    m_body->addWidget(m_welcome);
    m_body->addWidget(m_list);

    // The callbacks share ownership of the view model, so it can outlive the drawer while a
    // message is being sent. The drawer itself is held through QPointer, which turns null when the
    // widget is destroyed.
    const std::shared_ptr<AssistantDrawerViewModel> viewModel = m_viewModel;
    const QPointer<EnhancedChatDrawer> self(this);
    m_input = conversation_controls::input(
        providers, conversation,
        [viewModel, shownIn = QPointer<QWidget>(this)](const QString &message) {
            spawn(shownIn, viewModel->_onSubmitted(message), QStringLiteral("Error sending message: "),
                  QStringLiteral("메시지를 보내지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
        },
        QStringLiteral("Python Code Assistant"), false, this, this);
    m_viewModel->setConfirm(
        [self](AssistantConfirmation confirmation) { return askToConfirm(self, confirmation); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    // buildHeader() also creates m_dropdown and m_actionSpinner. It must run before render(),
    // which uses the spinner without a null check.
    column->addWidget(buildHeader());
    column->addWidget(m_body, 1);
    column->addSpacing(10);
    auto *inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(8, 0, 8, 0);
    inputRow->addWidget(m_input);
    column->addLayout(inputRow);

    connect(m_viewModel.get(), &AssistantDrawerViewModel::changed, this, &EnhancedChatDrawer::render);
    connect(m_viewModel.get(), &AssistantDrawerViewModel::messageBar, this, &EnhancedChatDrawer::showBar);
    connect(conversation.get(), &ChatConversation::entryAppended, this, &EnhancedChatDrawer::showBody);
    connect(conversation.get(), &ChatConversation::entriesReset, this, &EnhancedChatDrawer::showBody);
    // Sets the first page and the input's state without waiting for a signal; by now every widget
    // that render() touches exists.
    render();
}

int EnhancedChatDrawer::maximumWidthFor(int windowWidth)
{
    // A window 950 wide gives 332.5, cut to 332. One 1200 wide gives 420, which is over 350 and so
    // becomes 450. One 800 wide gives 280, which is raised to the minimum of 300.
    const double share = windowWidth * 0.35;
    const int maximum = share > 350 ? 450 : int(share);
    return std::max(maximum, int(minimumWidth));
}

QWidget *EnhancedChatDrawer::buildHeader()
{
    const std::shared_ptr<AssistantDrawerViewModel> viewModel = m_viewModel;
    const conversation_controls::Header header = conversation_controls::header(
        {.boxColour = theme::darkCard,
         .boxRadius = 8,
         .rowMargins = QMargins(10, 8, 6, 8),
         .boxMargins = QMargins(8, 2, 8, 2),
         .spacing = 2,
         .historyColour = theme::textOnDark,
         .darkDropdown = true},
        m_viewModel->selectedModel(),
        [viewModel, shownIn = QPointer<QWidget>(this)](const QString &name) {
            spawn(shownIn, viewModel->changeModel(name), QStringLiteral("Error changing the model: "),
                  QStringLiteral("모델을 바꾸지 못했습니다. 잠시 후 다시 시도해 주세요."));
        },
        [this] { m_viewModel->_startNewChat(); }, [this] { _showChatRoomListDialog(); }, this);
    // Kept so that render() can show a model change that did not start in the dropdown.
    m_dropdown = header.dropdown;
    header.widget->setObjectName(QStringLiteral("assistantHeader"));
    header.widget->setAttribute(Qt::WA_StyledBackground);
    header.widget->setStyleSheet(
        theme::styleSheet(QStringLiteral("#assistantHeader { background: %1; border-bottom: 1px solid %2; }"),
                          {theme::editorPanel, theme::editorBorder}));

    m_actionSpinner = new ActivitySpinner(header.widget);
    m_actionSpinner->setObjectName(QStringLiteral("actionSpinner"));
    m_actionSpinner->setColour(theme::blue);
    m_actionSpinner->setFixedSize(16, 16);
    QToolButton *close = conversation_controls::headerButton(
        ChatIcon::Close, theme::textOnDark, QStringLiteral("Close AI Assistant"), header.widget);
    // An empty m_onClose is allowed and leaves the button without effect.
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    // After the stretch, before "New Chat".
    header.row->insertWidget(2, m_actionSpinner);
    header.row->addWidget(close);
    return header.widget;
}

void EnhancedChatDrawer::render()
{
    const AssistantDrawerViewModel &model = *m_viewModel;
    showBody();
    m_actionSpinner->setVisible(model.isProcessingActions());
    m_input->setModes(model.isWebSearchMode(), model.isNoteSearchMode(), model.isSpaceSearchMode(),
                      QStringLiteral("Python Code Assistant"), false);
    m_input->field()->setPlaceholderText(model.placeholderText());
    // Input stays locked until the assistant is ready and again while its actions run, so no
    // message can be typed in between.
    m_input->setEnabled(model.isInitialized() && !model.isProcessingActions());
    // Written only when the two differ, so an ordinary render leaves the dropdown alone.
    if (m_dropdown && m_dropdown->currentModel() != model.selectedModel())
        m_dropdown->setCurrentModel(model.selectedModel());
    m_list->setState(panelState());
}

ChatPanelState EnhancedChatDrawer::panelState() const
{
    // A drawer 400 wide passes 320 here; 200 is the least.
    ChatPanelState state =
        conversation_controls::panelState(*m_viewModel->conversation(), std::max(width() - 80, 200));
    // A viewport 390 wide leaves 390 - 12 - 12 = 366 for answers. The floor of 100 keeps the width
    // usable while the list is very narrow or not yet laid out.
    state.answerWidth = std::max(m_list->viewport()->width() - listMargins.left() - listMargins.right(), 100);
    state.look = ChatListLook::Drawer;
    return state;
}

bool EnhancedChatDrawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        m_list->setState(panelState());
    // The resize is only observed; the base class's answer lets it go on to the viewport.
    return QWidget::eventFilter(watched, event);
}

void EnhancedChatDrawer::showBody()
{
    const AssistantDrawerViewModel &model = *m_viewModel;
    // The order of the tests matters. Before initialization the loading page wins whatever the
    // conversation holds. Afterwards the welcome needs both no room and no messages, so a room
    // that exists but is empty shows the list.
    if (!model.isInitialized())
        m_body->setCurrentIndex(0);
    else if (!model.isChatRoomCreated() && model.messages().isEmpty())
        m_body->setCurrentWidget(m_welcome);
    else
        m_body->setCurrentWidget(m_list);
}

void EnhancedChatDrawer::_showChatRoomListDialog()
{
    conversation_controls::showChatRoomList(m_providers, m_viewModel->conversation(), this);
}

void EnhancedChatDrawer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again each time the drawer is reopened, but the chat is initialized once
    // per drawer.
    if (m_started)
        return;
    m_started = true;
    // The zero timer lets the show event finish first. With the drawer as its context object, the
    // call is dropped if the drawer is destroyed before it fires.
    QTimer::singleShot(0, this, [this, viewModel = m_viewModel] {
        spawn(this, viewModel->_initializeChat(), QStringLiteral("Error initializing the assistant: "),
              QStringLiteral("AI 채팅을 준비하지 못했습니다. 잠시 후 다시 시도해 주세요."));
        m_input->field()->setFocus();
    });
}

QCoro::Task<bool> EnhancedChatDrawer::askToConfirm(QPointer<EnhancedChatDrawer> drawer,
                                                   AssistantConfirmation confirmation)
{
    // The request can arrive after the drawer is gone. With nobody to ask, the answer is no, so
    // the code is not accepted.
    if (!drawer)
        co_return false;
    auto *dialog = new AssistantConfirmDialog(confirmation, drawer);
    // The dialog deletes itself once closed, so after the await only the returned result may be
    // used, not the pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await awaitDialog(dialog);
    co_return result == QDialog::Accepted;
}

void EnhancedChatDrawer::showBar(const Notice &notice, int milliseconds)
{
    showNotice(this, notice, {.duration = std::chrono::milliseconds(milliseconds)});
}

} // namespace hl

#include "moc_assistant_drawer.cpp"
