#pragma once

#include "features/ai/models/chat_response.h"
#include "features/ai/models/llm_chat_message_model.h"
#include "features/ai/models/progress_info.h"
#include "features/ai/services/chat_service.h"
#include "features/collab/view_models/note_chat_entry.h"
#include "features/notes/models/note_model.h"
#include "llm/chat_model.h"
#include "llm/memory/conversation_buffer_memory.h"
#include "llm/messages/chat_message.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace hl {

class ProviderContainer;

// The state and operations of the AI chat panel beside a note or PDF: its context (the note or PDF on
// display), the model and the conversation memory, the search modes, the chat rooms and the request
// that answers one message in one of five ways. It lives as long as its panel and longer while an
// operation still runs: every operation holds a reference to it (make it with std::make_shared).
//
// Requests may overlap: each one writes only into the answer entry it appended, so a second message
// sent while an answer streams gets its own answer, and the panel is complete when none is pending.
class NoteChatViewModel : public QObject, public std::enable_shared_from_this<NoteChatViewModel>
{
    Q_OBJECT
public:
    enum class ContextType { note, pdf, none };
    enum class BarTone { Plain, Success, Failure };
    // Shows the space picker; none when it was dismissed.
    using SpacePicker = std::function<QCoro::Task<std::optional<QStringList>>()>;

    static const QString defaultModel;

    NoteChatViewModel(ProviderContainer &providers, std::optional<QString> noteId,
                      std::optional<QString> pdfId);

    // Loads the context, then builds the model and memory; the panel starts it once it is drawn.
    QCoro::Task<void> start();
    // The notes screen shows another note or PDF: the conversation stays, the context moves.
    void setIds(std::optional<QString> noteId, std::optional<QString> pdfId);

    const QList<NoteChatEntry> &messages() const { return m_messages; }
    std::optional<QString> noteId() const { return m_noteId; }
    std::optional<QString> pdfId() const { return m_pdfId; }
    std::optional<QString> currentChatRoomId() const { return m_currentChatRoomId; }
    QString selectedModel() const { return m_selectedModel; }
    bool isWebSearchMode() const { return m_isWebSearchMode; }
    bool isNoteSearchMode() const { return m_isNoteSearchMode; }
    bool isSpaceSearchMode() const { return m_isSpaceSearchMode; }
    QStringList selectedSpaceIds() const { return m_selectedSpaceIds; }
    ContextType contextType() const { return m_contextType; }
    std::optional<NoteModel> currentNote() const { return m_currentNote; }
    std::optional<QJsonObject> currentPdf() const { return m_currentPdf; }
    bool isAnswerComplete() const { return m_pendingRequests == 0; }
    std::optional<ProgressInfo> currentProgress() const { return m_currentProgress; }
    bool isWebSearchLoading() const { return m_isWebSearchLoading; }
    bool isGeneratingMindMap() const { return m_isGeneratingMindMap; }
    bool hasChatModel() const { return m_chat != nullptr; }
    // The model's view of the conversation; empty without a memory.
    QList<llm::ChatMessage> memoryHistory() const;

    static QString _getContextId(const std::optional<QString> &noteId, const std::optional<QString> &pdfId);
    QString _getContextDisplayName() const;
    bool _isPdfContext() const;
    // The context pair's answer for the current context; empty when its note or PDF is not loaded.
    QString contextBanner() const;

    // Answers one message; returns when the request has ended, however it ended.
    QCoro::Task<void> _onSubmitted(QString text);
    QCoro::Task<void> _toggleWebSearchMode();
    QCoro::Task<void> _toggleNoteSearchMode();
    QCoro::Task<void> _toggleSpaceSearchMode(SpacePicker pickSpaces);
    // The model dropdown's choice: a fresh model and memory; the messages and room stay.
    QCoro::Task<void> changeModel(QString displayName);
    void _startNewChat();
    QCoro::Task<void> _selectExistingChatRoom(QString roomId);
    // Opens the answer as a mind map; the outcome is told through messageBar.
    QCoro::Task<void> openMindMap(QString answerText);

Q_SIGNALS:
    void changed();
    void messageBar(const QString &text, int milliseconds, hl::NoteChatViewModel::BarTone tone);

private:
    // Everything one request carries from its start to its end.
    struct Request;
    enum class Way { Web, Note, Space, Pdf, Memory };

