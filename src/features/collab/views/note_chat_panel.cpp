/*
 * Builds a fixed-width AI chat panel for a note or a PDF: a header above a body in which a
 * placeholder, the message list and the input box lie on top of each other. The view model holds
 * the conversation, and its signals lead to render() for the whole panel or to showBody() for the
 * choice between placeholder and list. The input box is in no layout; an event filter puts it back
 * at the bottom when the body or its own content changes size. Loading begins after the first
 * show, not in the constructor.
 */
#include "features/collab/views/note_chat_panel.h"

#include "base/state/provider_container.h"
#include "features/ai/view_models/answer_links.h"
#include "features/ai/view_models/chat_entries_model.h"
#include "features/ai/views/chat_icon.h"
#include "features/ai/views/chat_input_widget.h"
#include "features/ai/views/conversation/chat_message_list.h"
#include "features/ai/views/conversation_controls.h"
#include "features/ai/views/model_dropdown.h"
#include "features/collab/views/pdf_chunks_dialog.h"
#include "ui/message_bar.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace hl {

namespace {

// The space left around the input box at the sides and below.
constexpr int inputMargin = 8;
// Kept free below the last message and the placeholder, because the input box lies over both. With
// its margin of 8 below, a box up to 122 high fits into it.
constexpr int listBottomSpace = 130;

} // namespace

