#include "features/automation/views/assistant_drawer.h"

#include "base/async/spawn.h"
#include "base/state/provider_container.h"
#include "features/ai/views/chat_icon.h"
#include "features/ai/views/chat_input_widget.h"
#include "features/ai/views/model_dropdown.h"
#include "features/automation/views/assistant_confirm_dialog.h"
#include "features/automation/views/assistant_welcome_view.h"
#include "features/collab/views/chat_room_list_dialog.h"
#include "features/collab/views/note_chat_message_view.h"
#include "features/collab/views/note_references_dialog.h"
#include "features/collab/views/url_sources_dialog.h"
#include "features/spaces/views/space_screen_dialog.h"
#include "ui/activity_spinner.h"
#include "ui/await_dialog.h"
#include "ui/message_bar.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace hl {

namespace {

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

// A notice of the drawer: plain italic text in a tinted box, never Markdown.
QLabel *noticeView(QWidget *parent)
{
    auto *notice = new QLabel(parent);
    notice->setObjectName(QStringLiteral("assistantNotice"));
    notice->setWordWrap(true);
    notice->setTextFormat(Qt::PlainText);
    notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notice->setStyleSheet(theme::styleSheet(
        QStringLiteral(
            "#assistantNotice { background: %1; border: 1px solid %2; border-radius: 8px; color: %3;"
            " font-style: italic; font-size: 12px; padding: 8px; }"),
        {theme::rowChosenOnDark, theme::blue, theme::textOnDark}));
    return notice;
}

NoteChatEntry chatEntryOf(const AssistantEntry &entry)
{
    return NoteChatEntry{.id = entry.id,
                         .isUser = entry.role == AssistantEntry::Role::Human,
                         .text = entry.text,
                         .urlData = entry.urlData,
                         .noteData = entry.noteData};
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
    , m_scroll(new QScrollArea(m_body))
    , m_list(new QWidget(m_scroll))
    , m_listLayout(new QVBoxLayout(m_list))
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
    m_list->setObjectName(QStringLiteral("assistantMessages"));
    m_list->setStyleSheet(QStringLiteral("#assistantMessages { background: transparent; }"));
    m_listLayout->setContentsMargins(12, 12, 12, 12);
    m_listLayout->setSpacing(10);
    m_listLayout->addStretch(1);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_list);
    m_body->addWidget(loading);
    m_body->addWidget(m_welcome);
    m_body->addWidget(m_scroll);

    const std::shared_ptr<AssistantDrawerViewModel> viewModel = m_viewModel;
    const QPointer<EnhancedChatDrawer> self(this);
    m_input = new ChatInputWidget(
        [viewModel](const QString &message) {
            spawn(viewModel->_onSubmitted(message), QStringLiteral("Error sending message: "));
        },
        false, false, false,
        [viewModel] {
            spawn(viewModel->_toggleWebSearchMode(), QStringLiteral("Error switching web search: "));
        },
        [viewModel] {
            spawn(viewModel->_toggleNoteSearchMode(), QStringLiteral("Error switching note search: "));
        },
        [viewModel, self] {
            spawn(viewModel->_toggleSpaceSearchMode([self] { return pickSpaces(self); }),
                  QStringLiteral("Error switching space search: "));
        },
        QStringLiteral("Python Code Assistant"), false, this);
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
    const QList<AssistantEntry> &messages = model.messages();
    if (!model.isInitialized())
        m_body->setCurrentIndex(0);
    else if (!model.isChatRoomCreated() && messages.isEmpty())
        m_body->setCurrentWidget(m_welcome);
    else
        m_body->setCurrentWidget(m_scroll);
    m_actionSpinner->setVisible(model.isProcessingActions());
    m_input->setModes(model.isWebSearchMode(), model.isNoteSearchMode(), model.isSpaceSearchMode(),
                      QStringLiteral("Python Code Assistant"), false);
    m_input->field()->setPlaceholderText(model.placeholderText());
    m_input->setEnabled(model.isInitialized() && !model.isProcessingActions());
    if (m_dropdown && m_dropdown->currentModel() != model.selectedModel())
        m_dropdown->setCurrentModel(model.selectedModel());

