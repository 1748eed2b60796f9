#pragma once

#include "features/ai/models/progress_info.h"
#include "features/ai/view_models/chat_conversation.h"
#include "features/automation/models/assistant_action.h"
#include "features/automation/view_models/assistant_confirmation.h"
#include "features/automation/view_models/custom_script_edit_view_model.h"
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

// The state and operations of the coding assistant beside the cell editor. Its conversation (the
// entries, the model and memory, the modes, the rooms, the web, notes and spaces ways) is a
// ChatConversation; this adds the coding way with its system prompt, the actions the model asks for
// on the editor's cells, and the feed of the editor's runs as notices. It lives as long as its drawer
// and longer while an operation still runs (make it with std::make_shared).
//
// Code written by the model changes or runs nothing until the user has seen it and agreed: every
// action that writes or runs code goes through the confirmation the drawer supplies, and without one
// it is declined.
class AssistantDrawerViewModel : public QObject, public std::enable_shared_from_this<AssistantDrawerViewModel>
{
    Q_OBJECT
public:
    using Confirm = std::function<QCoro::Task<bool>(AssistantConfirmation)>;
    using SpacePicker = ChatConversation::SpacePicker;

    static constexpr int recentResultLimit = 10;

    AssistantDrawerViewModel(ProviderContainer &providers, CustomScriptEditViewModel &editor);

    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // The entries, announced row by row, and the state every panel of a conversation shows.
    const std::shared_ptr<ChatConversation> &conversation() const { return m_conversation; }
    const QList<ChatEntry> &messages() const { return m_conversation->messages(); }
    QString selectedModel() const { return m_conversation->selectedModel(); }
    std::optional<QString> currentChatRoomId() const { return m_conversation->currentChatRoomId(); }
    bool isInitialized() const { return m_isInitialized; }
    bool isChatRoomCreated() const { return m_conversation->currentChatRoomId().has_value(); }
    bool isProcessingActions() const { return m_isProcessingActions; }
    bool isWebSearchMode() const { return m_conversation->isWebSearchMode(); }
    bool isNoteSearchMode() const { return m_conversation->isNoteSearchMode(); }
    bool isSpaceSearchMode() const { return m_conversation->isSpaceSearchMode(); }
    bool isAnswerComplete() const { return m_conversation->isAnswerComplete(); }
    std::optional<ProgressInfo> currentProgress() const { return m_conversation->currentProgress(); }
    bool isWebSearchLoading() const { return m_conversation->isWebSearchLoading(); }
    bool isGeneratingMindMap() const { return m_conversation->isGeneratingMindMap(); }
    // The editor's latest runs, oldest first, at most recentResultLimit of them.
    const QList<ExecutionResult> &recentExecutionResults() const { return m_recentResults; }
    QList<llm::ChatMessage> memoryHistory() const { return m_conversation->memoryHistory(); }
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
    void messageBar(const hl::Notice &notice, int milliseconds);

private:
    enum class Way { Web, Note, Space, Coding };

    void onExecutionReported(const ExecutionResult &result);
    // What the user is asked before the action, or none when it writes and runs nothing.
    std::optional<AssistantConfirmation> confirmationFor(const AssistantAction &action) const;
    QCoro::Task<void> carryOut(AssistantAction action);
    // Every action but running code directly, once agreed to.
    void apply(const AssistantAction &action);
    QCoro::Task<bool> confirm(AssistantConfirmation confirmation);

    QCoro::Task<void> answerBy(std::shared_ptr<ChatRequest> request, Way way);
    QCoro::Task<void> answerByCoding(std::shared_ptr<ChatRequest> request);

    ProviderContainer &m_providers;
    std::shared_ptr<ChatConversation> m_conversation;
    QPointer<CustomScriptEditViewModel> m_editor;
    Confirm m_confirm;
    bool m_isInitialized = false;
    bool m_isProcessingActions = false;
    QList<ExecutionResult> m_recentResults;
};

} // namespace hl
