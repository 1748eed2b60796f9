#pragma once

#include "base/error/notice.h"
#include "features/ai/models/progress_info.h"
#include "features/ai/view_models/chat_entry.h"
#include "features/ai/view_models/conversation_notes.h"
#include "llm/chat_model.h"
#include "llm/memory/conversation_buffer_memory.h"
#include "llm/messages/chat_message.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <exception>

#include <functional>
#include <memory>
#include <optional>

namespace hl {

class ChatService;
class ProviderContainer;
struct LlmChatMessageModel;

// Everything one request carries from its question to its stored exchange.
struct ChatRequest
{
    QString text;
    QString userId;
    QString roomId;
    // The model chosen when the question was sent; a later choice does not change this answer.
    QString model;
    bool isWeb = false;
    quint64 questionId = 0;
    quint64 answerId = 0;
    // The answer as it is stored and remembered.
    QString answer;
    std::optional<QJsonArray> referencedNotes;
    // The answer has ended (streamed whole or failed): it no longer counts as pending.
    bool completed = false;
    // Ended early by a failure of its way; nothing is saved or named.
    bool ended = false;
};

// The conversation an AI chat panel holds: the note chat beside a note or PDF and the coding
// assistant beside the cell editor both have one. It keeps the entries shown, the model and the
// conversation memory, the search modes, the chat rooms, and the ways of answering the two share
// (the web search service, the notes, the spaces, a stream of the model). Each view model holds one
// and adds what is its own (the note chat its context and PDF way, the assistant its coding way,
// actions and notices); holding rather than deriving keeps each view model's own surface small.
//
// The entries are announced by row: one appended, one changed, all replaced (a new chat, another
// room), so that a list follows them one item at a time. changed() tells the rest of the state (the
// modes, the progress, whether an answer is pending) and never means the entries moved.
//
// Requests may overlap: each writes only into the answer entry it appended. The conversation lives as
// long as its view model and longer while an operation still runs (make it with std::make_shared).
class ChatConversation : public QObject, public std::enable_shared_from_this<ChatConversation>
{
    Q_OBJECT
public:
    // The ways every panel answers in, chosen by the search modes; Own leaves it to the panel.
    enum class SharedWay { Web, Note, Space, Own };
    // The room a panel's first question makes: its title, what to do once it is made, and whether to
    // answer all the same when it could not be made (the handler is told why and says true to go on).
    struct RoomOpening
    {
        QString title;
        std::function<void(const QString &roomId)> created;
        std::function<bool(std::exception_ptr)> failed;
    };
    // Shows the space picker; none when it was dismissed.
    using SpacePicker = std::function<QCoro::Task<std::optional<QStringList>>()>;
    // Turns the streamed text so far into what the answer entry shows.
    using Show = std::function<void(ChatEntry &, const QString &)>;

    static const QString defaultModel;
    // What a request that broke says, in the answer and in a bar.
    static const QString requestFailedText;

    // `notes` answers from the user's notes and reads the notes stored answers named.
    ChatConversation(ProviderContainer &providers, ConversationNotes notes);
    ~ChatConversation() override;

    const QList<ChatEntry> &messages() const { return m_messages; }
    std::optional<QString> currentChatRoomId() const { return m_currentChatRoomId; }
    QString selectedModel() const { return m_selectedModel; }
    bool isWebSearchMode() const { return m_isWebSearchMode; }
    bool isNoteSearchMode() const { return m_isNoteSearchMode; }
    bool isSpaceSearchMode() const { return m_isSpaceSearchMode; }
    QStringList selectedSpaceIds() const { return m_selectedSpaceIds; }
    bool isAnswerComplete() const { return m_pendingRequests == 0; }
    std::optional<ProgressInfo> currentProgress() const { return m_currentProgress; }
    bool isWebSearchLoading() const { return m_isWebSearchLoading; }
    bool isGeneratingMindMap() const { return m_isGeneratingMindMap; }
    bool hasChatModel() const { return m_chat != nullptr; }
    bool hasMemory() const { return m_memory != nullptr; }
    // The model's view of the conversation; empty without a memory.
    QList<llm::ChatMessage> memoryHistory() const;

    // The exchange every fresh or replayed memory starts with (the note chat's context); none when
    // `output` is empty.
    void setMemoryContext(const QString &input, const QString &output);
    // Empties the memory down to its context exchange; nothing without a memory.
    void resetMemory();
    std::shared_ptr<llm::ChatModel> requireChat() const;
    std::shared_ptr<llm::ConversationBufferMemory> requireMemory() const;

    // Builds the chosen model with the user's key, a fresh memory, and loads the user's rooms.
    QCoro::Task<void> startModel(QString userId);
    // The model dropdown's choice; false when there is none.
    bool chooseModel(const QString &displayName);

    QCoro::Task<void> _preserveMemoryOnModeSwitch();
    QCoro::Task<void> _toggleWebSearchMode();
    QCoro::Task<void> _toggleNoteSearchMode();
    QCoro::Task<void> _toggleSpaceSearchMode(SpacePicker pickSpaces);
    // No room, no messages, no search mode; the memory keeps only its context.
    void _startNewChat();
    // Shows a stored room with the sources of its answers and replays it into the memory.
    QCoro::Task<void> _selectExistingChatRoom(QString roomId);
    // Creates a room with this title when none is open; throws when it could not.
    QCoro::Task<void> ensureChatRoom(QString userId, QString title);
    // The stored messages of a room, oldest first.
    QCoro::Task<QList<LlmChatMessageModel>> storedMessages(QString roomId, QString userId);
    // Opens the answer as a mind map; the outcome is told through messageBar.
    QCoro::Task<void> openMindMap(QString answerText);

