#include "features/collab/views/note_chat_panel.h"

#include "base/async/spawn.h"
#include "base/state/provider_container.h"
#include "features/ai/views/chat_icon.h"
#include "features/ai/views/chat_input_widget.h"
#include "features/ai/views/model_dropdown.h"
#include "features/collab/views/chat_room_list_dialog.h"
#include "features/collab/views/note_chat_message_view.h"
#include "features/collab/views/note_references_dialog.h"
#include "features/collab/views/pdf_chunks_dialog.h"
#include "features/collab/views/url_sources_dialog.h"
#include "features/spaces/views/space_screen_dialog.h"
#include "ui/await_dialog.h"
#include "ui/message_bar.h"
#include "ui/theme_style.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace hl {

namespace {

constexpr QColor panelBackground{0xF5, 0xF5, 0xF5};
constexpr QColor border{0xE0, 0xE0, 0xE0};
constexpr int inputMargin = 8;
constexpr int listBottomSpace = 130;

QToolButton *headerButton(ChatIcon icon, const QColor &colour, const QString &tip, QWidget *parent)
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

QColor toneColour(NoteChatViewModel::BarTone tone)
{
    switch (tone) {
    case NoteChatViewModel::BarTone::Success:
        return theme::messageGreen;
    case NoteChatViewModel::BarTone::Failure:
        return theme::messageRed;
    case NoteChatViewModel::BarTone::Plain:
        break;
    }
    return theme::messageDark;
}

} // namespace

NoteChatPanel::NoteChatPanel(ProviderContainer &providers, std::optional<QString> noteId,
                             std::optional<QString> pdfId, QWidget *parent)
    : QWidget(parent)
    , m_providers(providers)
    , m_viewModel(std::make_shared<NoteChatViewModel>(providers, std::move(noteId), std::move(pdfId)))
    , m_body(new QWidget(this))
    , m_placeholder(new QWidget(m_body))
    , m_scroll(new QScrollArea(m_body))
    , m_list(new QWidget(m_scroll))
    , m_listLayout(new QVBoxLayout(m_list))
    , m_input(nullptr)
{
    setObjectName(QStringLiteral("noteChatPanel"));
    setFixedWidth(panelWidth);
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
    m_list->setObjectName(QStringLiteral("messageList"));
    m_list->setStyleSheet(QStringLiteral("#messageList { background: transparent; }"));
    m_listLayout->setContentsMargins(16, 16, 16, 0);
    m_listLayout->setSpacing(10);
    m_listLayout->addStretch(1);
    m_listLayout->addSpacing(listBottomSpace);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_list);

    const std::shared_ptr<NoteChatViewModel> viewModel = m_viewModel;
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
        [this, viewModel] {
            const QPointer<NoteChatPanel> self(this);
            spawn(viewModel->_toggleSpaceSearchMode([self] { return pickSpaces(self); }),
                  QStringLiteral("Error switching space search: "));
        },
        m_viewModel->_getContextDisplayName(), m_viewModel->_isPdfContext(), m_body);
    m_body->installEventFilter(this);
    m_input->installEventFilter(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 0, 0, 0); // the left border
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(m_body, 1);

    connect(m_viewModel.get(), &NoteChatViewModel::changed, this, &NoteChatPanel::render);
    connect(m_viewModel.get(), &NoteChatViewModel::messageBar, this, &NoteChatPanel::showBar);
    render();
}

void NoteChatPanel::setIds(std::optional<QString> noteId, std::optional<QString> pdfId)
{
    m_viewModel->setIds(std::move(noteId), std::move(pdfId));
    render();
}

QWidget *NoteChatPanel::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(4);

    auto *box = new QWidget(header);
    box->setObjectName(QStringLiteral("modelBox"));
    box->setStyleSheet(theme::styleSheet(QStringLiteral("#modelBox { background: %1; border-radius: 10px; }"),
                                         {theme::quietFill}));
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(10, 2, 10, 2);
    const std::shared_ptr<NoteChatViewModel> viewModel = m_viewModel;
    m_dropdown = createModelDropdown(
        [viewModel](const QString &name) {
            spawn(viewModel->changeModel(name), QStringLiteral("Error changing the model: "));
        },
        m_viewModel->selectedModel(), false, false, box);
    boxRow->addWidget(m_dropdown);

    QToolButton *newChat = headerButton(ChatIcon::Plus, theme::blue, QStringLiteral("New Chat"), header);
    connect(newChat, &QToolButton::clicked, this, [this] { m_viewModel->_startNewChat(); });
    QToolButton *history =
        headerButton(ChatIcon::History, theme::grey, QStringLiteral("Chat History"), header);
    connect(history, &QToolButton::clicked, this, &NoteChatPanel::_showChatRoomListDialog);

    row->addWidget(box);
    row->addStretch(1);
    row->addWidget(newChat);
    row->addWidget(history);
    return header;
}

