#pragma once

#include "features/ai/models/chat_response.h"
#include "features/ai/models/progress_info.h"
#include "features/ai/views/chat_icon.h"
#include "features/collab/view_models/chat_entry.h"
#include "features/notes/models/chat_response_with_notes.h"

#include <QAbstractItemDelegate>
#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <optional>

namespace hl {

// What a panel does when a message's source pill or action is tapped.
struct ChatMessageActions
{
    std::function<void(const ChatResponseWithNotes &)> showNotes;
    std::function<void(const ChatResponse &)> showUrls;
    std::function<void(const QList<QJsonObject> &)> showChunks;
    std::function<void(const QString &)> copyAnswer;
    std::function<void(const QString &)> openMindMap;
};

// What of the panel's state a message shows besides its own entry.
struct ChatPanelState
{
    bool isAnswerComplete = true;
    bool isWebSearchMode = false;
    std::optional<ProgressInfo> progress;
    bool isGeneratingMindMap = false;
    int maxBubbleWidth = 300;
    // The width of an answer; 0 for the fixed default.
    int answerWidth = 0;
    // The drawer's look: answers in a dark box, fenced code in dark boxes of its own.
    bool darkAnswers = false;

    friend bool operator==(const ChatPanelState &, const ChatPanelState &) = default;
};

// One row as drawn at one width, in the row's own coordinates: the text as a document laid out at its
// width, the box behind it, and the buttons painted under an answer.
struct ChatRowDrawing
{
    enum class Part { None, NotesPill, UrlsPill, ChunksPill, CopyAnswer, MindMap };
    struct Button
    {
        Part part = Part::None;
        QRect rect;
        ChatIcon icon = ChatIcon::Copy;
        QString label;
        QColor colour;
        bool busy = false;
    };

    // None for an answer not begun (the list shows its waiting animation instead).
    std::unique_ptr<QTextDocument> document;
    QPoint documentAt;
    QRect box;
    QList<Button> buttons;
    int height = 0;
    // The code of each fenced block's copy link, by the link's number.
    QHash<int, QString> codes;
};

// Paints the messages of a conversation's rows (a ChatEntriesModel's) and measures them. A row's
// drawing is built once per entry, width and the panel state it shows, and kept: painting and scrolling
// reuse it, and a streamed piece rebuilds only the row it changed.
class ChatRowDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    static constexpr int defaultAnswerWidth = 350;
    static constexpr int waitingHeight = 40;
    // The link scheme of a code block's copy link in a row's document.
    static const QString copyScheme;

    explicit ChatRowDelegate(QObject *parent = nullptr);

    // Redraws, when next asked, the rows whose drawing depends on what changed.
    void setState(const ChatPanelState &state) { m_state = state; }
    const ChatPanelState &state() const { return m_state; }

    const ChatRowDrawing &drawing(const ChatEntry &entry, int width) const;
    void forget(quint64 entryId) { m_drawings.remove(entryId); }
    void forgetAll() { m_drawings.clear(); }

    // Paints a row at its rect's top-left; `selection` is the selected range of its document.
    void paintRow(QPainter &painter, const QRect &rect, const ChatEntry &entry,
                  std::optional<std::pair<int, int>> selection) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Kept
    {
        ChatEntry entry;
        int width = 0;
        ChatPanelState state;
        std::shared_ptr<ChatRowDrawing> drawing;
    };

    bool drawsDifferently(const Kept &kept, const ChatEntry &entry, int width) const;
    std::shared_ptr<ChatRowDrawing> build(const ChatEntry &entry, int width) const;
    void buildQuestion(ChatRowDrawing &drawing, const ChatEntry &entry, int width) const;
    void buildNotice(ChatRowDrawing &drawing, const ChatEntry &entry, int width) const;
    void buildAnswer(ChatRowDrawing &drawing, const ChatEntry &entry, int width) const;
    // The source pills and, once no answer is pending, the actions, under the answer's box.
    void placeButtons(ChatRowDrawing &drawing, const ChatEntry &entry) const;
    // Whether only the buttons under a kept answer differ in the current state.
    bool buttonsDiffer(const Kept &kept) const;

    ChatPanelState m_state;
    mutable QHash<quint64, Kept> m_drawings;
};

} // namespace hl