    void _initializeContext();
    QCoro::Task<void> _loadCurrentContext();
    QCoro::Task<void> _loadNoteContext();
    QCoro::Task<void> _loadPdfContext();
    QCoro::Task<void> _initializeChat();
    void _setBasicContext();
    QCoro::Task<void> _handleContextChanged();
    void _updateContextInMemory();
    QCoro::Task<void> _preserveMemoryOnModeSwitch();
    QCoro::Task<void> _ensureChatRoomExists(QString userId);
    QCoro::Task<void> _updateChatRoomTitle(QString title);
    // The stored messages of a room, oldest first.
    QCoro::Task<QList<LlmChatMessageModel>> storedMessages(QString roomId, QString userId);
    static void replay(llm::ConversationBufferMemory &memory, const QList<LlmChatMessageModel> &stored);

    QCoro::Task<std::optional<QString>> currentUserId();
    QCoro::Task<QString> apiKeyFor(QString userId);

    // The request's ways; each fills the request's answer entry and its record.
    QCoro::Task<void> answerFromWeb(std::shared_ptr<Request> request);
    QCoro::Task<void> answerFromNotes(std::shared_ptr<Request> request);
    QCoro::Task<void> answerFromSpaces(std::shared_ptr<Request> request);
    QCoro::Task<void> answerFromPdf(std::shared_ptr<Request> request);
    QCoro::Task<void> answerFromMemory(std::shared_ptr<Request> request);
    // Streams the model over `messages` into the request's answer; `keep` runs on the entry after
    // every piece.
    QCoro::Task<QString> streamAnswer(std::shared_ptr<Request> request, QList<llm::ChatMessage> messages,
                                      std::function<void(NoteChatEntry &)> keep);
    // Streams an answer to the request's question after the conversation so far, with `grounding`
    // (what a search found) as the first message when there is one.
    QCoro::Task<QString> streamInConversation(std::shared_ptr<Request> request,
                                              std::optional<llm::ChatMessage> grounding,
                                              std::function<void(NoteChatEntry &)> keep);
    // Ends the request with its answer recorded and kept in the conversation memory.
    void finishWithMemory(const std::shared_ptr<Request> &request, const QString &answer);
    QCoro::Task<void> saveExchange(std::shared_ptr<Request> request);
    void endRequest(const std::shared_ptr<Request> &request);
    void failRequest(const std::shared_ptr<Request> &request, const QString &answer, bool showBar);

    // The entry with this id, or null when it is no longer shown (a new chat or another room).
    NoteChatEntry *entry(quint64 id);
    void updateEntry(quint64 id, const std::function<void(NoteChatEntry &)> &change);
    quint64 append(NoteChatEntry entry);
    std::shared_ptr<llm::ChatModel> requireChat() const;
    std::shared_ptr<llm::ConversationBufferMemory> requireMemory() const;
    QList<llm::ChatMessage> history() const;

    ProviderContainer &m_providers;
    std::optional<QString> m_noteId;
    std::optional<QString> m_pdfId;

    QList<NoteChatEntry> m_messages;
    std::shared_ptr<llm::ChatModel> m_chat;
    std::shared_ptr<llm::ConversationBufferMemory> m_memory;
    std::optional<QString> m_currentChatRoomId;
    QString m_selectedModel = defaultModel;
    ChatService m_chatService;
    bool m_isWebSearchMode = false;
    bool m_isNoteSearchMode = false;
    bool m_isSpaceSearchMode = false;
    QStringList m_selectedSpaceIds;
    ContextType m_contextType = ContextType::none;
    std::optional<NoteModel> m_currentNote;
    std::optional<QJsonObject> m_currentPdf;
    int m_pendingRequests = 0;
    std::optional<ProgressInfo> m_currentProgress;
    bool m_isWebSearchLoading = false;
    bool m_isGeneratingMindMap = false;
    quint64 m_nextEntryId = 1;
};

} // namespace hl
