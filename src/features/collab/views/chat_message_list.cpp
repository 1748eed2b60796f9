#include "features/collab/views/chat_message_list.h"

#include "features/collab/view_models/chat_conversation.h"

#include <QPalette>
#include <QScrollBar>
#include <QVBoxLayout>

namespace hl {

ChatMessageList::ChatMessageList(std::shared_ptr<const ChatConversation> conversation,
                                 NoteChatMessageView::Actions actions, const QMargins &margins,
                                 const QColor &background, QWidget *parent)
    : QScrollArea(parent)
    , m_conversation(std::move(conversation))
    , m_actions(std::move(actions))
    , m_content(new QWidget(this))
    , m_layout(new QVBoxLayout(m_content))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = m_content->palette();
    palette.setColor(QPalette::Window, background);
    viewport()->setPalette(palette);
    m_content->setObjectName(QStringLiteral("chatMessages"));
    m_content->setPalette(palette);
    m_content->setAutoFillBackground(true);
    m_layout->setContentsMargins(margins);
    m_layout->setSpacing(10);
    // Keeps a short conversation at the bottom.
    m_layout->addStretch(1);
    setWidget(m_content);

    QScrollBar *bar = verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { m_fromBottom = bar->maximum() - value; });
    connect(bar, &QScrollBar::rangeChanged, this,
            [this, bar](int, int maximum) { bar->setValue(maximum - m_fromBottom); });
    const ChatConversation *model = m_conversation.get();
    connect(model, &ChatConversation::entriesReset, this, &ChatMessageList::reset);
    connect(model, &ChatConversation::entryAppended, this, &ChatMessageList::append);
    connect(model, &ChatConversation::entryChanged, this, &ChatMessageList::update);
    reset();
}

void ChatMessageList::setState(const NoteChatMessageView::PanelState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    for (NoteChatMessageView *item : std::as_const(m_items))
        item->setState(state);
}

void ChatMessageList::reset()
{
    for (NoteChatMessageView *item : std::as_const(m_items)) {
        item->hide();
        item->deleteLater();
    }
    m_items.clear();
    m_fromBottom = 0;
    for (int row = 0; row < m_conversation->messages().size(); ++row)
        append(row);
}

void ChatMessageList::append(int row)
{
    auto *item = new NoteChatMessageView(m_actions, m_content);
    item->render(m_conversation->messages().at(row), m_state);
    m_items.insert(row, item);
    // Behind the stretch that keeps a short conversation at the bottom.
    m_layout->insertWidget(row + 1, item);
    m_fromBottom = 0;
}

void ChatMessageList::update(int row)
{
    if (row < m_items.size())
        m_items.at(row)->render(m_conversation->messages().at(row), m_state);
}

} // namespace hl