    // Views follow the entries by id: kept while their entry is shown, dropped with it.
    QHash<quint64, QWidget *> kept;
    for (const AssistantEntry &entry : messages)
        if (QWidget *view = m_views.take(entry.id))
            kept.insert(entry.id, view);
    for (QWidget *gone : std::as_const(m_views))
        gone->deleteLater();
    m_views = kept;

    NoteChatMessageView::PanelState state{
        .isAnswerComplete = model.isAnswerComplete(),
        .isWebSearchMode = model.isWebSearchMode(),
        .progress = model.isWebSearchLoading() ? model.currentProgress() : std::nullopt,
        .isGeneratingMindMap = model.isGeneratingMindMap(),
        .maxBubbleWidth = std::max(width() - 80, 200),
    };
    const QPointer<EnhancedChatDrawer> self(this);
    NoteChatMessageView::Actions actions{
        .showNotes =
            [self](const ChatResponseWithNotes &notes) {
                if (self) {
                    auto *dialog = new NoteReferencesDialog(notes, self);
                    dialog->setAttribute(Qt::WA_DeleteOnClose);
                    dialog->open();
                }
            },
        .showUrls =
            [self](const ChatResponse &urls) {
                if (self) {
                    auto *dialog = new UrlSourcesDialog(urls, self);
                    dialog->setAttribute(Qt::WA_DeleteOnClose);
                    dialog->open();
                }
            },
        .showChunks = {},
        .copyAnswer =
            [self](const QString &text) {
                if (self)
                    self->copyAnswer(text);
            },
        .openMindMap =
            [viewModel = m_viewModel](const QString &text) {
                spawn(viewModel->openMindMap(text), QStringLiteral("Error opening the mind map: "));
            },
    };
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const AssistantEntry &entry = messages.at(i);
        QWidget *view = m_views.value(entry.id);
        if (!view) {
            if (entry.role == AssistantEntry::Role::System)
                view = noticeView(m_list);
            else
                view = new NoteChatMessageView(actions, m_list);
            m_views.insert(entry.id, view);
        }
        // Index 0 is the top stretch; the views follow in the entries' order. Looking at the one slot
        // keeps a render of a long feed linear where searching the layout for each view would not.
        const QLayoutItem *slot = m_listLayout->itemAt(int(i + 1));
        if (!slot || slot->widget() != view) {
            m_listLayout->removeWidget(view);
            m_listLayout->insertWidget(int(i + 1), view);
        }
        if (auto *notice = qobject_cast<QLabel *>(view))
            notice->setText(entry.text);
        else if (auto *message = qobject_cast<NoteChatMessageView *>(view))
            message->render(chatEntryOf(entry), state);
    }
    QTimer::singleShot(0, m_scroll, [scroll = QPointer<QScrollArea>(m_scroll)] {
        if (scroll)
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    });
}

void EnhancedChatDrawer::_showChatRoomListDialog()
{
    const std::shared_ptr<AssistantDrawerViewModel> viewModel = m_viewModel;
    auto *dialog = new ChatRoomListDialog(
        m_providers,
        [viewModel](const QString &roomId) {
            spawn(viewModel->_selectExistingChatRoom(roomId),
                  QStringLiteral("Error opening the chat room: "));
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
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

QCoro::Task<std::optional<QStringList>> EnhancedChatDrawer::pickSpaces(QPointer<EnhancedChatDrawer> drawer)
{
    if (!drawer)
        co_return std::nullopt;
    auto *picker = new SpaceScreenDialog(drawer->m_providers, drawer);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<SpaceScreenDialog> guard(picker);
    // Named: g++ 12 loses the result of a co_await inside a || chain.
    const int result = co_await awaitDialog(picker);
    if (result != QDialog::Accepted || !guard)
        co_return std::nullopt;
    co_return QStringList(*guard->selectedSpaceIds());
}

void EnhancedChatDrawer::copyAnswer(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    showMessageBar(this, QStringLiteral("✅ 답변이 클립보드에 복사되었습니다."),
                   {.duration = std::chrono::seconds(4)});
}

void EnhancedChatDrawer::showBar(const QString &text, int milliseconds, bool failed)
{
    MessageBarOptions options;
    options.duration = std::chrono::milliseconds(milliseconds);
    options.colour = failed ? theme::messageRed : theme::messageGreen;
    showMessageBar(this, text, options);
}

} // namespace hl
