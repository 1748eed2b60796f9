#pragma once

#include "features/collab/views/note_chat_message_view.h"

#include <QColor>
#include <QList>
#include <QMargins>
#include <QScrollArea>

#include <memory>

class QVBoxLayout;

namespace hl {

class ChatConversation;

// The conversation of an AI chat panel (the note chat's and the coding assistant's), newest at the
// bottom, resting at its bottom end: a message view per entry, each a rich, selectable Markdown answer,
// which a painted delegate could not be; this is how the product shows a conversation. It follows its
// conversation by row: an entry appended adds one item, a changed entry redraws only its item, a reset
// rebuilds the list; so a new entry builds and measures only its own item, however long the conversation
// or the feed of notices. The state every item may show (answer complete, web mode, progress, mind map
// busy, bubble width) comes through setState, and redraws only the items whose drawing depends on it.
class ChatMessageList : public QScrollArea
{
    Q_OBJECT
public:
    // `background` is the panel's own, filled by the list: an opaque list lets Qt skip what lies
    // beneath it when it repaints.
    ChatMessageList(std::shared_ptr<const ChatConversation> conversation,
                    NoteChatMessageView::Actions actions, const QMargins &margins, const QColor &background,
                    QWidget *parent = nullptr);

    // One item per entry, in the conversation's order.
    const QList<NoteChatMessageView *> &items() const { return m_items; }
    void setState(const NoteChatMessageView::PanelState &state);

private:
    void reset();
    void append(int row);
    void update(int row);

    std::shared_ptr<const ChatConversation> m_conversation;
    NoteChatMessageView::Actions m_actions;
    NoteChatMessageView::PanelState m_state;
    QWidget *m_content;
    QVBoxLayout *m_layout;
    QList<NoteChatMessageView *> m_items;
    // How far above its bottom end the view rests; kept when the content grows or shrinks.
    int m_fromBottom = 0;
};

} // namespace hl
