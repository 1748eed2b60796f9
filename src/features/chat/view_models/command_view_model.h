#pragma once

#include "backend/auth/user.h"
#include "base/error/notice.h"
#include "base/state/subscription.h"
#include "features/accounts/models/user_profile_model.h"
#include "features/ai/models/chat_response.h"
#include "features/ai/models/chat_response_with_notes.h"
#include "features/ai/models/llm_chat_message_model.h"
#include "features/ai/models/progress_info.h"
#include "features/chat/models/chat_message_entry.h"
#include "llm/chat_model.h"
#include "llm/memory/conversation_buffer_memory.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace hl {

class ChatService;
class MarkmapService;
class ProviderContainer;

// The state of the AI chat page and the road of a question: the conversation, the memory handed to
// the model, the open room, the chosen model and the search modes (web, notes, spaces, or general).
// One per page; it reads and changes the AI, notes and accounts providers of the page's container.
// Held by a shared pointer: every operation keeps it alive until it ends, so a page closed mid-answer
// never leaves a coroutine on a deleted object.
class CommandViewModel : public QObject, public std::enable_shared_from_this<CommandViewModel>
{
    Q_OBJECT
public:
    // What a failed start, save, new room or opening of a room says, before the error.
    static const QString startFailedText;
    static const QString saveFailedText;
    static const QString newChatFailedText;
    static const QString openFailedText;
    static const QString modelNotChangedText;
    // What the page says in place of its content when its first read failed.
    static const QString startUnreadText;
    // Opens the space picker and gives the ids chosen, or none when it was dismissed.
    using SpacePicker = std::function<QCoro::Task<std::optional<QStringList>>()>;

    static std::shared_ptr<CommandViewModel> create(ProviderContainer &providers);
    ~CommandViewModel() override;

    // ---- State ----
    const QList<ChatMessageEntry> &messages() const { return m_messages; }
    const std::optional<QString> &currentChatId() const { return m_currentChatId; }
    // Where the page's start stands: reading the profile it needs, failed to (the page says
    // startUnreadText and offers to read again through _asyncInit), or ready to take questions.
    enum class Start { Loading, Failed, Ready };
    Start start() const { return m_start; }
    const QString &selectedModel() const { return m_selectedModel; }
    bool isWebSearchMode() const { return m_isWebSearchMode; }
    bool isNoteSearchMode() const { return m_isNoteSearchMode; }
    bool isSpaceSearchMode() const { return m_isSpaceSearchMode; }
    const QStringList &selectedSpaceIds() const { return m_selectedSpaceIds; }
    bool isCurrentChatSaved() const { return m_isCurrentChatSaved; }
    bool isResponseComplete() const { return m_isResponseComplete; }
    // A question is on its way (from acceptance until its answer is saved or failed); the page takes
    // no second one meanwhile.
    bool isBusy() const { return m_isBusy; }
    bool isWebSearching() const { return m_isWebSearching; }
    const std::optional<ProgressInfo> &currentProgress() const { return m_currentProgress; }
    const std::optional<ChatResponse> &currentUrlData() const { return m_currentUrlData; }
    const std::optional<ChatResponseWithNotes> &currentNoteData() const { return m_currentNoteData; }
    bool isGeneratingMindMap() const { return m_isGeneratingMindMap; }
    // The chat model and memory in use; empty until start-up built them.
    std::shared_ptr<llm::ConversationBufferMemory> memory() const { return m_memory; }

    // ---- Panels ----
    bool showUrlPanel() const { return m_showUrlPanel; }
    bool showNotePanel() const { return m_showNotePanel; }
    bool showSpacePanel() const { return m_showSpacePanel; }
    bool isSpacePanelCollapsed() const { return m_isSpacePanelCollapsed; }
    bool showWebContentPanel() const { return m_showWebContentPanel; }
    bool isWebContentPanelCollapsed() const { return m_isWebContentPanelCollapsed; }
    // The close actions of the reference panels; the web-content panel waits for the next mode switch.
    void setShowUrlPanel(bool show);
    void setShowNotePanel(bool show);
    // An answer's sources and referenced-notes buttons: the one panel opens, the others close.
    void showUrlSources(ChatResponse data);
    void showNoteSources(ChatResponseWithNotes data);
    // Present exactly in note mode or with no mode, while no reference panel is open.
    void _updateWebContentPanelVisibility();
    void setSpacePanelCollapsed(bool collapsed);
    void setWebContentPanelCollapsed(bool collapsed);

