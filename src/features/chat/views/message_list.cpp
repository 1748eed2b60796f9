#include "features/chat/views/message_list.h"

#include "features/chat/view_models/command_view_model.h"
#include "features/chat/views/answer_block.h"
#include "features/chat/views/message_selection.h"
#include "features/chat/views/question_card.h"
#include "features/chat/views/wrapped_label.h"
#include "ui/theme_style.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace hl {

namespace {

// The time one pass of the event loop spends building older items: well inside a frame.
constexpr qint64 olderItemsBudgetMs = 8;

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
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { m_fromBottom = bar->maximum() - value; });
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

void MessageList::buildOlderItems()
{
    QElapsedTimer spent;
    spent.start();
    while (m_firstBuilt > 0 && spent.elapsed() < olderItemsBudgetMs) {
        QWidget *item = buildItem(--m_firstBuilt);
        m_items.prepend(item);
        // Behind the stretch that keeps a short conversation at the bottom. Without an alignment an
        // answer takes the width up to its maximum, from the left.
        m_layout->insertWidget(1, item);
    }
    if (m_firstBuilt > 0)
        m_olderItems->start();
    else
        Q_EMIT allItemsBuilt();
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