NoteChatPanel::NoteChatPanel(ProviderContainer &providers, std::optional<QString> noteId,
                             std::optional<QString> pdfId, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_viewModel(std::make_shared<NoteChatViewModel>(providers, std::move(noteId), std::move(pdfId)))
    , m_body(new QWidget(this))
    , m_placeholder(new QWidget(m_body))
    , m_list(nullptr)
    , m_input(nullptr)
{
    setObjectName(QStringLiteral("noteChatPanel"));
    setFixedWidth(panelWidth);
    // paintEvent() fills the background and draws the border itself.
    setAttribute(Qt::WA_StyledBackground, false);

    // The placeholder of a conversation not begun.
    auto *icon = new QLabel(m_placeholder);
    icon->setPixmap(chatIcon(ChatIcon::Chat, theme::grey).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    auto *text =
        new QLabel(QStringLiteral("Chat with AI about\nYour note\n\nThe AI assistant has access to the "
                                  "current note content and can help you analyze, discuss, or improve it."),
                   m_placeholder);
    text->setObjectName(QStringLiteral("placeholderText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(theme::hint.name()));
    auto *placeholderColumn = new QVBoxLayout(m_placeholder);
    placeholderColumn->setContentsMargins(40, 0, 40, listBottomSpace);
    placeholderColumn->addStretch(1);
    placeholderColumn->addWidget(icon);
    placeholderColumn->addSpacing(12);
    placeholderColumn->addWidget(text);
    placeholderColumn->addStretch(1);

    // The conversation, newest last and anchored at the bottom, clear of the input box.
    const std::shared_ptr<ChatConversation> &conversation = m_viewModel->conversation();
    // The callback is handed to other objects, so it holds a pointer that turns null with the
    // panel and not a bare `this`.
    const QPointer<NoteChatPanel> self(this);
    const auto showChunks = [self](const QList<QJsonObject> &chunks) {
        if (self)
            self->_showPdfChunksDialog(chunks);
    };
    m_list = new ChatMessageList(new ChatEntriesModel(conversation, this),
                                 conversation_controls::messageActions(conversation, this, showChunks),
                                 QMargins(16, 16, 16, listBottomSpace), theme::softBackground, m_body);
    m_list->delegate()->setBlockTransform(&AnswerLinks::_processSourceText);

    const std::shared_ptr<NoteChatViewModel> viewModel = m_viewModel;
    m_input = conversation_controls::input(
        providers, conversation,
        [viewModel, shownIn = QPointer<QWidget>(this)](const QString &message) {
            spawn(shownIn, viewModel->_onSubmitted(message), QStringLiteral("Error sending message: "),
                  QStringLiteral("메시지를 보내지 못했습니다. 연결을 확인하고 다시 시도해 주세요."));
        },
        m_viewModel->_getContextDisplayName(), m_viewModel->_isPdfContext(), this, m_body);
    // Installed once m_list and m_input both exist, because the filter leads to placeInput(),
    // which uses them without a null test.
    m_body->installEventFilter(this);
    m_input->installEventFilter(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 0, 0, 0); // the left border
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(m_body, 1);

    connect(m_viewModel.get(), &NoteChatViewModel::changed, this, &NoteChatPanel::render);
    connect(m_viewModel.get(), &NoteChatViewModel::messageBar, this, &NoteChatPanel::showBar);
    // A new or reloaded conversation can change whether there are any messages, and nothing else
    // in the panel needs redrawing for that.
    connect(conversation.get(), &ChatConversation::entryAppended, this, &NoteChatPanel::showBody);
    connect(conversation.get(), &ChatConversation::entriesReset, this, &NoteChatPanel::showBody);
    // Must come after buildHeader(), which sets m_dropdown, and after the list and the input box
    // are made.
    render();
}

// Points the same panel at another note or PDF. render() is called directly, so the input box gets
// the new context name whether or not the view model signals a change.
void NoteChatPanel::setIds(std::optional<QString> noteId, std::optional<QString> pdfId)
{
    m_viewModel->setIds(std::move(noteId), std::move(pdfId));
    render();
}

// Keeps the dropdown that comes with the header, so that render() can bring it in line when the
// view model's model changes by another way than the dropdown.
QWidget *NoteChatPanel::buildHeader()
{
    const std::shared_ptr<NoteChatViewModel> viewModel = m_viewModel;
    const conversation_controls::Header header = conversation_controls::header(
        {.boxColour = theme::quietFill,
         .boxRadius = 10,
         .rowMargins = QMargins(12, 10, 12, 10),
         .boxMargins = QMargins(10, 2, 10, 2),
         .spacing = 4,
         .historyColour = theme::grey,
         .darkDropdown = false},
        m_viewModel->selectedModel(),
        [viewModel, shownIn = QPointer<QWidget>(this)](const QString &name) {
            spawn(shownIn, viewModel->changeModel(name), QStringLiteral("Error changing the model: "),
                  QStringLiteral("모델을 바꾸지 못했습니다. 잠시 후 다시 시도해 주세요."));
        },
        [this] { m_viewModel->_startNewChat(); }, [this] { _showChatRoomListDialog(); }, this);
    m_dropdown = header.dropdown;
    return header.widget;
}

void NoteChatPanel::render()
{
    const NoteChatViewModel &model = *m_viewModel;
    showBody();
    m_input->setModes(model.isWebSearchMode(), model.isNoteSearchMode(), model.isSpaceSearchMode(),
                      model._getContextDisplayName(), model._isPdfContext());
    // The dropdown is touched only when it shows another model than the view model has.
    if (m_dropdown && m_dropdown->currentModel() != model.selectedModel())
        m_dropdown->setCurrentModel(model.selectedModel());
    // A question bubble may take 70 percent of the window, rounded down, but leaves at least 60 of
    // the panel free. A window 405 wide allows 283, unless panelWidth - 60 is less.
    const int windowWidth = window() ? window()->width() : panelWidth;
    m_list->setState(conversation_controls::panelState(*model.conversation(),
                                                       std::min(int(windowWidth * 0.7), panelWidth - 60)));
}

// There are three cases. With messages only the list shows; with neither messages nor a room only
// the placeholder shows; with a room whose messages are empty both are hidden, so an opened
// conversation does not look like one not begun.
void NoteChatPanel::showBody()
{
    const bool empty = m_viewModel->messages().isEmpty();
    m_placeholder->setVisible(!m_viewModel->currentChatRoomId() && empty);
    m_list->setVisible(!empty);
}

void NoteChatPanel::_showChatRoomListDialog()
{
    conversation_controls::showChatRoomList(m_providers, m_viewModel->conversation(), this);
}

void NoteChatPanel::_showPdfChunksDialog(const QList<QJsonObject> &chunks)
{
    const std::optional<QJsonObject> pdf = m_viewModel->currentPdf();
    // Without a current PDF, or without a file name in it, the dialog gets an empty name.
    auto *dialog = new PdfChunksDialog(chunks, pdf ? pdf->value(u"file_name").toString() : QString(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the dialog has to delete itself when it is closed.
    dialog->open();
}

void NoteChatPanel::_showUrlSourcesDialog(const ChatResponse &urlData)
{
    conversation_controls::showUrlSources(this, urlData);
}

void NoteChatPanel::_showNoteReferencesDialog(const ChatResponseWithNotes &noteData)
{
    conversation_controls::showNoteReferences(this, noteData);
}

void NoteChatPanel::showBar(const Notice &notice, int milliseconds)
{
    showNotice(this, notice, {.duration = std::chrono::milliseconds(milliseconds)});
}

bool NoteChatPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends LayoutRequest when a widget's content needs a new layout, for example when the
    // input box grows by a line. As no layout holds the box, its new height would go unnoticed
    // without this.
    if ((watched == m_body && event->type() == QEvent::Resize) ||
        (watched == m_input && event->type() == QEvent::LayoutRequest))
        placeInput();
    // The event is passed on, so the watched widgets still handle it themselves.
    return QWidget::eventFilter(watched, event);
}

void NoteChatPanel::placeInput()
{
    const QRect area = m_body->rect();
    m_placeholder->setGeometry(area);
    m_list->setGeometry(area);
    const int height = m_input->sizeHint().height();
    // In a body of 400 by 600, a box 90 high is placed at x 8 and y 502, and is 384 wide.
    m_input->setGeometry(inputMargin, area.height() - height - inputMargin, area.width() - 2 * inputMargin,
                         height);
    // The list fills the whole body, so the box has to be on top of it to be seen and clicked.
    m_input->raise();
}

void NoteChatPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show event comes each time the panel is shown again, but the chat is started once. The
    // flag is set before the timer is, so hiding and showing the panel quickly does not start it
    // twice.
    if (m_started)
        return;
    m_started = true;
    // Once the panel has been drawn: the context first, then the model and memory.
    QTimer::singleShot(0, this, [viewModel = m_viewModel, shownIn = QPointer<QWidget>(this)] {
        spawn(shownIn, viewModel->start(), QStringLiteral("Error starting the note chat: "),
              QStringLiteral("AI 채팅을 준비하지 못했습니다. 잠시 후 다시 시도해 주세요."));
    });
}

// Paints from back to front: the background, then shades of 12, 8 and 4 in columns 0, 1 and 2,
// then the border.
void NoteChatPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme::softBackground);
    // A soft shadow falling left of the thin border.
    for (int i = 0; i < 3; ++i)
        painter.fillRect(QRect(i, 0, 1, height()), theme::shadowShade(12 - 4 * i));
    // Column 0 is the one the layout's left margin of 1 keeps clear, so the header and body do not
    // cover this line.
    painter.fillRect(QRect(0, 0, 1, height()), theme::divider);
}

} // namespace hl

#include "moc_note_chat_panel.cpp"