    // ---- Rooms (sidebar) ----
    bool isMultiSelectMode() const { return m_isMultiSelectMode; }
    const QSet<QString> &selectedChatRoomIds() const { return m_selectedChatRoomIds; }
    void setMultiSelectMode(bool on);
    void setRoomTicked(const QString &chatId, bool ticked);
    // The header's star: flips the open room's saved flag once the backend took it; a refusal goes to
    // the message bar.
    QCoro::Task<void> toggleCurrentChatSaved();
    // Empties the page and creates a room "New Chat" to hold the next question. A room that cannot
    // be created leaves the page without one, so the next question tries again; the message bar says
    // why.
    QCoro::Task<void> startNewChat();
    QCoro::Task<void> renameChatRoom(QString chatId, QString title);
    // Deletes the room; the open one leaves the page empty. Failures reach the caller.
    QCoro::Task<void> deleteChatRoom(QString chatId);
    // Deletes the rooms all at once and gives the ids whose deletion failed, in the set's order.
    // The open room, when among them, leaves the page first.
    QCoro::Task<QStringList> deleteChatRooms(QSet<QString> chatIds);

    // ---- Operations ----
    // Start-up, and the page's "다시 시도" after it failed: reads the profile (again, when its last
    // read failed), builds the chat model and loads the rooms. Never throws. A profile that cannot be
    // read leaves the page Failed; any later failure goes to the message bar as startFailedText,
    // and the page is Ready all the same.
    QCoro::Task<void> _asyncInit();
    // Reloads the rooms, builds the chat model of the selected name and a fresh memory holding the
    // page's exchanges. Failures reach the caller and leave the previous model and memory in use.
    QCoro::Task<void> _initializeChat();
    // The model dropdown's choice. A model that cannot be built (no key) puts the previous name back
    // and says why.
    QCoro::Task<void> selectModel(QString displayName);
    // Shows a stored room. An opening overtaken by another one stops adding entries; one that fails
    // says why in the message bar.
    QCoro::Task<void> _onChatRoomSelected(QString chatId);
    // Rebuilds the memory from the open room's stored messages.
    QCoro::Task<void> _preserveMemoryOnModeSwitch();

    void setSpacePicker(SpacePicker picker) { m_spacePicker = std::move(picker); }
    QCoro::Task<void> toggleWebSearch();
    QCoro::Task<void> toggleNoteSearch();
    // Off when on; otherwise opens the picker and turns space mode on for a non-empty choice.
    QCoro::Task<void> toggleSpaceSearch();
    // The "Spaces" tile: the picker, also while space mode is on.
    QCoro::Task<void> _showSpaceDialog();

    // Answers one question; returns when its request has ended. Refused while another one runs.
    QCoro::Task<void> _onSubmitted(QString text);
    QCoro::Task<void> _updateChatRoomTitle(QString title);

    // The mind map of an answer, through the app's mind-map window.
    QCoro::Task<void> openMindMap(QString text);

Q_SIGNALS:
    // Flags, modes, model, room or panels changed.
    void changed();
    // The whole conversation was replaced (a room opened, a new chat).
    void messagesReset();
    void messageAppended(int index);
    // Only the last entry changed: a streamed piece, a status or an error.
    void lastMessageChanged();
    void messageBar(const hl::Notice &notice);
    // The input box empties itself, takes focus again, or gets back a question that could not be asked.
    void inputCleared();
    void focusRequested();
    void inputRestored(const QString &text);

private:
    explicit CommandViewModel(ProviderContainer &providers);

