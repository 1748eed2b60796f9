#pragma once

#include <QScrollArea>

#include <memory>

class QTimer;
class QVBoxLayout;

namespace hl {

class CommandViewModel;
class MessageSelection;

// The conversation of the chat page, newest at the bottom, resting at its bottom end: a question or
// an answer widget per entry. It follows the view model entry by entry: appending adds one widget,
// a streamed piece updates only the last one, so long conversations cost nothing per piece. A room
// that opens is built from its newest entry back, a few milliseconds of items per pass of the event
// loop, so the newest messages show at once and the window never freezes; and only a few screens
// above what the reader sees are built, more as the reader scrolls up, so a room of thousands of
// messages weighs no more than its last screens until it is read back. The view keeps its distance
// from the bottom end while older items arrive above it.
class MessageList : public QScrollArea
{
    Q_OBJECT
public:
    MessageList(std::shared_ptr<CommandViewModel> page, QWidget *parent = nullptr);

    // The items built so far, in conversation order: those of the entries from firstBuiltIndex() on.
    QList<QWidget *> items() const;
    int firstBuiltIndex() const { return m_firstBuilt; }
    // Whether older items are still being built for what the reader may scroll to next.
    bool isBuildingOlderItems() const;
    MessageSelection *selection() const { return m_selection; }
    // Follows the page's flags (answer complete, mind map) on every answer.
    void refreshPageState();
    void setWindowWidth(int width);

Q_SIGNALS:
    // Every entry of the conversation has its item (in a long room, once the reader scrolled up to
    // its first message).
    void allItemsBuilt();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void reset();
    void append(int index);
    void updateLast();
    void buildOlderItems();
    // Whether enough items are built above the view (older ones wait until the reader nears them).
    bool hasEnoughAbove(int builtSinceLayout = 0) const;
    QWidget *buildItem(int index);
    QList<QWidget *> selectableTexts() const;

    std::shared_ptr<CommandViewModel> m_page;
    QWidget *m_content;
    QVBoxLayout *m_layout;
    QTimer *m_olderItems;
    MessageSelection *m_selection;
    QList<QWidget *> m_items;
    int m_firstBuilt = 0;
    int m_windowWidth = 1150;
    // How far above its bottom end the view rests; kept when the content grows or shrinks.
    int m_fromBottom = 0;
};

} // namespace hl
