/*
 * Holds the state of one chat: the entries on screen, the memory given to the model, the current
 * room and the search mode. Entries and memory are separate, so each operation that changes chats
 * has to renew both. startModel() creates the model and the memory; until it has run,
 * requireChat() and requireMemory() throw. The coroutines hold a shared pointer to the
 * conversation across their awaits, so it must be owned by a std::shared_ptr. changed() announces
 * state, while the entry signals announce single rows or a reset of the list.
 */
#include "features/ai/view_models/chat_conversation.h"

#include "base/error/app_exception.h"
#include "base/error/exception_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/ai/models/llm_chat_message_model.h"
#include "features/ai/services/chat_initialization_service.h"
#include "features/ai/services/chat_service.h"
#include "features/ai/services/llm_model_service.h"
#include "features/ai/services/markmap_service.h"
#include "features/ai/view_models/llm_chat_meesage_view_model.h"
#include "features/ai/view_models/llm_chat_room_view_model.h"
#include "llm/providers/llm_endpoints.h"

#include <algorithm>

namespace hl {

const QString ChatConversation::defaultModel = QStringLiteral("OpenAI-oss-120B");

ChatConversation::ChatConversation(ProviderContainer &providers, ConversationNotes notes)
    : m_providers(providers)
    , m_notes(std::move(notes))
    , m_chatService(std::make_unique<ChatService>(providers.read(webChatBaseUrlProvider), &providers))
{
}

ChatConversation::~ChatConversation() = default;

QList<llm::ChatMessage> ChatConversation::memoryHistory() const
{
    // Before a model has started this gives an empty history, where requireMemory() would throw.
    return m_memory ? m_memory->messages() : QList<llm::ChatMessage>();
}

// Only stores the pair. The memory in use does not change until the next seedMemory(), which comes
// with a model start, a reset or a rebuild from stored messages.
void ChatConversation::setMemoryContext(const QString &input, const QString &output)
{
    m_contextInput = input;
    m_contextOutput = output;
}

void ChatConversation::seedMemory(llm::ConversationBufferMemory &memory) const
{
    // The output alone decides: a context with an empty input is still seeded, one with an empty
    // output is not.
    if (m_contextOutput.isEmpty())
        return;
    memory.saveContext({{QStringLiteral("input"), m_contextInput}},
                       {{QStringLiteral("output"), m_contextOutput}});
}

// Clearing also removes the seeded context, so it is put back afterwards as the first exchange.
void ChatConversation::resetMemory()
{
    if (!m_memory)
        return;
    m_memory->clear();
    seedMemory(*m_memory);
}

// Returns a share, so a caller still using the model keeps it alive when startModel() replaces
// m_chat.
std::shared_ptr<llm::ChatModel> ChatConversation::requireChat() const
{
    if (!m_chat)
        throw AppException(QStringLiteral("The chat model is not ready; choose a model again."));
    return m_chat;
}

std::shared_ptr<llm::ConversationBufferMemory> ChatConversation::requireMemory() const
{
    if (!m_memory)
        throw AppException(QStringLiteral("The conversation memory is not ready; choose a model again."));
    return m_memory;
}

QCoro::Task<void> ChatConversation::startModel(QString userId)
{
    // Keeps this object alive while the coroutine is suspended, even if its last outside owner
    // lets go.
    const auto guard = shared_from_this();
    // The key is fetched before any member changes, so a failure leaves the previous model and
    // memory in place.
    const QString apiKey = co_await apiKeyFor(userId, m_selectedModel);
    m_chat = LLMModelService::createChatModel(*m_providers.read(llm::llmEndpointsProvider), apiKey,
                                              m_selectedModel);
    // A new buffer takes the place of the old one and earlier exchanges are not carried over,
    // though the entries on screen stay.
    m_memory = std::make_shared<llm::ConversationBufferMemory>(ChatInitializationService::initializeMemory());
    seedMemory(*m_memory);
    // Sent before the room list loads, so views learn of the ready model without waiting for it.
    Q_EMIT changed();
    co_await m_providers.notifier(llmChatRoomProvider)->loadChatRooms(userId);
}

// Records the name only; the model in use stays until startModel() runs. An empty name is refused
// and changes nothing.
bool ChatConversation::chooseModel(const QString &displayName)
{
    if (displayName.isEmpty())
        return false;
    m_selectedModel = displayName;
    Q_EMIT changed();
    return true;
}

// Rebuilds the memory from the room's stored messages. When signed out or without a room there is
// nothing to read from, and the memory stays as it is.
QCoro::Task<void> ChatConversation::_preserveMemoryOnModeSwitch()
{
    const auto guard = shared_from_this();
    const std::optional<QString> userId = co_await currentUserId();
    if (!userId || !m_currentChatRoomId)
        co_return;
    // Loading comes before clear(), so a failed load leaves the memory intact. No await follows,
    // so no other coroutine on this thread can see the memory half filled.
    const QList<LlmChatMessageModel> stored = co_await storedMessages(*m_currentChatRoomId, *userId);
    const std::shared_ptr<llm::ConversationBufferMemory> memory = requireMemory();
    memory->clear();
    seedMemory(*memory);
    replay(*memory, stored);
}

// Memory takes whole exchanges only. For Human A, Human B, AI C, AI D it saves the pair B and C: B
// replaces the unanswered A, and D has no question left to answer.
void ChatConversation::replay(llm::ConversationBufferMemory &memory, const QList<LlmChatMessageModel> &stored)
{
    std::optional<QString> pending;
    for (const LlmChatMessageModel &message : stored) {
        if (message.role == u"Human") {
            pending = message.content;
        } else if (message.role == u"AI" && pending) {
            memory.saveContext({{QStringLiteral("input"), *pending}},
                               {{QStringLiteral("output"), message.content}});
            pending.reset();
        }
    }
}

QCoro::Task<QList<LlmChatMessageModel>> ChatConversation::storedMessages(QString roomId, QString userId)
{
    QList<LlmChatMessageModel> stored =
        co_await m_providers.notifier(llmChatMessagesProvider)->loadMessages(roomId, userId);
    // A message without a time compares as an invalid QDateTime, which sorts before every valid
    // one. The stable sort keeps the loaded order for equal times, so a question and answer
    // stamped alike are not swapped by it.
    std::stable_sort(stored.begin(), stored.end(),
                     [](const LlmChatMessageModel &a, const LlmChatMessageModel &b) {
                         return a.createdAt.value_or(QDateTime()) < b.createdAt.value_or(QDateTime());
                     });
    co_return stored;
}

QCoro::Task<void> ChatConversation::_toggleWebSearchMode()
{
    const auto guard = shared_from_this();
    // Runs before the flag changes, so if the rebuild throws, the mode stays as it was and no
    // signal is sent.
    co_await _preserveMemoryOnModeSwitch();
    m_isWebSearchMode = !m_isWebSearchMode;
    // The three search modes exclude each other. Turning this one on clears the other two; turning
    // it off leads to plain chat.
    if (m_isWebSearchMode) {
        m_isNoteSearchMode = false;
        m_isSpaceSearchMode = false;
    }
    Q_EMIT changed();
}

QCoro::Task<void> ChatConversation::_toggleNoteSearchMode()
{
    const auto guard = shared_from_this();
    // Same order as for web search: rebuild first, then flip the flag and clear the other modes.
    co_await _preserveMemoryOnModeSwitch();
    m_isNoteSearchMode = !m_isNoteSearchMode;
    if (m_isNoteSearchMode) {
        m_isWebSearchMode = false;
        m_isSpaceSearchMode = false;
    }
    Q_EMIT changed();
}

QCoro::Task<void> ChatConversation::_toggleSpaceSearchMode(SpacePicker pickSpaces)
{
    const auto guard = shared_from_this();
    co_await _preserveMemoryOnModeSwitch();
    // Turning the mode off asks nothing and leaves m_selectedSpaceIds as it is; turning it on asks
    // for the spaces anew.
    if (m_isSpaceSearchMode) {
        m_isSpaceSearchMode = false;
    } else {
        // A copy: another screen's picker empties its shared list, which must not empty this choice.
        const std::optional<QStringList> chosen = co_await pickSpaces();
        // A cancelled or empty choice keeps the previous mode and spaces, since no flag has been
        // touched yet.
        if (!chosen || chosen->isEmpty())
            co_return;
        m_selectedSpaceIds = *chosen;
        m_isSpaceSearchMode = true;
        m_isWebSearchMode = false;
        m_isNoteSearchMode = false;
    }
    Q_EMIT changed();
}

void ChatConversation::_startNewChat()
{
    // Without a room id the next ensureChatRoom() creates a new room. Dropping the id also stops a
    // room that is still loading, at the check in _selectExistingChatRoom().
    m_currentChatRoomId.reset();
    m_isWebSearchMode = false;
    m_isNoteSearchMode = false;
    m_isSpaceSearchMode = false;
    m_selectedSpaceIds = QStringList();
    // The model is kept; its memory goes back to the seeded context alone.
    resetMemory();
    clearEntries();
    Q_EMIT changed();
}

QCoro::Task<void> ChatConversation::_selectExistingChatRoom(QString roomId)
{
    const auto guard = shared_from_this();
    const std::optional<QString> userId = co_await currentUserId();
    if (!userId)
        co_return;
    // Set before the messages load, because the loop below compares it with roomId to notice that
    // the user has moved on.
    m_currentChatRoomId = roomId;
    clearEntries();
    Q_EMIT changed();

    const QList<LlmChatMessageModel> stored = co_await storedMessages(roomId, *userId);
    const std::shared_ptr<llm::ConversationBufferMemory> memory = requireMemory();
    memory->clear();
    seedMemory(*memory);
    // Pairs questions and answers as replay() does, but inside the loop, so that entries and
    // memory grow together and stop together.
    std::optional<QString> pending;
    for (const LlmChatMessageModel &message : stored) {
        const bool isAnswer = message.role == u"AI";
        // Any role other than "AI" is shown as Human, yet only an exact "Human" becomes a question
        // in the memory.
        ChatEntry shown{.role = isAnswer ? ChatEntry::Role::AI : ChatEntry::Role::Human,
                        .text = message.content};
        // One list is enough to attach link data; the missing one counts as empty.
        if (isAnswer && (message.referencedUrls || message.searchResultUrls)) {
            ChatResponse urls;
            for (const QJsonValue &url : message.referencedUrls.value_or(QJsonArray()))
                urls.referencedUrls.append(UrlInfo::fromJson(url.toObject()));
            for (const QJsonValue &url : message.searchResultUrls.value_or(QJsonArray()))
                urls.searchResultUrls.append(UrlInfo::fromJson(url.toObject()));
            shown.urlData = urls;
        }
        if (isAnswer && message.referencedNotes) {
            ChatResponseWithNotes noteData{.ai = message.content};
            for (const QJsonValue &reference : *message.referencedNotes) {
                const QString noteId = reference.toObject().value(u"id").toString();
                // A note deleted (or made private) since the answer is left out, not the whole room.
                std::optional<NoteReference> note;
                // The try covers a single note, so one failed lookup costs that reference and not
                // the rest of the answer.
                try {
                    note = co_await m_notes.reference(noteId);
                } catch (...) {
                    printWarning(u"Referenced note " + noteId + u" is gone: " +
                                 exceptionText(std::current_exception()));
                }
                if (note)
                    noteData.notes.append(*note);
            }
            // Attached even when none of the notes could be loaded, so the entry still carries
            // note data with an empty list.
            shown.noteData = noteData;
        }
        // Stands after this message's last await and directly before the append, so a stale
        // message cannot slip into the newly opened chat.
        if (m_currentChatRoomId != roomId)
            co_return; // another room or a new chat was opened meanwhile
        append(shown);
        if (message.role == u"Human") {
            pending = message.content;
        } else if (isAnswer && pending) {
            memory->saveContext({{QStringLiteral("input"), *pending}},
                                {{QStringLiteral("output"), message.content}});
            pending.reset();
        }
    }
}

// Does nothing when a room is already open, so it can be called before each message; the title
// matters only for the call that creates the room.
QCoro::Task<void> ChatConversation::ensureChatRoom(QString userId, QString title)
{
    const auto guard = shared_from_this();
    if (m_currentChatRoomId)
        co_return;
    const QString roomId = co_await m_providers.notifier(llmChatRoomProvider)->createChatRoom(userId, title);
    // Assigned only after creation succeeds, so after a failure the next call tries again.
    m_currentChatRoomId = roomId;
    Q_EMIT changed();
}

QCoro::Task<void> ChatConversation::openMindMap(QString answerText)
{
    const auto guard = shared_from_this();
    // Both outcomes must reach the reset at the end. For that reason the steps that can fail,
    // including the check for a signed-in user, sit inside the try.
    m_isGeneratingMindMap = true;
    Q_EMIT changed();
    try {
        const std::optional<QString> userId = co_await currentUserId();
        if (!userId)
            throw AppException(QStringLiteral("User not logged in"));
        const QString apiKey = co_await apiKeyFor(*userId, m_selectedModel);
        const std::shared_ptr<MarkmapService> markmap = m_providers.read(markmapServiceProvider);
        co_await markmap->openMarkmap(answerText, apiKey, m_selectedModel);
        Q_EMIT messageBar(Notice::success(QStringLiteral(
                              "🧠 마인드맵이 새 창에서 열렸습니다! (AI 최적화 완료)")),
                          3000);
    } catch (...) {
        // The cause goes to the log only; the user gets a general notice.
        printWarning(u"Error making the mind map: " + exceptionText(std::current_exception()));
        Q_EMIT messageBar(
            Notice::failure(QStringLiteral("마인드맵을 만들지 못했습니다. 잠시 후 다시 시도해 주세요.")), 4000);
    }
    m_isGeneratingMindMap = false;
    Q_EMIT changed();
}

// Waits for the auth state to be known; an empty result means that nobody is signed in.
QCoro::Task<std::optional<QString>> ChatConversation::currentUserId()
{
    const std::optional<backend::User> user = co_await m_providers.future(authStateProvider);
    if (!user)
        co_return std::nullopt;
    co_return user->id();
}

QCoro::Task<QString> ChatConversation::apiKeyFor(QString userId, QString model)
{
    std::optional<UserProfileModel> profile;
    try {
        profile = co_await m_providers.future(usersProvider(userId));
    } catch (...) {
        // Replaces whatever the profile lookup threw with one fixed message. getApiKey() is
        // outside the try, so its own errors reach the caller unchanged.
        throw AppException(QStringLiteral("User profile not loaded"));
    }
    const QString apiKey = co_await LLMModelService::getApiKey(m_providers, model, *profile);
    co_return apiKey;
}

// With entries 4 and 5 in the list, id 5 gives row 1. Id 2 gives -1, because the search stops at
// entry 4, whose id differs.
int ChatConversation::rowOf(quint64 id) const
{
    // Ids grow with every append, so the entries are sorted by them.
    const auto found =
        std::lower_bound(m_messages.cbegin(), m_messages.cend(), id,
                         [](const ChatEntry &entry, quint64 wanted) { return entry.id < wanted; });
    return found != m_messages.cend() && found->id == id ? int(found - m_messages.cbegin()) : -1;
}

// An entry that has since been cleared is skipped without a signal, so a late update is harmless.
// The callback edits the entry in place; it must leave the id alone, since rowOf() relies on the
// order, and must not add or clear entries.
void ChatConversation::updateEntry(quint64 id, const std::function<void(ChatEntry &)> &change)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    change(m_messages[row]);
    Q_EMIT entryChanged(row);
}

quint64 ChatConversation::append(ChatEntry entry)
{
    // Replaces any id the caller has set. Callers keep the returned id rather than a row, because
    // rows start again after a reset.
    entry.id = m_nextEntryId++;
    m_messages.append(std::move(entry));
    Q_EMIT entryAppended(int(m_messages.size() - 1));
    return m_messages.constLast().id;
}

void ChatConversation::clearEntries()
{
    // m_nextEntryId is not reset, so an id from the cleared list cannot match a later entry. The
    // memory is untouched; callers renew it themselves.
    m_messages.clear();
    Q_EMIT entriesReset();
}

} // namespace hl

#include "moc_chat_conversation.cpp"