void NoteChatPanel::render()
{
    const NoteChatViewModel &model = *m_viewModel;
    const QList<NoteChatEntry> &messages = model.messages();
    m_placeholder->setVisible(!model.currentChatRoomId() && messages.isEmpty());
    m_scroll->setVisible(!messages.isEmpty());
    m_input->setModes(model.isWebSearchMode(), model.isNoteSearchMode(), model.isSpaceSearchMode(),
                      model._getContextDisplayName(), model._isPdfContext());
    if (m_dropdown && m_dropdown->currentModel() != model.selectedModel())
        m_dropdown->setCurrentModel(model.selectedModel());

    // Views follow the entries by id: kept while their entry is shown, dropped with it.
    QHash<quint64, NoteChatMessageView *> kept;
    for (const NoteChatEntry &entry : messages)
        if (NoteChatMessageView *view = m_views.take(entry.id))
            kept.insert(entry.id, view);
    for (NoteChatMessageView *gone : std::as_const(m_views))
        gone->deleteLater();
    m_views = kept;

    const int windowWidth = window() ? window()->width() : panelWidth;
    NoteChatMessageView::PanelState state{
        .isAnswerComplete = model.isAnswerComplete(),
        .isWebSearchMode = model.isWebSearchMode(),
        .progress = model.isWebSearchLoading() ? model.currentProgress() : std::nullopt,
        .isGeneratingMindMap = model.isGeneratingMindMap(),
        .maxBubbleWidth = std::min(int(windowWidth * 0.7), panelWidth - 60),
    };
    const QPointer<NoteChatPanel> self(this);
    NoteChatMessageView::Actions actions{
        .showNotes =
            [self](const ChatResponseWithNotes &notes) {
                if (self)
                    self->_showNoteReferencesDialog(notes);
            },
        .showUrls =
            [self](const ChatResponse &urls) {
                if (self)
                    self->_showUrlSourcesDialog(urls);
            },
        .showChunks =
            [self](const QList<QJsonObject> &chunks) {
                if (self)
                    self->_showPdfChunksDialog(chunks);
            },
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
        const NoteChatEntry &entry = messages.at(i);
        NoteChatMessageView *view = m_views.value(entry.id);
        if (!view) {
            view = new NoteChatMessageView(actions, m_list);
            m_views.insert(entry.id, view);
        }
        // Index 0 is the top stretch; the views follow in the entries' order.
        if (m_listLayout->indexOf(view) != i + 1) {
            m_listLayout->removeWidget(view);
            m_listLayout->insertWidget(int(i + 1), view);
        }
        view->render(entry, state);
    }
    QTimer::singleShot(0, m_scroll, [scroll = QPointer<QScrollArea>(m_scroll)] {
        if (scroll)
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    });
}

void NoteChatPanel::_showChatRoomListDialog()
{
    const std::shared_ptr<NoteChatViewModel> viewModel = m_viewModel;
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

void NoteChatPanel::_showPdfChunksDialog(const QList<QJsonObject> &chunks)
{
    const std::optional<QJsonObject> pdf = m_viewModel->currentPdf();
    auto *dialog = new PdfChunksDialog(chunks, pdf ? pdf->value(u"file_name").toString() : QString(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void NoteChatPanel::_showUrlSourcesDialog(const ChatResponse &urlData)
{
    auto *dialog = new UrlSourcesDialog(urlData, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void NoteChatPanel::_showNoteReferencesDialog(const ChatResponseWithNotes &noteData)
{
    auto *dialog = new NoteReferencesDialog(noteData, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

QCoro::Task<std::optional<QStringList>> NoteChatPanel::pickSpaces(QPointer<NoteChatPanel> panel)
{
    if (!panel)
        co_return std::nullopt;
    auto *picker = new SpaceScreenDialog(panel->m_providers, panel);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<SpaceScreenDialog> guard(picker);
    // Named: g++ 12 loses the result of a co_await inside a || chain.
    const int result = co_await awaitDialog(picker);
    if (result != QDialog::Accepted || !guard)
        co_return std::nullopt;
    co_return QStringList(*guard->selectedSpaceIds());
}

void NoteChatPanel::copyAnswer(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    showMessageBar(this, QStringLiteral("✅ 답변이 클립보드에 복사되었습니다."),
                   {.duration = std::chrono::seconds(4)});
}

void NoteChatPanel::showBar(const QString &text, int milliseconds, NoteChatViewModel::BarTone tone)
{
    showMessageBar(this, text,
                   {.duration = std::chrono::milliseconds(milliseconds), .colour = toneColour(tone)});
}

bool NoteChatPanel::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_body && event->type() == QEvent::Resize) ||
        (watched == m_input && event->type() == QEvent::LayoutRequest))
        placeInput();
    return QWidget::eventFilter(watched, event);
}

void NoteChatPanel::placeInput()
{
    const QRect area = m_body->rect();
    m_placeholder->setGeometry(area);
    m_scroll->setGeometry(area);
    const int height = m_input->sizeHint().height();
    m_input->setGeometry(inputMargin, area.height() - height - inputMargin, area.width() - 2 * inputMargin,
                         height);
    m_input->raise();
}

void NoteChatPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // Once the panel has been drawn: the context first, then the model and memory.
    QTimer::singleShot(0, this, [viewModel = m_viewModel] {
        spawn(viewModel->start(), QStringLiteral("Error starting the note chat: "));
    });
}

void NoteChatPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), panelBackground);
    // A soft shadow falling left of the thin border.
    for (int i = 0; i < 3; ++i)
        painter.fillRect(QRect(i, 0, 1, height()), QColor(0, 0, 0, 12 - 4 * i));
    painter.fillRect(QRect(0, 0, 1, height()), border);
}

} // namespace hl