    QCoro::Task<std::optional<QString>> currentUserId();
    QCoro::Task<QString> apiKeyFor(QString userId, QString model);

    // Appends the question and its empty answer and counts the answer pending.
    std::shared_ptr<ChatRequest> beginRequest(const QString &text, const QString &userId);
    // What every panel does with a question before it answers it: finds who asks, makes the room when
    // none is open, then begins the request. None for an empty text, when nobody is signed in (said on
    // the console), or when the room could not be made and the panel drops the question.
    QCoro::Task<std::shared_ptr<ChatRequest>> openRequest(QString text, RoomOpening room);
    // The way the search modes choose: the web, the notes, the chosen spaces, or the panel's own.
    SharedWay sharedWay() const;
    // The way a panel's request goes: one of the shared ways by its name in the panel's own `Way`,
    // else `own`.
    template<typename Way>
    Way wayOr(Way own) const
    {
        switch (sharedWay()) {
        case SharedWay::Web:
            return Way::Web;
        case SharedWay::Note:
            return Way::Note;
        case SharedWay::Space:
            return Way::Space;
        case SharedWay::Own:
            break;
        }
        return own;
    }
    // The ways both panels answer in; each fills the request's answer entry and its answer. The notes
    // way remembers the exchange itself, the spaces way after its answer, the web way never (the
    // service keeps it).
    QCoro::Task<void> answerFromWeb(std::shared_ptr<ChatRequest> request);
    QCoro::Task<void> answerFromNotes(std::shared_ptr<ChatRequest> request);
    QCoro::Task<void> answerFromSpaces(std::shared_ptr<ChatRequest> request,
                                       std::function<QString(const QList<QJsonObject> &)> groundingFor);
    // Streams the model over `messages` into the request's answer entry; an empty `show` shows the text.
    QCoro::Task<QString> streamAnswer(std::shared_ptr<ChatRequest> request, QList<llm::ChatMessage> messages,
                                      Show show);
    // Streams an answer to the request's question after the conversation so far, with `grounding`
    // as the first message when there is one.
    QCoro::Task<QString> streamInConversation(std::shared_ptr<ChatRequest> request,
                                              std::optional<llm::ChatMessage> grounding, Show show);
    // Ends the request with `answer` and keeps the exchange in the memory.
    void finishWithMemory(const std::shared_ptr<ChatRequest> &request, const QString &answer);
    // Stores the question and its answer in the room; the web search service stores its own.
    QCoro::Task<void> saveExchange(std::shared_ptr<ChatRequest> request);
    // Names the room after the answer when this request is the first exchange shown.
    QCoro::Task<void> nameRoomAfterFirstExchange(std::shared_ptr<ChatRequest> request);
    void endRequest(const std::shared_ptr<ChatRequest> &request);
    // Replaces the request's answer by `answer` and ends it.
    void failRequest(const std::shared_ptr<ChatRequest> &request, const QString &answer, bool showBar);
    // The same for a request that broke on `failure`: the answer says requestFailedText, and the
    // failure's own words (the model's, the backend's) go to the log, once.
    void failRequest(const std::shared_ptr<ChatRequest> &request, const std::exception_ptr &failure,
                     bool showBar);

    quint64 append(ChatEntry entry);
    void updateEntry(quint64 id, const std::function<void(ChatEntry &)> &change);

Q_SIGNALS:
    void changed();
    void entryAppended(int row);
    void entryChanged(int row);
    void entriesReset();
    void messageBar(const hl::Notice &notice, int milliseconds);

private:
    void clearEntries();
    void seedMemory(llm::ConversationBufferMemory &memory) const;
    // Saves the stored exchanges into the memory; a second question in a row replaces the first.
    static void replay(llm::ConversationBufferMemory &memory, const QList<LlmChatMessageModel> &stored);
    // The row of the entry with this id, or -1 when it is no longer shown.
    int rowOf(quint64 id) const;

    ProviderContainer &m_providers;
    ConversationNotes m_notes;
    QList<ChatEntry> m_messages;
    std::shared_ptr<llm::ChatModel> m_chat;
    std::shared_ptr<llm::ConversationBufferMemory> m_memory;
    QString m_contextInput;
    QString m_contextOutput;
    std::optional<QString> m_currentChatRoomId;
    QString m_selectedModel = defaultModel;
    std::unique_ptr<ChatService> m_chatService;
    bool m_isWebSearchMode = false;
    bool m_isNoteSearchMode = false;
    bool m_isSpaceSearchMode = false;
    QStringList m_selectedSpaceIds;
    int m_pendingRequests = 0;
    std::optional<ProgressInfo> m_currentProgress;
    bool m_isWebSearchLoading = false;
    bool m_isGeneratingMindMap = false;
    quint64 m_nextEntryId = 1;
};

} // namespace hl
