#include "features/chat/views/message_list.h"

#include "features/chat/view_models/command_view_model.h"
#include "features/chat/views/answer_block.h"
#include "features/chat/views/question_card.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace hl {

MessageList::MessageList(std::shared_ptr<CommandViewModel> page, QWidget *parent)
    : QScrollArea(parent)
    , m_page(std::move(page))
    , m_content(new QWidget(this))
    , m_layout(new QVBoxLayout(m_content))
{
    setObjectName(QStringLiteral("messageList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content->setObjectName(QStringLiteral("messageListContent"));
    m_content->setStyleSheet(QStringLiteral("#messageListContent { background: white; }"));
    // The room below the last message is where the input box floats.
    m_layout->setContentsMargins(14, 20, 14, 120);
    m_layout->setSpacing(10);
    m_layout->addStretch(1);
    setWidget(m_content);

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { m_followBottom = value >= verticalScrollBar()->maximum() - 4; });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (m_followBottom)
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    });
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
    for (int i = 0; i < m_page->messages().size(); ++i)
        append(i);
}

void MessageList::append(int index)
{
    // The answer before it is no longer the last one.
    if (!m_items.isEmpty()) {
        if (auto *previous = qobject_cast<AnswerBlock *>(m_items.last()))
            previous->setEntry(m_page->messages().value(index - 1), false);
    }
    const ChatMessageEntry &entry = m_page->messages().at(index);
    QWidget *item = nullptr;
    if (entry.isQuestion()) {
        auto *card = new QuestionCard(*entry.human, m_content);
        card->setMaximumCardWidth(int(0.7 * m_windowWidth));
        item = card;
    } else {
        auto *answer = new AnswerBlock(m_page, m_content);
        answer->setEntry(entry, index == m_page->messages().size() - 1);
        item = answer;
    }
    m_items.append(item);
    m_layout->addWidget(item, 0, entry.isQuestion() ? Qt::Alignment() : Qt::AlignLeft);
    m_followBottom = true;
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
