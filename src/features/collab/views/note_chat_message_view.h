#pragma once

#include "features/ai/models/chat_response.h"
#include "features/ai/models/progress_info.h"
#include "features/collab/view_models/chat_entry.h"
#include "features/notes/models/chat_response_with_notes.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;

#include <functional>
#include <optional>

namespace hl {

class MarkdownView;

// One message of an AI chat panel: a question bubble, the waiting animation of an answer not yet
// begun, an answer in Markdown with its source pills and, once no answer is pending, its copy and
// mind-map actions, or a notice of the panel (plain italic text in a tinted box).
class NoteChatMessageView : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void(const ChatResponseWithNotes &)> showNotes;
        std::function<void(const ChatResponse &)> showUrls;
        std::function<void(const QList<QJsonObject> &)> showChunks;
        std::function<void(const QString &)> copyAnswer;
        std::function<void(const QString &)> openMindMap;
    };
    // What of the panel's state a message shows besides its own entry.
    struct PanelState
    {
        bool isAnswerComplete = true;
        bool isWebSearchMode = false;
        std::optional<ProgressInfo> progress;
        bool isGeneratingMindMap = false;
        int maxBubbleWidth = 300;
        // The width of an answer; 0 for the fixed answerWidth.
        int answerWidth = 0;
        // Each code block of an answer in a box of its own that scrolls sideways, where a long line
        // would otherwise widen the whole answer.
        bool codeInOwnBoxes = false;

        friend bool operator==(const PanelState &, const PanelState &) = default;
    };

    NoteChatMessageView(Actions actions, QWidget *parent = nullptr);

    // Redraws only when the entry differs from the last drawing, or the state differs in what this
    // entry draws of it.
    void render(const ChatEntry &entry, const PanelState &state);
    void setState(const PanelState &state) { render(m_entry, state); }

    static constexpr int answerWidth = 350;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    // Measured once per drawing and width: a list of many messages places them from cached heights,
    // never asking every message's wrapped text for its height again.
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    QWidget *buildQuestion();
    QWidget *buildAnswer();
    // The answer's text as one Markdown view `width` wide, or as its parts with code in boxes.
    void addAnswerText(QVBoxLayout &column, int width);
    MarkdownView *answerTextView(int width, const QString &markdown, QWidget *parent);
    QWidget *buildNotice();
    // Whether drawing the entry in `state` differs from drawing it in the last state.
    bool drawsDifferently(const PanelState &state) const;
    // The drawing's place in the view: the whole width, or its own width at the left.
    void placeBody();
    int bodyWidthIn(int width) const;

    Actions m_actions;
    ChatEntry m_entry;
    PanelState m_state;
    bool m_drawn = false;
    // What the entry looks like, rebuilt when it changes; the view lays it out itself.
    QWidget *m_body = nullptr;
    bool m_bodyAtLeft = false;
    // The drawing's widths, taken once per drawing: measuring text again is what a long list can't afford.
    int m_bodyWidth = 0;
    int m_bodyMinimumWidth = 0;
    mutable int m_heightWidth = -1;
    mutable int m_height = 0;
};

} // namespace hl
