#include "features/chat/views/message_list.h"

#include "features/chat/view_models/command_view_model.h"
#include "features/chat/views/answer_block.h"
#include "features/chat/views/message_selection.h"
#include "features/chat/views/question_card.h"
#include "features/chat/views/wrapped_label.h"
#include "ui/theme_style.h"

#include <QElapsedTimer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace hl {

namespace {

// The time one pass of the event loop spends building older items: well inside a frame.
constexpr qint64 olderItemsBudgetMs = 8;
// How many view heights of messages are kept built above what the reader sees: enough that scrolling
// up never reaches the top of what is built before the next items are in, and few enough that a
// room of thousands of messages costs the list only its last screens.
constexpr int screensBuiltAbove = 3;
constexpr int unshownViewHeight = 900;

} // namespace

MessageList::MessageList(std::shared_ptr<CommandViewModel> page, QWidget *parent)
    : QScrollArea(parent)
    , m_page(std::move(page))
    , m_content(new QWidget(this))
    , m_layout(new QVBoxLayout(m_content))
    , m_olderItems(new QTimer(this))
    , m_selection(new MessageSelection(
          m_content, [this] { return selectableTexts(); }, this))
{
    setObjectName(QStringLiteral("messageList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content->setObjectName(QStringLiteral("messageListContent"));
    m_content->setStyleSheet(theme::styleSheet(QStringLiteral("#messageListContent { background: %1; }"),
                                               {theme::pageBackground}));
    // The room below the last message is where the input box floats.
    m_layout->setContentsMargins(14, 20, 14, 120);
    m_layout->setSpacing(10);
    m_layout->addStretch(1);
    setWidget(m_content);
    m_olderItems->setSingleShot(true);
    m_olderItems->setInterval(0);
    connect(m_olderItems, &QTimer::timeout, this, &MessageList::buildOlderItems);

    QScrollBar *bar = verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        m_fromBottom = bar->maximum() - value;
        if (m_firstBuilt > 0 && !hasEnoughAbove())
            m_olderItems->start();
    });
    connect(bar, &QScrollBar::rangeChanged, this,
            [this, bar](int, int maximum) { bar->setValue(maximum - m_fromBottom); });
    const CommandViewModel *model = m_page.get();
    connect(model, &CommandViewModel::messagesReset, this, &MessageList::reset);
    connect(model, &CommandViewModel::messageAppended, this, &MessageList::append);
    connect(model, &CommandViewModel::lastMessageChanged, this, &MessageList::updateLast);
    reset();
}

QList<QWidget *> MessageList::items() const
{
    return m_items;
}

void MessageList::setWindowWidth(int width)
{
    m_windowWidth = width;
    for (QWidget *item : std::as_const(m_items)) {
        if (auto *card = qobject_cast<QuestionCard *>(item))
            card->setMaximumCardWidth(int(0.7 * width));
    }
}

void MessageList::reset()
{
    for (QWidget *item : std::as_const(m_items))
        item->deleteLater();
    m_items.clear();
    m_firstBuilt = int(m_page->messages().size());
    m_fromBottom = 0;
    buildOlderItems();
}

bool MessageList::isBuildingOlderItems() const
{
    return m_olderItems->isActive();
}

void MessageList::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_firstBuilt > 0 && !hasEnoughAbove())
        m_olderItems->start();
}

bool MessageList::hasEnoughAbove(int builtSinceLayout) const
{
    // A list not laid out yet counts as a tall window, so that a room opened before it shows has
    // its last screens ready.
    const int view = std::max(viewport()->height(), unshownViewHeight);
    return verticalScrollBar()->value() + builtSinceLayout >= screensBuiltAbove * view;
}

void MessageList::buildOlderItems()
{
    QElapsedTimer spent;
    spent.start();
    // What this pass adds above the view, as the items ask for it: the scroll bar learns their real
    // height once the layout has run, and the next pass (or the reader's scrolling) looks again.
    int added = 0;
    while (m_firstBuilt > 0 && spent.elapsed() < olderItemsBudgetMs && !hasEnoughAbove(added)) {
        QWidget *item = buildItem(--m_firstBuilt);
        m_items.prepend(item);
        // Behind the stretch that keeps a short conversation at the bottom. Without an alignment an
        // answer takes the width up to its maximum, from the left.
        m_layout->insertWidget(1, item);
        added += item->sizeHint().height() + m_layout->spacing();
    }
    if (m_firstBuilt == 0)
        Q_EMIT allItemsBuilt();
    else if (!hasEnoughAbove(added))
        m_olderItems->start();
}

QWidget *MessageList::buildItem(int index)
{
    const ChatMessageEntry &entry = m_page->messages().at(index);
    if (entry.isQuestion()) {
        auto *card = new QuestionCard(*entry.human, m_content);
        card->setMaximumCardWidth(int(0.7 * m_windowWidth));
        m_selection->watch(card->label());
        return card;
    }
    auto *answer = new AnswerBlock(m_page, m_content);
    answer->setEntry(entry, index == m_page->messages().size() - 1);
    for (QWidget *text : answer->selectableTexts())
        m_selection->watch(text);
    return answer;
}

QList<QWidget *> MessageList::selectableTexts() const
{
    QList<QWidget *> texts;
    for (QWidget *item : std::as_const(m_items)) {
        if (auto *card = qobject_cast<QuestionCard *>(item))
            texts << card->label();
        else if (auto *answer = qobject_cast<AnswerBlock *>(item))
            texts << answer->selectableTexts();
    }
    return texts;
}

void MessageList::append(int index)
{
    // The answer before it is no longer the last one.
    if (!m_items.isEmpty()) {
        if (auto *previous = qobject_cast<AnswerBlock *>(m_items.last()))
            previous->setEntry(m_page->messages().value(index - 1), false);
    }
    QWidget *item = buildItem(index);
    m_items.append(item);
    m_layout->addWidget(item);
    m_fromBottom = 0;
}

void MessageList::updateLast()
{
    if (m_items.isEmpty() || m_page->messages().isEmpty())
        return;
    const ChatMessageEntry &entry = m_page->messages().last();
    if (auto *answer = qobject_cast<AnswerBlock *>(m_items.last()))
        answer->setEntry(entry, true);
}

void MessageList::refreshPageState()
{
    for (QWidget *item : std::as_const(m_items)) {
        if (auto *answer = qobject_cast<AnswerBlock *>(item))
            answer->refreshPageState();
    }
}

} // namespace hl
