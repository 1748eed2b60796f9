#pragma once

#include <QScrollArea>

#include <memory>

class QVBoxLayout;

namespace hl {

class CommandViewModel;

// The conversation of the chat page, newest at the bottom, resting at its bottom end: a question or
// an answer widget per entry. It follows the view model entry by entry: appending adds one widget,
// a streamed piece updates only the last one, so long conversations cost nothing per piece.
class MessageList : public QScrollArea
{
    Q_OBJECT
public:
    MessageList(std::shared_ptr<CommandViewModel> page, QWidget *parent = nullptr);

    // Items in conversation order.
    QList<QWidget *> items() const;
    // Follows the page's flags (answer complete, mind map) on every answer.
    void refreshPageState();
    void setWindowWidth(int width);

private:
    void reset();
    void append(int index);
    void updateLast();

    std::shared_ptr<CommandViewModel> m_page;
    QWidget *m_content;
    QVBoxLayout *m_layout;
    QList<QWidget *> m_items;
    int m_windowWidth = 1150;
    bool m_followBottom = true;
};

} // namespace hl
