/*
 * Builds a frameless dialog whose title row and divider are made once, while the body below them
 * is emptied and refilled on each redraw. The constructor prepares the empty body, subscribes to
 * llmChatRoomProvider and draws once; after that each notification from the provider runs render()
 * again. render() reads the provider afresh and shows one of four bodies: a spinner, an error, an
 * empty notice or a scrolling list of rooms. The callbacks given to the entries lead a click back
 * through the dialog to the host.
 */
#include "features/ai/views/chat_room_list_dialog.h"

#include "base/state/provider_container.h"
#include "features/ai/models/llm_chat_model.h"
#include "features/ai/view_models/llm_chat_room_view_model.h"
#include "features/ai/views/chat_icon.h"
#include "ui/activity_spinner.h"
#include "ui/rounded_panel.h"
#include "ui/theme_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int radius = 16;

QLabel *iconLabel(ChatIcon icon, const QColor &colour, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(chatIcon(icon, colour).pixmap(size, size));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(theme::styleSheet(QStringLiteral("background: %1;"), {theme::dividerOnDark}));
    return line;
}

// Keeps the alpha, which a plain name() would drop: white at half opacity becomes #80ffffff.
QString colourCss(const QColor &colour)
{
    return colour.name(QColor::HexArgb);
}

// One room: clicking anywhere on it picks it.
class RoomEntry : public QWidget
{
public:
    RoomEntry(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("chatRoomEntry"));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the widget that was pressed even when the pointer has left it,
        // so the rect test lets a user drag off the entry to cancel.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

// m_bodyLayout is built on m_body, so the header must go on declaring m_body first: members are
// initialised in declaration order, not in the order listed here.
ChatRoomListDialog::ChatRoomListDialog(ProviderContainer &providers,
                                       std::function<void(const QString &)> onChatRoomSelected,
                                       QWidget *parent)
    : QDialog(parent)
    , m_providers(providers)
    , m_onChatRoomSelected(std::move(onChatRoomSelected))
    , m_body(new QWidget(this))
    , m_bodyLayout(new QVBoxLayout(m_body))
{
    setWindowTitle(QStringLiteral("Chat History"));
    // Without the system frame there is no title bar, hence the close button below. The
    // translucent background leaves the corners outside the panel drawn by paintEvent()
    // see-through.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(400, 500);

    auto *title = new QLabel(QStringLiteral("Chat History"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::textOnDark}));
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoRaise(true);
    close->setIcon(chatIcon(ChatIcon::Close, theme::textOnDark));
    close->setIconSize(QSize(20, 20));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(iconLabel(ChatIcon::History, theme::textOnDark, 22, this));
    header->addWidget(title, 1);
    header->addWidget(close);

    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    column->addLayout(header);
    column->addSpacing(8);
    column->addWidget(divider(this));
    column->addSpacing(8);
    column->addWidget(m_body, 1);

    // Comes after the body is set up, because render() fills m_bodyLayout. The subscription is
    // kept in a member so that it lasts as long as the dialog.
    m_rooms = m_providers.watch(llmChatRoomProvider, [this] { render(); });
    render();
}

void ChatRoomListDialog::paintEvent(QPaintEvent *)
{
    paintRoundedPanel(*this, theme::darkSurface, radius);
}

