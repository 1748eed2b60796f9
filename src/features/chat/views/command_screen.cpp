/*
 * Puts the chat page together: a stack of a loading, a failed and a ready page, the last with
 * sidebar, message list, side panels and input box. Constructor handlers that start work hold the
 * view model by shared pointer and the screen by QPointer, since that work can outlast the screen.
 * The view model answers through its changed signal, and render() then pushes its whole state into
 * the widgets. The input box and message bars lie outside the layouts: inputBoxTarget() computes
 * the box's place, placeInputBox() moves it there and placeMessageBars() follows.
 */
#include "features/chat/views/command_screen.h"

#include "base/state/provider_container.h"
#include "features/ai/view_models/llm_chat_room_view_model.h"
#include "features/ai/views/conversation/chat_message_list.h"
#include "features/ai/views/conversation_controls.h"
#include "features/chat/models/source_text.h"
#include "features/chat/view_models/command_rows_model.h"
#include "features/chat/view_models/command_view_model.h"
#include "features/chat/views/chat_header.h"
#include "features/chat/views/chat_input_box.h"
#include "features/chat/views/chat_sidebar.h"
#include "features/chat/views/chat_text_field.h"
#include "features/chat/views/right_panel_host.h"
#include "ui/custom_loading_indicator.h"
#include "ui/drag_handle.h"
#include "ui/load_failed_view.h"
#include "ui/message_bar.h"
#include "ui/message_bar_slot.h"
#include "ui/spawn_shown.h"
#include "ui/theme_colors.h"
#include "ui/theme_style.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace hl {

namespace {

// As wide as a floating message bar grows, and the room between a bar and the input box below it.
constexpr int widestMessageBar = 672;
constexpr int messageBarGap = 8;

} // namespace

