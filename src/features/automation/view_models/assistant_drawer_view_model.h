#pragma once

#include "features/ai/models/progress_info.h"
#include "features/ai/services/chat_service.h"
#include "features/automation/models/assistant_action.h"
#include "features/automation/view_models/assistant_entry.h"
#include "features/automation/view_models/custom_script_edit_view_model.h"
#include "llm/chat_model.h"
#include "llm/memory/conversation_buffer_memory.h"
#include "llm/messages/chat_message.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace hl {

class ProviderContainer;
struct LlmChatMessageModel;

// The state and operations of the coding assistant beside the cell editor: the model and the
// conversation memory, the chat rooms, the four ways of answering (coding, web, notes, spaces), the
// actions the model asks for on the editor's cells, and the feed of the editor's runs. It lives as
// long as its drawer and longer while an operation still runs (make it with std::make_shared).
//
// Code written by the model changes or runs nothing until the user has seen it and agreed: every
// action that writes or runs code goes through the confirmation the drawer supplies, and without one
// it is declined.
class AssistantDrawerViewModel : public QObject, public std::enable_shared_from_this<AssistantDrawerViewModel>
{
    Q_OBJECT
public:
    using Confirm = std::function<QCoro::Task<bool>(AssistantConfirmation)>;
    using SpacePicker = std::function<QCoro::Task<std::optional<QStringList>>()>;

    static const QString defaultModel;
    static constexpr int recentResultLimit = 10;

    AssistantDrawerViewModel(ProviderContainer &providers, CustomScriptEditViewModel &editor);

    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    const QList<AssistantEntry> &messages() const { return m_messages; }
    QString selectedModel() const { return m_selectedModel; }
    std::optional<QString> currentChatRoomId() const { return m_currentChatRoomId; }
    bool isInitialized() const { return m_isInitialized; }
    bool isChatRoomCreated() const { return m_isChatRoomCreated; }
    bool isProcessingActions() const { return m_isProcessingActions; }
    bool isWebSearchMode() const { return m_isWebSearchMode; }
    bool isNoteSearchMode() const { return m_isNoteSearchMode; }
    bool isSpaceSearchMode() const { return m_isSpaceSearchMode; }
    bool isAnswerComplete() const { return m_pendingRequests == 0; }
    std::optional<ProgressInfo> currentProgress() const { return m_currentProgress; }
    bool isWebSearchLoading() const { return m_isWebSearchLoading; }
    bool isGeneratingMindMap() const { return m_isGeneratingMindMap; }
    // The editor's latest runs, oldest first, at most recentResultLimit of them.
    const QList<ExecutionResult> &recentExecutionResults() const { return m_recentResults; }
    QList<llm::ChatMessage> memoryHistory() const;
    // The input's hint for the current conversation and mode.
    QString placeholderText() const;

    // The chat model, a fresh memory and the user's rooms; the drawer is ready afterwards.
    QCoro::Task<void> _initializeChat();
    // Answers one question; returns when the request has ended, however it ended.
    QCoro::Task<void> _onSubmitted(QString text);
    QCoro::Task<void> _toggleWebSearchMode();
    QCoro::Task<void> _toggleNoteSearchMode();
    QCoro::Task<void> _toggleSpaceSearchMode(SpacePicker pickSpaces);
    QCoro::Task<void> changeModel(QString displayName);
    void _startNewChat();
    QCoro::Task<void> _selectExistingChatRoom(QString roomId);
    QCoro::Task<void> openMindMap(QString answerText);
    // Carries out the action blocks of a whole answer in order, each after the user's consent.
    QCoro::Task<void> _processCodeActions(QString answer);
    QString _buildSystemPrompt() const;
    void _addSystemMessage(const QString &text);

Q_SIGNALS:
    void changed();
    void messageBar(const QString &text, int milliseconds, bool failed);

private:
    struct Request;
    enum class Way { Web, Note, Space, Coding };

    void onExecutionReported(const ExecutionResult &result);
    // What the user is asked before the action, or none when it writes and runs nothing.
    std::optional<AssistantConfirmation> confirmationFor(const AssistantAction &action) const;
    QCoro::Task<void> carryOut(AssistantAction action);
    // Every action but running code directly, once agreed to.
    void apply(const AssistantAction &action);
    QCoro::Task<bool> confirm(AssistantConfirmation confirmation);
    QCoro::Task<void> _createChatRoomIfNeeded(QString userId);
    QCoro::Task<void> _preserveMemoryOnModeSwitch();
    QCoro::Task<QList<LlmChatMessageModel>> storedMessages(QString roomId, QString userId);
    QCoro::Task<std::optional<QString>> currentUserId();
    QCoro::Task<QString> apiKeyFor(QString userId);

    QCoro::Task<void> answerFromWeb(std::shared_ptr<Request> request);
    QCoro::Task<void> answerFromNotes(std::shared_ptr<Request> request);
    QCoro::Task<void> answerFromSpaces(std::shared_ptr<Request> request);
    QCoro::Task<void> answerByCoding(std::shared_ptr<Request> request);
    // Streams the model over `messages`; `show` turns the text so far into what the entry shows.
    QCoro::Task<QString> streamAnswer(std::shared_ptr<Request> request, QList<llm::ChatMessage> messages,
                                      std::function<void(AssistantEntry &, const QString &)> show);
    void endRequest(const std::shared_ptr<Request> &request);
    void failRequest(const std::shared_ptr<Request> &request, const QString &answer);

    AssistantEntry *entry(quint64 id);
    void updateEntry(quint64 id, const std::function<void(AssistantEntry &)> &change);
    quint64 append(AssistantEntry entry);
    std::shared_ptr<llm::ChatModel> requireChat() const;
    std::shared_ptr<llm::ConversationBufferMemory> requireMemory() const;

    ProviderContainer &m_providers;
    QPointer<CustomScriptEditViewModel> m_editor;
    Confirm m_confirm;

    QList<AssistantEntry> m_messages;
    std::shared_ptr<llm::ChatModel> m_chat;
    std::shared_ptr<llm::ConversationBufferMemory> m_memory;
    std::optional<QString> m_currentChatRoomId;
    QString m_selectedModel = defaultModel;
    bool m_isInitialized = false;
    bool m_isChatRoomCreated = false;
    bool m_isProcessingActions = false;
    bool m_isWebSearchMode = false;
    bool m_isNoteSearchMode = false;
    bool m_isSpaceSearchMode = false;
    QStringList m_selectedSpaceIds;
    ChatService m_chatService;
    int m_pendingRequests = 0;
    std::optional<ProgressInfo> m_currentProgress;
    bool m_isWebSearchLoading = false;
    bool m_isGeneratingMindMap = false;
    QList<ExecutionResult> m_recentResults;
    quint64 m_nextEntryId = 1;
};

} // namespace hl