void ChatRoomListDialog::render()
{
    // takeAt() hands over the item but not its widget, so both are disposed of here; spacers have
    // no widget. Only widgets and spacers may sit directly in this layout: the widgets of a nested
    // layout would be left behind. deleteLater() lets a widget finish an event it is still
    // handling.
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const AsyncValue<QList<LlmChatModel>> state = m_providers.read(llmChatRoomProvider);
    // Loading is tested before the error, so a state reporting both shows the spinner.
    if (state.isLoading()) {
        auto *spinner = new ActivitySpinner(m_body);
        spinner->setObjectName(QStringLiteral("roomsLoading"));
        spinner->setColour(theme::textOnDark);
        // Equal stretches above and below centre the content vertically; the error and empty
        // bodies do the same.
        m_bodyLayout->addStretch(1);
        m_bodyLayout->addWidget(spinner, 0, Qt::AlignCenter);
        m_bodyLayout->addStretch(1);
        return;
    }
    if (state.hasError()) {
        auto *text = new QLabel(QStringLiteral("Error loading chat rooms:\n") + state.errorText(), m_body);
        text->setObjectName(QStringLiteral("roomsError"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: %1;").arg(theme::danger.name()));
        m_bodyLayout->addStretch(1);
        m_bodyLayout->addWidget(iconLabel(ChatIcon::Error, theme::danger, 48, m_body));
        m_bodyLayout->addSpacing(8);
        m_bodyLayout->addWidget(text);
        m_bodyLayout->addStretch(1);
        return;
    }
    // A state without a value counts as an empty list and ends in the notice below.
    const QList<LlmChatModel> rooms = state.valueOrNull().value_or(QList<LlmChatModel>());
    if (rooms.isEmpty()) {
        auto *text = new QLabel(QStringLiteral("No chat rooms found."), m_body);
        text->setObjectName(QStringLiteral("roomsEmpty"));
        QFont font = text->font();
        font.setPixelSize(16);
        text->setFont(font);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: %1;").arg(colourCss(theme::iconOnDark)));
        m_bodyLayout->addStretch(1);
        m_bodyLayout->addWidget(iconLabel(ChatIcon::ChatOff, theme::iconOnDark, 48, m_body));
        m_bodyLayout->addSpacing(8);
        m_bodyLayout->addWidget(text);
        m_bodyLayout->addStretch(1);
        return;
    }
    auto *scroll = new QScrollArea(m_body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    for (qsizetype i = 0; i < rooms.size(); ++i) {
        const LlmChatModel &room = rooms.at(i);
        // Dividers go between rooms only: three rooms get two.
        if (i > 0)
            listLayout->addWidget(divider(list));
        // The day shown is the user's own: a room created at 20:00 UTC on 1 March reads 2 March at
        // UTC+9. A room without an id hands on an empty string when picked.
        listLayout->addWidget(roomEntry(room.id.value_or(QString()), room.title,
                                        room.createdAt.toLocalTime().toString(u"yyyy-MM-dd")));
    }
    // Takes up the spare height, so a short list stays packed at the top.
    listLayout->addStretch(1);
    // Set once the layout is in place, as QScrollArea requires; the scroll area then owns the
    // list.
    scroll->setWidget(list);
    m_bodyLayout->addWidget(scroll);
}

// The entry starts under m_body and moves under the list when render() adds it to that layout. Its
// callback holds a copy of the id, since the rooms render() read are gone by the time of a click.
QWidget *ChatRoomListDialog::roomEntry(const QString &id, const QString &title, const QString &date)
{
    auto *entry = new RoomEntry(
        [this, id] {
            // Closed first: the panel's pick may redraw it or open another dialog.
            accept();
            m_onChatRoomSelected(id);
        },
        m_body);
    auto *titleLabel = new QLabel(entry);
    titleLabel->setObjectName(QStringLiteral("roomTitle"));
    QFont titleFont = titleLabel->font();
    titleFont.setPixelSize(14);
    titleLabel->setFont(titleFont);
    titleLabel->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::textOnDark}));
    // Measured after setFont(), so the cut fits the 14 pixel font. Of the dialog's 400 pixels, 32
    // go to its margins, 16 to the row's, 20 to the icon and 12 to the spacing; 300 of the
    // remaining 320 leaves room for a scroll bar. The tool tip keeps the full title.
    titleLabel->setText(titleLabel->fontMetrics().elidedText(title, Qt::ElideRight, 300));
    titleLabel->setToolTip(title);
    auto *dateLabel = new QLabel(date, entry);
    dateLabel->setObjectName(QStringLiteral("roomDate"));
    QFont dateFont = dateLabel->font();
    dateFont.setPixelSize(12);
    dateLabel->setFont(dateFont);
    dateLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colourCss(theme::iconOnDark)));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(titleLabel);
    texts->addWidget(dateLabel);
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(8, 10, 8, 10);
    row->setSpacing(12);
    row->addWidget(iconLabel(ChatIcon::Chat, theme::textOnDark, 20, entry));
    row->addLayout(texts, 1);
    return entry;
}

} // namespace hl

#include "moc_chat_room_list_dialog.cpp"
