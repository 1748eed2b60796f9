#pragma once

#include "features/collab/views/note_chat_message_view.h"

#include <QColor>
#include <QList>
#include <QMargins>
#include <QScrollArea>

#include <limits>

#include <memory>

namespace hl {

class ChatConversation;

// The conversation of an AI chat panel (the note chat's and the coding assistant's), newest at the
// bottom, resting at its bottom end: a message view per entry, each a rich, selectable Markdown answer,
// which a painted delegate could not be; this is how the product shows a conversation. It follows its
// conversation by row: an entry appended adds one item, a changed entry redraws only its item, a reset
// rebuilds the list; so a new entry builds and measures only its own item, however long the conversation
// or the feed of notices. The list places its items itself, top to bottom from their cached heights, and
// moves only the items below one whose height changed: a box layout squeezes every item into the old
// height before the content grows, and so moves and repaints them all for each new entry, where this
// list paints the new item and scrolls the rest up. The state every item may show (answer complete, web
// mode, progress, mind map busy, bubble width) comes through setState, and redraws only the items whose
// drawing depends on it.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void reset();
    void append(int row);
    void update(int row);
    void placeLater(int row);
    // Places the items from the first one whose height or width changed, or that is new, and shows
    // the new ones.
    void placeChanged();
    int itemWidth() const;
    // Places the items from `row` on, and every item when the short list's gap at the top changes.
    void place(int row);
    // Gives the content the height the last placing needs.
    void fitContent();

    std::shared_ptr<const ChatConversation> m_conversation;
    NoteChatMessageView::Actions m_actions;
    NoteChatMessageView::PanelState m_state;
    QMargins m_margins;
    QWidget *m_content;
    QList<NoteChatMessageView *> m_items;
    // The first item changed or added since the last placing.
    int m_unplaced = std::numeric_limits<int>::max();
    // The empty space above a conversation shorter than the view, which keeps it at the bottom.
    int m_gap = 0;
    int m_contentHeight = 0;
    // How far above its bottom end the view rests; kept when the content grows or shrinks.
    int m_fromBottom = 0;
};

} // namespace hl