    std::optional<backend::User> signedInUser() const;
    std::optional<UserProfileModel> profileOf(const QString &userId) const;
    UserProfileModel requireProfile(const QString &userId) const;
    std::shared_ptr<llm::ChatModel> requireChat() const;
    void leaveRoom();
    void clearSources();
    void applySpaceSelection(const std::optional<QStringList> &ids, bool recomputeVisibility);
    // Keeps the choice of spaces to those the user can still see, saying which left it.
    void followChosenSpaces();
    void dropGoneSpaces();
    void replayMessagesIntoMemory();
    QCoro::Task<ChatMessageEntry> entryFromStored(LlmChatMessageModel message);
    // Fills the page and the memory with the stored messages of the room `generation` opened.
    QCoro::Task<void> showStoredRoom(QString chatId, QString userId, quint64 generation);

    // The answer entry of the running request, while the conversation it was added to is still shown.
    bool ownsLastEntry(quint64 listGeneration) const;
    void setLastEntry(quint64 listGeneration, ChatMessageEntry entry);
    void setLastAnswerText(quint64 listGeneration, const QString &text);
    void endResponse();

    struct Request
    {
        QString text;
        QString userId;
        QString chatId;
        quint64 listGeneration = 0;
    };
    // Each gives the answer record, or none when the mode ended the request itself.
    QCoro::Task<std::optional<LlmChatMessageModel>> webAnswer(Request request);
    QCoro::Task<std::optional<LlmChatMessageModel>> noteAnswer(Request request);
    QCoro::Task<std::optional<LlmChatMessageModel>> spaceAnswer(Request request);
    QCoro::Task<std::optional<LlmChatMessageModel>> generalAnswer(Request request);
    QCoro::Task<QString> streamInto(Request request, QList<llm::ChatMessage> prompt,
                                    std::optional<QList<QJsonObject>> spaceData);
    LlmChatMessageModel answerRecord(const Request &request, const QString &content) const;

    ProviderContainer &m_providers;
    QList<ChatMessageEntry> m_messages;
    std::shared_ptr<llm::ChatModel> m_chat;
    std::shared_ptr<llm::ConversationBufferMemory> m_memory;
    std::optional<QString> m_currentChatId;
    Start m_start = Start::Loading;
    QString m_selectedModel = QStringLiteral("OpenAI-oss-120B");
    std::unique_ptr<ChatService> m_chatService;
    std::shared_ptr<MarkmapService> m_markmap;
    bool m_showUrlPanel = false;
    bool m_showNotePanel = false;
    bool m_showSpacePanel = false;
    bool m_isSpacePanelCollapsed = false;
    bool m_showWebContentPanel = true;
    bool m_isWebContentPanelCollapsed = true;
    std::optional<ChatResponse> m_currentUrlData;
    bool m_isWebSearchMode = false;
    bool m_isNoteSearchMode = false;
    bool m_isCurrentChatSaved = false;
    bool m_isSpaceSearchMode = false;
    // The page's own copy of the picker's choice: reopening the picker elsewhere leaves it alone.
    QStringList m_selectedSpaceIds;
    // The titles of the chosen spaces as last listed, to name one that is gone; and the list's watch,
    // held while there is a choice.
    QHash<QString, QString> m_chosenSpaceTitles;
    Subscription m_visibleSpaces;
    std::optional<ChatResponseWithNotes> m_currentNoteData;
    bool m_isResponseComplete = true;
    bool m_isGeneratingMindMap = false;
    std::optional<ProgressInfo> m_currentProgress;
    bool m_isWebSearching = false;
    bool m_isMultiSelectMode = false;
    QSet<QString> m_selectedChatRoomIds;

    bool m_isBusy = false;
    SpacePicker m_spacePicker;
    // Bumped whenever the conversation is replaced, so a late answer or opening writes nowhere.
    quint64 m_listGeneration = 0;
    // Bumped by every model build, so the latest choice wins.
    quint64 m_chatGeneration = 0;
};

} // namespace hl
