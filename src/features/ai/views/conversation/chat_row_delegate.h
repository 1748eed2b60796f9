#pragma once

#include "features/ai/models/progress_info.h"
#include "features/ai/view_models/conversation_row.h"
#include "features/ai/views/chat_icon.h"

#include <QAbstractItemDelegate>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>
#include <QTextDocument>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QTextCursor;

namespace hl {

class MarkdownImages;

// How a list draws its messages: the note chat's light panel, the assistant drawer's dark one, or the
// chat page's wide conversation (question cards, answers beside the app's letter).
enum class ChatListLook { Panel, Drawer, Page };

// What of the panel's state a message shows besides its own entry.
struct ChatPanelState
{
    // No answer is on its way: the panels show the actions under every answer only then (the
    // page's look shows them under each complete answer).
    bool isAnswerComplete = true;
    bool isWebSearchMode = false;
    std::optional<ProgressInfo> progress;
    bool isGeneratingMindMap = false;
    int maxBubbleWidth = 300;
    // The width of an answer; 0 for the fixed default.
    int answerWidth = 0;
    ChatListLook look = ChatListLook::Panel;

    friend bool operator==(const ChatPanelState &, const ChatPanelState &) = default;
};

// One row as drawn at one width, in the row's own coordinates: the text as a document laid out at its
// width, the box behind it, and the buttons painted under an answer.
struct ChatRowDrawing
{
    enum class Part { None, NotesPill, UrlsPill, ChunksPill, CopyAnswer, MindMap };
    static Part partOf(ConversationRow::Source source);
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
    // The pictures its document shows.
    QSet<QUrl> images;
    // An answer's text laid out for good (the blocks a blank line closed), the code links it holds,
    // and where the open rest starts in the document (after a box or not): a streamed piece lays out
    // only that rest again.
    qsizetype committed = 0;
    int committedCodes = 0;
    int tailStart = 0;
    bool tailAfterFrame = false;
};

// Paints the messages of a conversation's rows (each a ConversationRow) and measures them. A row's
// drawing is built once per message, width and the panel state it shows, and kept: painting and
// scrolling reuse it, and a streamed piece lays out again only the open last block of its answer.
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
    // Whether an answer shows its copy and mind-map actions in a state.
    static bool showsActions(const ConversationRow &row, const ChatPanelState &state);
    // Whether going from one state to the other changes the height of rows that are not waiting.
    static bool heightsFollow(const ChatPanelState &was, const ChatPanelState &now);
    const ChatPanelState &state() const { return m_state; }

    // Rewrites each Markdown part of an answer before it is laid out (how its citations show).
    void setBlockTransform(std::function<QString(const QString &)> transform) { m_transform = std::move(transform); }
    // Where answers take their network pictures from; without it they show none.
    void setImages(MarkdownImages *images) { m_images = images; }
    MarkdownImages *images() const { return m_images; }

    const ChatRowDrawing &drawing(const ConversationRow &row, int width) const;
    // The message a row's kept drawing shows, if it has one.
    std::optional<ConversationRow> drawnRow(quint64 rowId) const;
    // The ids of the kept drawings that show the picture of `url`.
    QList<quint64> showing(const QUrl &url) const;
    void forget(quint64 rowId) { m_drawings.remove(rowId); }
    void forgetAll() { m_drawings.clear(); }
    // How many rows have a drawing kept: how many were laid out since the last forgetAll().
    int keptCount() const { return int(m_drawings.size()); }

    // Paints a row at its rect's top-left; `selection` is the selected range of its document.
    void paintRow(QPainter &painter, const QRect &rect, const ConversationRow &row,
                  std::optional<std::pair<int, int>> selection) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Kept
    {
        ConversationRow row;
        int width = 0;
        ChatPanelState state;
        std::shared_ptr<ChatRowDrawing> drawing;
    };

    bool drawsDifferently(const Kept &kept, const ConversationRow &row, int width) const;
    std::shared_ptr<ChatRowDrawing> build(const ConversationRow &row, int width) const;
    void buildQuestion(ChatRowDrawing &drawing, const ConversationRow &row, int width) const;
    void buildNotice(ChatRowDrawing &drawing, const ConversationRow &row, int width) const;
    void buildAnswer(ChatRowDrawing &drawing, const ConversationRow &row, int width) const;
    // Lays out an answer's text from where its closed blocks end.
    void layOutAnswerText(ChatRowDrawing &drawing, const QString &text) const;
    // The reasoning box at the top of an answer's document, selectable with the answer.
    void appendReasoning(QTextCursor &cursor, const QString &reasoning) const;
    // The source pills and, once no answer is pending, the actions, under the answer's box.
    void placeButtons(ChatRowDrawing &drawing, const ConversationRow &row) const;
    void paintButton(QPainter &painter, const ChatRowDrawing::Button &button) const;
    // Whether only the buttons under a kept answer differ in the current state.
    bool buttonsDiffer(const Kept &kept) const;

    ChatPanelState m_state;
    std::function<QString(const QString &)> m_transform;
    MarkdownImages *m_images = nullptr;
    mutable QHash<quint64, Kept> m_drawings;
};

} // namespace hl
