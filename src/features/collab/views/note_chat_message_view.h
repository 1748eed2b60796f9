#pragma once

#include "features/ai/models/chat_response.h"
#include "features/ai/models/progress_info.h"
#include "features/collab/view_models/note_chat_entry.h"
#include "features/notes/models/chat_response_with_notes.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace hl {

// One message of the note chat panel: a question bubble, the waiting animation of an answer not yet
// begun, or an answer in Markdown with its source pills and, once no answer is pending, its copy and
// mind-map actions.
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

        friend bool operator==(const PanelState &, const PanelState &) = default;
    };

    NoteChatMessageView(Actions actions, QWidget *parent = nullptr);

    // Redraws only when the entry or the state differ from the last drawing.
    void render(const NoteChatEntry &entry, const PanelState &state);

    static constexpr int answerWidth = 350;

private:
    void build();
    QWidget *buildQuestion();
    QWidget *buildAnswer();

    Actions m_actions;
    NoteChatEntry m_entry;
    PanelState m_state;
    bool m_drawn = false;
    QVBoxLayout *m_layout;
};

} // namespace hl
