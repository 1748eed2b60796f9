#pragma once

#include "features/chat/models/chat_message_entry.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QToolButton;

namespace hl {

class ActivitySpinner;
class CommandViewModel;
class MarkdownView;
class SourceButton;
class ThinkingBox;

// An answer of the chat page: the avatar, the reasoning box, the answer as Markdown, the buttons that
// open its notes or sources, and, once no answer is on its way, copy and mind map. While the last
// answer has no text yet, a waiting indicator stands in its place. Streamed pieces only lay out the
// answer's open last block again.
class AnswerBlock : public QWidget
{
    Q_OBJECT
public:
    AnswerBlock(std::shared_ptr<CommandViewModel> page, QWidget *parent = nullptr);

    void setEntry(const ChatMessageEntry &entry, bool isLast);
    // Follows the page's flags: answer complete, web search step, mind map running.
    void refreshPageState();

    MarkdownView *markdown() const { return m_markdown; }
    QPushButton *notesButton() const { return m_notes; }
    SourceButton *sourcesButton() const { return m_sources; }
    QToolButton *copyButton() const { return m_copy; }
    QToolButton *mindMapButton() const { return m_mindMap; }
    SourceButton *waitingIndicator() const { return m_waiting; }
    bool isWaiting() const;
    // The texts a drag across messages selects, top to bottom: the reasoning and the answer.
    QList<QWidget *> selectableTexts() const;

private:
    void copyAnswer();

    std::shared_ptr<CommandViewModel> m_page;
    ChatMessageEntry m_entry;
    bool m_isLast = false;
    QWidget *m_body;
    ThinkingBox *m_thinking;
    MarkdownView *m_markdown;
    QPushButton *m_notes;
    SourceButton *m_sources;
    QWidget *m_actions;
    QToolButton *m_copy;
    QToolButton *m_mindMap;
    ActivitySpinner *m_mindMapSpinner;
    SourceButton *m_waiting;
};

} // namespace hl
