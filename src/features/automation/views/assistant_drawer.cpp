#include "features/automation/views/assistant_drawer.h"

#include "base/async/spawn.h"
#include "base/state/provider_container.h"
#include "features/ai/views/chat_icon.h"
#include "features/ai/views/chat_input_widget.h"
#include "features/ai/views/model_dropdown.h"
#include "features/automation/views/assistant_confirm_dialog.h"
#include "features/automation/views/assistant_welcome_view.h"
#include "features/collab/views/chat_message_list.h"
#include "features/collab/views/conversation_controls.h"
#include "ui/activity_spinner.h"
#include "ui/await_dialog.h"
#include "ui/message_bar.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMargins>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace hl {

namespace {

const QMargins listMargins(12, 12, 12, 12);

QToolButton *drawerButton(ChatIcon icon, const QColor &colour, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(tip);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setIcon(chatIcon(icon, colour));
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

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
    // The shared message views are drawn for light panels; here questions keep dark text on their light
    // bubble and answers sit in a dark box in white.
    setStyleSheet(theme::styleSheet(
        QStringLiteral("#assistantDrawer { background: %1; } #assistantDrawer #questionBubble { color: %2; }"
                       " #assistantDrawer #answer { background: %3; border-radius: 12px; }"
                       " #assistantDrawer #answerText { color: %4; }"),
        {theme::darkPanel, theme::text, theme::darkCard, theme::textOnDark}));
    setMinimumWidth(minimumWidth);

    auto *loading = new QWidget(m_body);
    auto *spinner = new ActivitySpinner(loading);
    spinner->setColour(theme::textOnDark);
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);

    // The conversation, newest last and anchored at the bottom.
    const std::shared_ptr<ChatConversation> &conversation = m_viewModel->conversation();
    m_list = new ChatMessageList(conversation, conversation_controls::messageActions(conversation, this, {}),
                                 listMargins, theme::darkPanel, m_body);
    m_list->viewport()->installEventFilter(this);
    m_body->addWidget(loading);
    m_body->addWidget(m_welcome);
    m_body->addWidget(m_list);

    const std::shared_ptr<AssistantDrawerViewModel> viewModel = m_viewModel;
    const QPointer<EnhancedChatDrawer> self(this);
    m_input = conversation_controls::input(
        providers, conversation,
        [viewModel](const QString &message) {
            spawn(viewModel->_onSubmitted(message), QStringLiteral("Error sending message: "));
        },
        QStringLiteral("Python Code Assistant"), false, this, this);
    m_viewModel->setConfirm(
        [self](AssistantConfirmation confirmation) { return askToConfirm(self, confirmation); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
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
    render();
}

int EnhancedChatDrawer::maximumWidthFor(int windowWidth)
{
    const double share = windowWidth * 0.35;
    const int maximum = share > 350 ? 450 : int(share);
    return std::max(maximum, int(minimumWidth));
}

QWidget *EnhancedChatDrawer::buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("assistantHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(
        theme::styleSheet(QStringLiteral("#assistantHeader { background: %1; border-bottom: 1px solid %2; }"),
                          {theme::editorPanel, theme::editorBorder}));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(10, 8, 6, 8);
    row->setSpacing(2);

    auto *box = new QWidget(header);
    box->setObjectName(QStringLiteral("modelBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(theme::styleSheet(QStringLiteral("#modelBox { background: %1; border-radius: 8px; }"),
                                         {theme::darkCard}));
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(8, 2, 8, 2);
    const std::shared_ptr<AssistantDrawerViewModel> viewModel = m_viewModel;
    m_dropdown = createModelDropdown(
        [viewModel](const QString &name) {
            spawn(viewModel->changeModel(name), QStringLiteral("Error changing the model: "));
        },
        m_viewModel->selectedModel(), false, true, box);
    boxRow->addWidget(m_dropdown);

    m_actionSpinner = new ActivitySpinner(header);
    m_actionSpinner->setObjectName(QStringLiteral("actionSpinner"));
    m_actionSpinner->setColour(theme::blue);
    m_actionSpinner->setFixedSize(16, 16);
    QToolButton *newChat = drawerButton(ChatIcon::Plus, theme::blue, QStringLiteral("New Chat"), header);
    connect(newChat, &QToolButton::clicked, this, [this] { m_viewModel->_startNewChat(); });
    QToolButton *history =
        drawerButton(ChatIcon::History, theme::textOnDark, QStringLiteral("Chat History"), header);
    connect(history, &QToolButton::clicked, this, &EnhancedChatDrawer::_showChatRoomListDialog);
    QToolButton *close =
        drawerButton(ChatIcon::Close, theme::textOnDark, QStringLiteral("Close AI Assistant"), header);
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });

    row->addWidget(box);
    row->addStretch(1);
    row->addWidget(m_actionSpinner);
    row->addWidget(newChat);
    row->addWidget(history);
    row->addWidget(close);
    return header;
}

void EnhancedChatDrawer::render()
{
    const AssistantDrawerViewModel &model = *m_viewModel;
    showBody();
    m_actionSpinner->setVisible(model.isProcessingActions());
    m_input->setModes(model.isWebSearchMode(), model.isNoteSearchMode(), model.isSpaceSearchMode(),
                      QStringLiteral("Python Code Assistant"), false);
    m_input->field()->setPlaceholderText(model.placeholderText());
    m_input->setEnabled(model.isInitialized() && !model.isProcessingActions());
    if (m_dropdown && m_dropdown->currentModel() != model.selectedModel())
        m_dropdown->setCurrentModel(model.selectedModel());
    m_list->setState(panelState());
}

NoteChatMessageView::PanelState EnhancedChatDrawer::panelState() const
{
    NoteChatMessageView::PanelState state =
        conversation_controls::panelState(*m_viewModel->conversation(), std::max(width() - 80, 200));
    state.answerWidth = std::max(m_list->viewport()->width() - listMargins.left() - listMargins.right(), 100);
    state.codeInOwnBoxes = true;
    return state;
}

bool EnhancedChatDrawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        m_list->setState(panelState());
    return QWidget::eventFilter(watched, event);
}

void EnhancedChatDrawer::showBody()
{
    const AssistantDrawerViewModel &model = *m_viewModel;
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
    if (m_started)
        return;
    m_started = true;
    QTimer::singleShot(0, this, [this, viewModel = m_viewModel] {
        spawn(viewModel->_initializeChat(), QStringLiteral("Error initializing the assistant: "));
        m_input->field()->setFocus();
    });
}

QCoro::Task<bool> EnhancedChatDrawer::askToConfirm(QPointer<EnhancedChatDrawer> drawer,
                                                   AssistantConfirmation confirmation)
{
    if (!drawer)
        co_return false;
    auto *dialog = new AssistantConfirmDialog(confirmation, drawer);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await awaitDialog(dialog);
    co_return result == QDialog::Accepted;
}

void EnhancedChatDrawer::showBar(const QString &text, int milliseconds, ChatConversation::BarTone tone)
{
    MessageBarOptions options;
    options.duration = std::chrono::milliseconds(milliseconds);
    options.colour = tone == ChatConversation::BarTone::Failure ? theme::messageRed : theme::messageGreen;
    showMessageBar(this, text, options);
}

} // namespace hl