// The view model is created first, because the sidebar, the rows model and the panels share it.
// The header starts as null and is made in the body, where its callback can take a copy of that
// shared pointer.
CommandScreen::CommandScreen(ProviderContainer &providers, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_page(CommandViewModel::create(providers))
    , m_stack(new QStackedWidget(this))
    , m_loading(new QWidget(m_stack))
    , m_failed(new LoadFailedView(m_stack))
    , m_layoutPage(new QWidget(m_stack))
    , m_sidebar(new ChatSidebar(providers, m_page, m_layoutPage))
    , m_handle(new DragHandle(DragHandle::Column::Left, m_layoutPage))
    , m_main(new QWidget(m_layoutPage))
    , m_header(nullptr)
    , m_messages(new ChatMessageList(
          new CommandRowsModel(m_page, this),
          [this](int row, ChatRowDrawing::Part part) { actOn(row, part); },
          // The room below the last message is where the input box floats.
          QMargins(14, 20, 14, 120), theme::pageBackground, m_main))
    , m_panels(new RightPanelHost(m_providers, m_page, m_main))
    , m_input(new ChatInputBox(m_main))
    , m_bars(new MessageBarSlot(m_main))
    , m_inputAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("CommandScreen"));
    m_messages->setObjectName(QStringLiteral("messageList"));
    m_messages->delegate()->setBlockTransform(&SourceText::_processSourceText);
    m_messages->showPictures();
    const std::shared_ptr<CommandViewModel> page = m_page;
    m_header = new ChatHeader(
        [page, shownIn = QPointer<QWidget>(this)](const QString &model) {
            spawn(shownIn, page->selectModel(model), QStringLiteral("Error changing model: "),
                  QStringLiteral("모델을 바꾸지 못했습니다. 잠시 후 다시 시도해 주세요."));
        },
        m_page->selectedModel(), m_main);

    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new CustomLoadingIndicator(m_loading), 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);
    m_failed->setText(CommandViewModel::startUnreadText);
    m_stack->addWidget(m_failed);
    m_stack->addWidget(m_layoutPage);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_messages, 1);
    auto *mainRow = new QHBoxLayout(m_main);
    mainRow->setContentsMargins(0, 0, 0, 0);
    mainRow->setSpacing(0);
    mainRow->addLayout(column, 1);
    mainRow->addWidget(m_panels);
    // The box floats over the main area, so it follows that area's size, not the page's.
    m_main->installEventFilter(this);
    m_main->setObjectName(QStringLiteral("chatMain"));
    m_main->setAttribute(Qt::WA_StyledBackground);
    m_main->setStyleSheet(
        theme::styleSheet(QStringLiteral("#chatMain { background: %1; }"), {theme::pageBackground}));

    auto *columns = new QHBoxLayout(m_layoutPage);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(m_sidebar);
    columns->addWidget(m_handle);
    // Only the main area stretches, so the sidebar keeps its fixed width and the main area takes
    // up each change of the window or the handle.
    columns->addWidget(m_main, 1);
    m_handle->setLine(2, 2, theme::divider);
    m_handle->setRange(minSidebarWidth, maxSidebarWidth);
    setSidebarWidth(m_sidebarWidth);
    // The box overlaps its siblings in m_main, and the header, made after it, would otherwise lie
    // above it.
    m_input->raise();
    m_bars->installEventFilter(this);

    m_inputAnimation->setDuration(400);
    m_inputAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    // The bars are placed again at each step, so they travel with the box and not only to its
    // final place.
    connect(m_inputAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_input->setGeometry(value.toRect());
        placeMessageBars();
    });

    connect(m_handle, &DragHandle::resized, this, &CommandScreen::setSidebarWidth);
    connect(m_input, &ChatInputBox::submitted, this,
            [page, shownIn = QPointer<QWidget>(this)](const QString &text) {
                spawn(shownIn, page->_onSubmitted(text), QStringLiteral("Error answering: "),
                      QStringLiteral("답변을 받지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
            });
    connect(m_input, &ChatInputBox::webToggled, this, [page, shownIn = QPointer<QWidget>(this)] {
        spawn(shownIn, page->toggleWebSearch(), QStringLiteral("Error switching search mode: "),
              QStringLiteral("검색 모드를 바꾸지 못했습니다. 잠시 후 다시 시도해 주세요."));
    });
    connect(m_input, &ChatInputBox::noteToggled, this, [page, shownIn = QPointer<QWidget>(this)] {
        spawn(shownIn, page->toggleNoteSearch(), QStringLiteral("Error switching search mode: "),
              QStringLiteral("검색 모드를 바꾸지 못했습니다. 잠시 후 다시 시도해 주세요."));
    });
    connect(m_input, &ChatInputBox::spaceToggled, this, [page, shownIn = QPointer<QWidget>(this)] {
        spawn(shownIn, page->toggleSpaceSearch(), QStringLiteral("Error switching search mode: "),
              QStringLiteral("검색 모드를 바꾸지 못했습니다. 잠시 후 다시 시도해 주세요."));
    });
    // A taller or shorter text field moves the box's top, not its bottom.
    connect(m_input->field(), &QPlainTextEdit::textChanged, this, [this] { placeInputBox(false); });
    connect(m_header, &ChatHeader::starPressed, this, [page, shownIn = QPointer<QWidget>(this)] {
        spawn(shownIn, page->toggleCurrentChatSaved(), QStringLiteral("Error saving chat room: "),
              QStringLiteral("대화를 저장하지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
    });

    const CommandViewModel *model = m_page.get();
    // A single slot serves all changes of state; the connections after it carry one-time events,
    // which a later render() could not repeat from the state.
    connect(model, &CommandViewModel::changed, this, &CommandScreen::render);
    connect(model, &CommandViewModel::inputCleared, m_input, &ChatInputBox::clearText);
    connect(model, &CommandViewModel::focusRequested, m_input, &ChatInputBox::focusInput);
    connect(model, &CommandViewModel::inputRestored, m_input, &ChatInputBox::restoreText);
    connect(model, &CommandViewModel::messageBar, this,
            [this](const Notice &notice) { showNotice(this, notice); });
    // The picker captures the container by reference and not through the screen, so the container
    // has to outlive each use of it. The screen is only a guarded parent for the dialog.
    m_page->setSpacePicker([&providers = m_providers, self = QPointer<QWidget>(this)] {
        return conversation_controls::pickSpaces(providers, self);
    });
    // A change in the rooms affects only the title here; the sidebar watches the same provider for
    // its lists.
    m_rooms = m_providers.watch(llmChatRoomProvider, [this] { renderTitle(); });
    connect(m_failed, &LoadFailedView::retryRequested, this, [page, shownIn = QPointer<QWidget>(this)] {
        spawn(shownIn, page->_asyncInit(), QStringLiteral("Initialization error: "),
              QStringLiteral("채팅 화면을 불러오지 못했습니다. 잠시 후 다시 시도해 주세요."));
    });

    // Draws the starting state directly, without waiting for the first changed signal.
    render();
    // Start-up waits for the first frame, so the page shows before the network is asked.
    QTimer::singleShot(0, this, [page, shownIn = QPointer<QWidget>(this)] {
        spawn(shownIn, page->_asyncInit(), QStringLiteral("Initialization error: "),
              QStringLiteral("채팅 화면을 불러오지 못했습니다. 잠시 후 다시 시도해 주세요."));
    });
}

CommandScreen::~CommandScreen() = default;

bool CommandScreen::showsLayout() const
{
    return m_stack->currentWidget() == m_layoutPage;
}

// Gives the failure view only while it is the page in front, and null otherwise, although the
// widget itself exists all the time.
LoadFailedView *CommandScreen::shownFailure() const
{
    return m_stack->currentWidget() == m_failed ? m_failed : nullptr;
}

void CommandScreen::setSidebarWidth(double width)
{
    // The width is read back from the handle, so m_sidebarWidth holds what the handle accepted and
    // not what was asked for. The same method serves the starting width and each drag.
    m_handle->setSize(width);
    m_sidebarWidth = m_handle->size();
    m_sidebar->setFixedWidth(int(std::lround(m_sidebarWidth)));
}

int CommandScreen::windowWidth() const
{
    return window()->width();
}

// The widgets are updated in every start state, also behind the loading or failed page, so the
// ready page is already current when it comes to the front.
void CommandScreen::render()
{
    const CommandViewModel &page = *m_page;
    switch (page.start()) {
    case CommandViewModel::Start::Loading:
        m_stack->setCurrentWidget(m_loading);
        break;
    case CommandViewModel::Start::Failed:
        m_stack->setCurrentWidget(m_failed);
        break;
    case CommandViewModel::Start::Ready:
        m_stack->setCurrentWidget(m_layoutPage);
        break;
    }

    m_header->setModel(page.selectedModel());
    m_header->setSaved(page.isCurrentChatSaved());
    m_input->setModes(page.isWebSearchMode(), page.isNoteSearchMode(), page.isSpaceSearchMode());
    m_input->setSendAllowed(!page.isBusy());
    // Has to run before placeInputBox below, because the box's width depends on how much room the
    // panels occupy.
    m_panels->refresh(windowWidth());
    m_messages->setState(listState());
    renderTitle();
    // Before the page is on screen the box jumps to its place; afterwards it slides there.
    placeInputBox(isVisible());
}

// Gathers what the message list needs besides its rows. It depends on the window's width as well
// as on the view model, so resizeEvent asks for it too: a window of 1005 pixels gives a widest
// card of 703, the fraction being cut.
ChatPanelState CommandScreen::listState() const
{
    const CommandViewModel &page = *m_page;
    ChatPanelState state;
    state.isAnswerComplete = page.isResponseComplete();
    state.isWebSearchMode = page.isWebSearchMode();
    // Progress is passed on only while a web search runs, so a step left from an earlier search is
    // not drawn.
    state.progress = page.isWebSearching() ? page.currentProgress() : std::nullopt;
    state.isGeneratingMindMap = page.isGeneratingMindMap();
    // A question's card takes at most 70 % of the window.
    state.maxBubbleWidth = int(0.7 * windowWidth());
    state.look = ChatListLook::Page;
    return state;
}

void CommandScreen::actOn(int row, ChatRowDrawing::Part part)
{
    // The row comes from the drawn list and is used directly as a position in the conversation, so
    // one that no longer exists is dropped.
    if (row < 0 || row >= m_page->messages().size())
        return;
    // A copy: the action may change the conversation and with it the entry.
    const ChatMessageEntry entry = m_page->messages().at(row);
    switch (part) {
    case ChatRowDrawing::Part::NotesPill:
        // An answer without stored sources passes an empty response, so the call needs no case of
        // its own; the link sources below do the same.
        m_page->showNoteSources(entry.noteData.value_or(ChatResponseWithNotes()));
        break;
    case ChatRowDrawing::Part::UrlsPill:
        m_page->showUrlSources(entry.urlData.value_or(ChatResponse()));
        break;
    case ChatRowDrawing::Part::CopyAnswer:
        QGuiApplication::clipboard()->setText(entry.ai);
        showMessageBar(this, QStringLiteral("답변이 클립보드에 복사되었습니다."));
        break;
    case ChatRowDrawing::Part::MindMap:
        spawn(this, m_page->openMindMap(entry.ai), QStringLiteral("Error opening mind map: "),
              QStringLiteral("마인드맵을 열지 못했습니다. 잠시 후 다시 시도해 주세요."));
        break;
    case ChatRowDrawing::Part::ChunksPill:
    case ChatRowDrawing::Part::None:
        break;
    }
}

// Loading is tested first, even if older rooms are still held, so the title changes to the loading
// text during a reload while the sidebar keeps its rows.
void CommandScreen::renderTitle()
{
    const AsyncValue<QList<LlmChatModel>> rooms = m_providers.read(llmChatRoomProvider);
    if (rooms.isLoading()) {
        m_header->setTitle(QStringLiteral("Loading..."));
        return;
    }
    if (rooms.hasError()) {
        m_header->setTitle(QStringLiteral("Error loading chat room"));
        return;
    }
    QString title = QStringLiteral("New Chat");
    // Both ids are optional, and two empty optionals compare equal. Without the first test, a room
    // lacking an id would lend its title to a chat not yet opened. With no match the title stays
    // "New Chat".
    for (const LlmChatModel &room : rooms.valueOrNull().value_or(QList<LlmChatModel>()))
        if (m_page->currentChatId() && room.id == m_page->currentChatId())
            title = room.title;
    m_header->setTitle(title);
}

// The side margins are a tenth of the window, not of the main area. With a window of 1200, a main
// area of 940 by 800, a panel of 300 and a box height of 100, left is 120, right 420, the width
// 400 and the top 680. The width never falls below 100.
QRect CommandScreen::inputBoxTarget() const
{
    const int width = window()->width();
    const int left = int(0.1 * width);
    // An open panel narrows the messages' column; the box stays within it, never under the panel.
    const int right = int(0.1 * width) + m_panels->occupiedWidth();
    const int height = m_input->sizeHint().height();
    return {left, m_main->height() - 20 - height, std::max(100, m_main->width() - left - right), height};
}

void CommandScreen::placeInputBox(bool animate)
{
    const QRect target = inputBoxTarget();
    // Both tests are needed: a box passing over the target during a slide to another place would
    // match by geometry alone, and the slide would then carry it on.
    if (m_inputAnimation->endValue().toRect() == target && m_input->geometry() == target)
        return;
    m_inputAnimation->stop();
    if (!animate) {
        m_input->setGeometry(target);
        // Remembers the direct move as the end value, so the test above recognises the same target
        // next time.
        m_inputAnimation->setEndValue(target);
        placeMessageBars();
        return;
    }
    // Starts from where the box is now, so a slide interrupted halfway turns to the new target
    // without a jump.
    m_inputAnimation->setStartValue(m_input->geometry());
    m_inputAnimation->setEndValue(target);
    m_inputAnimation->start();
}

// The page's message bars stand right above the input box, as wide as it is up to a bar's widest: at
// the window's bottom they would cover the box's lower row, with its mode buttons.
void CommandScreen::placeMessageBars()
{
    const QRect input = m_input->geometry();
    const int width = std::min(input.width(), widestMessageBar);
    // Text that wraps needs its height worked out for the chosen width; the plain size hint serves
    // when height does not depend on width.
    const int height =
        m_bars->hasHeightForWidth() ? m_bars->heightForWidth(width) : m_bars->sizeHint().height();
    // Centres the bars over the box. For a box at left 100, top 600 and width 900, bars 40 high
    // are 672 wide and stand at (214, 552).
    m_bars->setGeometry(input.left() + (input.width() - width) / 2, input.top() - messageBarGap - height,
                        width, height);
    m_bars->raise();
}

// Follows two widgets: the main area when it is resized, also by the sidebar's handle, and the
// bars when they appear or their layout changes. The event is passed on, so the widgets still
// handle it themselves.
bool CommandScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_main && event->type() == QEvent::Resize)
        placeInputBox(false);
    else if (watched == m_bars && (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest))
        placeMessageBars();
    return QWidget::eventFilter(watched, event);
}

void CommandScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The list's widest card, the panels and the box all depend on the window's width. The panels
    // come before the box for the same reason as in render(), and the box moves without a slide so
    // that it keeps up with the window's edge.
    m_messages->setState(listState());
    m_panels->refresh(windowWidth());
    placeInputBox(false);
}

} // namespace hl

#include "moc_command_screen.cpp"
