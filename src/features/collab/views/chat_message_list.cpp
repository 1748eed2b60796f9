#include "features/collab/views/chat_message_list.h"

#include "features/collab/view_models/chat_conversation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPalette>
#include <QScrollBar>

namespace hl {

namespace {

constexpr int spacing = 10;

} // namespace

ChatMessageList::ChatMessageList(std::shared_ptr<const ChatConversation> conversation,
                                 NoteChatMessageView::Actions actions, const QMargins &margins,
                                 const QColor &background, QWidget *parent)
    : QScrollArea(parent)
    , m_conversation(std::move(conversation))
    , m_actions(std::move(actions))
    , m_margins(margins)
    , m_content(new QWidget(this))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = m_content->palette();
    palette.setColor(QPalette::Window, background);
    viewport()->setPalette(palette);
    m_content->setObjectName(QStringLiteral("chatMessages"));
    m_content->setPalette(palette);
    m_content->setAutoFillBackground(true);
    // Growing at the bottom keeps what is drawn: only the new part is painted.
    m_content->setAttribute(Qt::WA_StaticContents);
    // An item whose height changed asks its parent to lay it out again.
    m_content->installEventFilter(this);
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
    // An item drawn anew may have another height; placing moves only from the first that has.
    placeLater(0);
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
    placeLater(0);
}

void ChatMessageList::append(int row)
{
    auto *item = new NoteChatMessageView(m_actions, m_content);
    item->render(m_conversation->messages().at(row), m_state);
    m_items.insert(row, item);
    m_fromBottom = 0;
    placeLater(row);
}

void ChatMessageList::update(int row)
{
    if (row >= m_items.size())
        return;
    m_items.at(row)->render(m_conversation->messages().at(row), m_state);
    placeLater(row);
}

void ChatMessageList::placeLater(int row)
{
    // Measured and placed with everything else that changed in this turn of the event loop, before
    // it paints: a burst of entries measures each item once.
    m_unplaced = std::min(m_unplaced, row);
    QCoreApplication::postEvent(m_content, new QEvent(QEvent::LayoutRequest));
}

bool ChatMessageList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        placeChanged();
    return QScrollArea::eventFilter(watched, event);
}

void ChatMessageList::resizeEvent(QResizeEvent *event)
{
    place(0);
    fitContent();
    QScrollArea::resizeEvent(event);
}

void ChatMessageList::placeChanged()
{
    const int width = itemWidth();
    int row = 0;
    while (row < m_unplaced && row < m_items.size() && m_items.at(row)->width() == width &&
           m_items.at(row)->height() == m_items.at(row)->heightForWidth(width))
        ++row;
    // Placed also when the list became empty, so that the content shrinks.
    if (row < m_items.size() || m_unplaced != std::numeric_limits<int>::max())
        place(row);
    // Shown where they belong before the content grows and scrolls up to them: shown after, the item
    // above them would be painted once more.
    for (int i = m_unplaced; i < m_items.size(); ++i) {
        if (m_items.at(i)->isHidden())
            m_items.at(i)->show();
    }
    m_unplaced = std::numeric_limits<int>::max();
    fitContent();
}

void ChatMessageList::fitContent()
{
    const QSize size(viewport()->width(), m_contentHeight);
    if (m_content->size() != size)
        m_content->resize(size);
}

int ChatMessageList::itemWidth() const
{
    return viewport()->width() - m_margins.left() - m_margins.right();
}

void ChatMessageList::place(int row)
{
    const int width = itemWidth();
    int top = row == 0 ? m_margins.top() : m_items.at(row - 1)->geometry().bottom() + 1 - m_gap + spacing;
    QList<int> tops;
    tops.reserve(m_items.size() - row);
    for (int i = row; i < m_items.size(); ++i) {
        tops.append(top);
        top += m_items.at(i)->heightForWidth(width) + spacing;
    }
    const int used = (m_items.isEmpty() ? m_margins.top() : top - spacing) + m_margins.bottom();
    const int height = std::max(used, viewport()->height());
    const int gap = height - used;
    if (gap != m_gap && row > 0) {
        m_gap = gap;
        place(0);
        return;
    }
    m_gap = gap;
    m_contentHeight = height;
    for (int i = row; i < m_items.size(); ++i) {
        NoteChatMessageView *item = m_items.at(i);
        item->setGeometry(m_margins.left(), tops.at(i - row) + gap, width, item->heightForWidth(width));
    }
}

} // namespace hl
