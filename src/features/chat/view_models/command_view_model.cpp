/*
 * Holds the state of the chat page: the open room and its messages, the chat model and its memory,
 * the search modes and the side panels. Start-up checks the user and profile, then builds the
 * model; opening a room loads its stored messages into both the list and the memory. Methods
 * change the members first and signal afterwards, so a listener reads the new state. Work that
 * waits on a service can be overtaken by a newer choice, so two counters, one for the room and one
 * for the model, let a late result be recognised and dropped. Failures mostly end as a log line
 * plus a notice.
 */
#include "features/chat/view_models/command_view_model.h"

#include "base/async/spawn.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/ai/services/chat_initialization_service.h"
#include "features/ai/services/chat_service.h"
#include "features/ai/services/llm_model_service.h"
#include "features/ai/services/markmap_service.h"
#include "features/ai/view_models/llm_chat_meesage_view_model.h"
#include "features/ai/view_models/llm_chat_room_view_model.h"
#include "features/ai/view_models/web_content_notifier.h"
#include "features/chat/view_models/visible_spaces.h"
#include "features/notes/models/note_reference_of.h"
#include "features/notes/view_models/note_reads.h"
#include "llm/providers/llm_endpoints.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <vector>

namespace hl {

namespace {

QCoro::Task<> cleanUpMindMapFiles(std::shared_ptr<MarkmapService> service)
{
    co_await service->cleanupTempFiles();
}

// Oldest first; a message without a time counts as now.
void sortByCreation(QList<LlmChatMessageModel> &messages)
{
    // Read once, so that the comparisons agree on the time given to undated messages. The stable
    // sort leaves messages with equal times in the order they were loaded.
    const QDateTime now = QDateTime::currentDateTime();
    std::stable_sort(messages.begin(), messages.end(),
                     [&now](const LlmChatMessageModel &a, const LlmChatMessageModel &b) {
                         return a.createdAt.value_or(now) < b.createdAt.value_or(now);
                     });
}

// Pairs every question with the answer after it; an answer without its question is skipped.
class ExchangePairing
{
public:
    explicit ExchangePairing(llm::ConversationBufferMemory *memory) : m_memory(memory) {}

    // A later question replaces one still held, and an answer uses up the question it is paired
    // with. Human A, Human B, AI x, AI y saves only the pair B and x. Other roles are ignored, and
    // without a memory nothing is saved.
    void add(const QString &role, const QString &content)
    {
        if (role == u"Human") {
            m_held = content;
        } else if (role == u"AI" && m_held) {
            if (m_memory)
                m_memory->saveContext({{QStringLiteral("input"), *m_held}},
                                      {{QStringLiteral("output"), content}});
            m_held.reset();
        }
    }

private:
    llm::ConversationBufferMemory *m_memory;
    std::optional<QString> m_held;
};

// An absent array gives an empty list, and a missing or non-text field gives an empty string, so
// odd stored data does not throw here.
QList<UrlInfo> urlInfosOf(const std::optional<QJsonArray> &items)
{
    QList<UrlInfo> infos;
    for (const QJsonValue &item : items.value_or(QJsonArray())) {
        const QJsonObject object = item.toObject();
        infos.append({object.value(u"title").toString(), object.value(u"url").toString(),
                      object.value(u"snippet").toString()});
    }
    return infos;
}

} // namespace

std::shared_ptr<CommandViewModel> CommandViewModel::create(ProviderContainer &providers)
{
    // Deleted from the event loop: the last owner may be a coroutine finishing inside a signal.
    return std::shared_ptr<CommandViewModel>(new CommandViewModel(providers),
                                             [](CommandViewModel *viewModel) { viewModel->deleteLater(); });
}

CommandViewModel::CommandViewModel(ProviderContainer &providers)
    : m_providers(providers)
    , m_chatService(std::make_unique<ChatService>(providers.read(webChatBaseUrlProvider), &providers))
    , m_markmap(providers.read(markmapServiceProvider))
{
}

CommandViewModel::~CommandViewModel()
{
    // The provider container may be gone by now; the service is held here, and the clean-up keeps
    // it alive until it is done.
    spawn(cleanUpMindMapFiles(m_markmap), QStringLiteral("Error cleaning up mind-map files: "));
}

// Throws the sign-in error only when there is no value to fall back on. No value and no error, as
// while still loading, reads the same as signed out: an empty optional.
std::optional<backend::User> CommandViewModel::signedInUser() const
{
    const AsyncValue<std::optional<backend::User>> auth = m_providers.read(authStateProvider);
    if (!auth.hasValue() && auth.hasError())
        std::rethrow_exception(auth.error());
    return auth.valueOrNull().value_or(std::nullopt);
}

std::optional<UserProfileModel> CommandViewModel::profileOf(const QString &userId) const
{
    return m_providers.read(usersProvider(userId)).valueOrNull();
}

// For steps that cannot go on without a profile; profileOf is the variant for callers that handle
// its absence themselves.
UserProfileModel CommandViewModel::requireProfile(const QString &userId) const
{
    std::optional<UserProfileModel> profile = profileOf(userId);
    if (!profile)
        throw AppException(QStringLiteral("User profile not loaded"));
    return *profile;
}

// Both the model and the memory are set near the end of _initializeChat, so this throws until one
// such run has got through.
std::shared_ptr<llm::ChatModel> CommandViewModel::requireChat() const
{
    if (!m_chat || !m_memory)
        throw AppException(QStringLiteral("Chat model is not ready"));
    return m_chat;
}

// ---- Panels and rooms ----

void CommandViewModel::setShowUrlPanel(bool show)
{
    m_showUrlPanel = show;
    Q_EMIT changed();
}

void CommandViewModel::setShowNotePanel(bool show)
{
    m_showNotePanel = show;
    Q_EMIT changed();
}

void CommandViewModel::setSpacePanelCollapsed(bool collapsed)
{
    m_isSpacePanelCollapsed = collapsed;
    Q_EMIT changed();
}

void CommandViewModel::setWebContentPanelCollapsed(bool collapsed)
{
    m_isWebContentPanelCollapsed = collapsed;
    Q_EMIT changed();
}

// The ticks are dropped on entering as well as on leaving the mode, so a selection never carries
// over to the next round.
void CommandViewModel::setMultiSelectMode(bool on)
{
    m_isMultiSelectMode = on;
    m_selectedChatRoomIds.clear();
    Q_EMIT changed();
}

void CommandViewModel::setRoomTicked(const QString &chatId, bool ticked)
{
    if (ticked)
        m_selectedChatRoomIds.insert(chatId);
    else
        m_selectedChatRoomIds.remove(chatId);
    Q_EMIT changed();
}

// Raising the list generation first makes a room load still in flight see that it is outdated and
// stop before it fills the emptied list. The members are cleared before either signal, because
// listeners read them back at once.
void CommandViewModel::leaveRoom()
{
    ++m_listGeneration;
    m_currentChatId.reset();
    m_isCurrentChatSaved = false;
    clearSources();
    m_messages.clear();
    Q_EMIT messagesReset();
    Q_EMIT changed();
}

QCoro::Task<void> CommandViewModel::toggleCurrentChatSaved()
{
    // Keeps the page alive across the awaits; without it the last owner could let go while the
    // coroutine is suspended, and the code after the await would touch a deleted object.
    const auto self = shared_from_this();
    if (!m_currentChatId)
        co_return;
    // Copied, because another room may be opened while the save is under way. The wanted state is
    // fixed here for the same reason.
    const QString chatId = *m_currentChatId;
    const bool saved = !m_isCurrentChatSaved;
    try {
        co_await m_providers.notifier(llmChatRoomProvider)->updateChatRoomSaveStatus(chatId, saved);
    } catch (...) {
        const QString error = errorText(std::current_exception());
        printWarning(QStringLiteral("Error saving chat room: ") + error);
        Q_EMIT messageBar(Notice::failure(saveFailedText));
        co_return;
    }
    // The flag describes the open room, so the result is shown only if that room is still the one
    // that was saved. It changes after the service has accepted it, so a failure needs no
    // rollback.
    if (m_currentChatId == chatId) {
        m_isCurrentChatSaved = saved;
        Q_EMIT changed();
    }
}

QCoro::Task<void> CommandViewModel::startNewChat()
{
    const auto self = shared_from_this();
    // The memory object is emptied rather than replaced, since an answer still streaming may hold
    // the same one.
    if (m_memory)
        m_memory->clear();
    leaveRoom();
    const std::optional<backend::User> user = signedInUser();
    if (!user)
        throw AppException(QStringLiteral("User is not logged in"));
    // Taken after leaveRoom, which raises the counter itself; a value read earlier would never
    // match below.
    const quint64 generation = m_listGeneration;
    QString chatId;
    try {
        chatId = co_await m_providers.notifier(llmChatRoomProvider)
                     ->createChatRoom(user->id(), QStringLiteral("New Chat"));
    } catch (...) {
        const QString error = errorText(std::current_exception());
        printWarning(QStringLiteral("Error starting a new chat: ") + error);
        Q_EMIT messageBar(Notice::failure(newChatFailedText));
        co_return;
    }
    // The new room becomes current only if nothing else was opened or left while it was being
    // created. Otherwise it exists on the service, but the page stays where the user went.
    if (generation == m_listGeneration && !m_currentChatId) {
        m_currentChatId = chatId;
        Q_EMIT changed();
    }
}

QCoro::Task<void> CommandViewModel::renameChatRoom(QString chatId, QString title)
{
    const auto self = shared_from_this();
    co_await m_providers.notifier(llmChatRoomProvider)->updateChatRoomTitle(chatId, title);
}

// The room is left only after the deletion succeeded; an error goes to the caller and the room
// stays open.
QCoro::Task<void> CommandViewModel::deleteChatRoom(QString chatId)
{
    const auto self = shared_from_this();
    co_await m_providers.notifier(llmChatRoomProvider)->deleteChatRoom(chatId);
    if (m_currentChatId == chatId)
        leaveRoom();
}

// Returns the ids that could not be deleted, so an empty list means that all went. The open room,
// if it is among them, is left before the deletions start and therefore also when its own deletion
// fails.
QCoro::Task<QStringList> CommandViewModel::deleteChatRooms(QSet<QString> chatIds)
{
    const auto self = shared_from_this();
    if (m_currentChatId && chatIds.contains(*m_currentChatId))
        leaveRoom();
    // Started together, awaited together: each deletion reports its own outcome.
    const QStringList ids(chatIds.cbegin(), chatIds.cend());
    auto outcomes = std::make_shared<QHash<QString, bool>>();
    // Its arguments live in the coroutine's own frame, and the shared table outlasts whichever
    // deletion ends last. Errors are caught inside, so awaiting one task does not throw and cut
    // off the wait for the others.
    auto deleteOne = [](LlmChatRoomViewModel *rooms, QString id,
                        std::shared_ptr<QHash<QString, bool>> outcomes) -> QCoro::Task<void> {
        try {
            co_await rooms->deleteChatRoom(id);
            outcomes->insert(id, true);
        } catch (...) {
            printWarning(QStringLiteral("Failed to delete chat room ") + id + QStringLiteral(": ") +
                         errorText(std::current_exception()));
            outcomes->insert(id, false);
        }
    };
    std::vector<QCoro::Task<void>> running;
    for (const QString &id : ids)
        running.push_back(deleteOne(m_providers.notifier(llmChatRoomProvider), id, outcomes));
    for (QCoro::Task<void> &task : running)
        co_await task;
    QStringList failed;
    for (const QString &id : ids) {
        if (!outcomes->value(id))
            failed.append(id);
    }
    co_return failed;
}

// The sources of an answer belong to its room: another room, or none, shows none of them.
void CommandViewModel::clearSources()
{
    m_currentUrlData.reset();
    m_currentNoteData.reset();
    m_showUrlPanel = false;
    m_showNotePanel = false;
}

// The web content panel gives way to web search, space search and the two source panels. Note
// search is not in the condition, so switching it on alone leaves the panel visible. Callers must
// set their flags before this, as it reads them and signals at once.
void CommandViewModel::_updateWebContentPanelVisibility()
{
    m_showWebContentPanel = !(m_isWebSearchMode || m_isSpaceSearchMode || m_showUrlPanel || m_showNotePanel);
    Q_EMIT changed();
}

// The URL, note and space panels replace each other, so the two others are closed before the
// visibility is worked out. The data stays stored when the panel is later hidden, until
// clearSources drops it.
void CommandViewModel::showUrlSources(ChatResponse data)
{
    m_currentUrlData = std::move(data);
    m_showUrlPanel = true;
    m_showNotePanel = false;
    m_showSpacePanel = false;
    _updateWebContentPanelVisibility();
}

void CommandViewModel::showNoteSources(ChatResponseWithNotes data)
{
    m_currentNoteData = std::move(data);
    m_showNotePanel = true;
    m_showUrlPanel = false;
    m_showSpacePanel = false;
    _updateWebContentPanelVisibility();
}

// ---- Start-up, model, rooms ----

const QString CommandViewModel::startFailedText =
    QStringLiteral("대화를 준비하지 못했습니다. 잠시 후 다시 시도해 주세요.");
const QString CommandViewModel::saveFailedText =
    QStringLiteral("대화를 저장하지 못했습니다. 연결을 확인하고 다시 시도해 주세요.");
const QString CommandViewModel::newChatFailedText =
    QStringLiteral("새 대화를 만들지 못했습니다. 연결을 확인하고 다시 시도해 주세요.");
const QString CommandViewModel::openFailedText =
    QStringLiteral("대화를 불러오지 못했습니다. 연결을 확인하고 다시 시도해 주세요.");
const QString CommandViewModel::modelNotChangedText =
    QStringLiteral("모델을 바꾸지 못했습니다. 다른 모델을 고르거나 잠시 후 다시 시도해 주세요.");
const QString CommandViewModel::startUnreadText =
    QStringLiteral("채팅 화면을 불러오지 못했습니다.\n잠시 후 다시 시도해 주세요.");

// Runs in two stages with different outcomes. Without a user or profile the start is marked Failed
// and stops; if only the chat model cannot be built, a notice is sent and the page still becomes
// Ready, so that rooms can be read and another model chosen.
QCoro::Task<void> CommandViewModel::_asyncInit()
{
    const auto self = shared_from_this();
    m_start = Start::Loading;
    Q_EMIT changed();
    try {
        const std::optional<backend::User> user = signedInUser();
        if (!user)
            throw AppException(QStringLiteral("User is not logged in"));
        // A profile whose read failed (here or on another page) keeps that error until it is read
        // again; one that has a value serves, whatever a later write left beside it.
        const AsyncValue<UserProfileModel> profile = m_providers.read(usersProvider(user->id()));
        if (profile.hasError() && !profile.hasValue())
            co_await m_providers.notifier(usersProvider(user->id()))->refreshProfile();
        // Checked again after the refresh above, which may already have brought the value; only a
        // profile still without one is waited for.
        if (!m_providers.read(usersProvider(user->id())).hasValue())
            co_await m_providers.future(usersProvider(user->id()));
    } catch (...) {
        printWarning(QStringLiteral("Initialization error: ") + errorText(std::current_exception()));
        m_start = Start::Failed;
        Q_EMIT changed();
        co_return;
    }
    try {
        co_await _initializeChat();
    } catch (...) {
        const QString error = errorText(std::current_exception());
        printWarning(QStringLiteral("Initialization error: ") + error);
        Q_EMIT messageBar(Notice::failure(startFailedText));
    }
    m_start = Start::Ready;
    Q_EMIT changed();
}

// Loads the rooms, fetches the key for the selected model and builds the chat model. Signed out or
// without a profile it logs and returns normally, so callers see no exception; errors from the
// services do reach them.
QCoro::Task<void> CommandViewModel::_initializeChat()
{
    const auto self = shared_from_this();
    const std::optional<backend::User> user = signedInUser();
    if (!user) {
        printWarning(QStringLiteral("User is not logged in"));
        co_return;
    }
    const std::optional<UserProfileModel> profile = profileOf(user->id());
    if (!profile) {
        printWarning(QStringLiteral("User profile not found"));
        co_return;
    }
    // Each run takes the next number. If run 1 is still waiting for its key when run 2 starts, the
    // counter stands at 2 and run 1 leaves without installing its model, whichever finishes first.
    const quint64 generation = ++m_chatGeneration;
    // Copied before the awaits, so that the key and the model built from it belong to the same
    // choice even if the selection changes in between.
    const QString model = m_selectedModel;
    co_await m_providers.notifier(llmChatRoomProvider)->loadChatRooms(user->id());
    const QString apiKey = co_await LLMModelService::getApiKey(m_providers, model, *profile);
    std::shared_ptr<llm::ChatModel> chat =
        LLMModelService::createChatModel(*m_providers.read(llm::llmEndpointsProvider), apiKey, model);
    if (generation != m_chatGeneration)
        co_return; // a later choice is being built
    m_chat = std::move(chat);
    // One memory object for the page's life, so an answer still streaming saves into the one in use.
    if (m_memory)
        *m_memory = ChatInitializationService::initializeMemory();
    else
        m_memory =
            std::make_shared<llm::ConversationBufferMemory>(ChatInitializationService::initializeMemory());
    // The memory was just reset, so the messages on screen are fed back in; otherwise the new
    // model would answer without the conversation so far.
    replayMessagesIntoMemory();
    Q_EMIT focusRequested();
}

// Rebuilds the exchanges from the page's own entries, with no request to the service. The question
// check comes first because only a question has a human text to dereference.
void CommandViewModel::replayMessagesIntoMemory()
{
    ExchangePairing pairing(m_memory.get());
    for (const ChatMessageEntry &entry : std::as_const(m_messages)) {
        if (entry.isQuestion())
            pairing.add(QStringLiteral("Human"), *entry.human);
        else
            pairing.add(QStringLiteral("AI"), entry.ai);
    }
}

QCoro::Task<void> CommandViewModel::selectModel(QString displayName)
{
    const auto self = shared_from_this();
    if (displayName.isEmpty())
        co_return;
    // The new name must be set before _initializeChat, which reads it from the member. The old one
    // is kept for the way back.
    const QString previous = m_selectedModel;
    m_selectedModel = displayName;
    Q_EMIT changed();
    try {
        co_await _initializeChat();
    } catch (...) {
        const QString error = errorText(std::current_exception());
        printWarning(QStringLiteral("Error changing the chat model: ") + error);
        // Goes back only if the failed choice is still the current one, so a newer choice made
        // meanwhile is not overwritten. The chat model needs no rollback, as it is replaced only
        // once the new one has been built.
        if (m_selectedModel == displayName) {
            m_selectedModel = previous;
            Q_EMIT changed();
        }
        Q_EMIT messageBar(Notice::failure(modelNotChangedText));
    }
}

QCoro::Task<ChatMessageEntry> CommandViewModel::entryFromStored(LlmChatMessageModel message)
{
    ChatMessageEntry entry;
    // Any role other than Human is shown as an answer, but sources are attached only to the role
    // AI.
    if (message.role == u"Human")
        entry.human = message.content;
    else
        entry.ai = message.content;
    const bool isAnswer = message.role == u"AI";
    if (isAnswer && (message.referencedUrls || message.searchResultUrls))
        entry.urlData =
            ChatResponse{urlInfosOf(message.referencedUrls), urlInfosOf(message.searchResultUrls)};
    if (isAnswer && message.referencedNotes) {
        ChatResponseWithNotes noteData;
        noteData.ai = message.content;
        const NoteReader notes(m_providers);
        for (const QJsonValue &item : *message.referencedNotes) {
            // Going through a variant accepts an id stored as a number as well as one stored as
            // text: 42 and "42" both become "42".
            const QString noteId = item.toObject().value(u"id").toVariant().toString();
            // The notes are read one after another, which keeps the order of the references. An
            // error here ends the opening of the whole room and is reported by
            // _onChatRoomSelected.
            const NoteModel note = co_await notes.fetchNote(noteId);
            noteData.notes.append(noteReferenceOf(note));
        }
        entry.noteData = std::move(noteData);
    }
    co_return entry;
}

// Empties the list and announces the new room before anything is loaded, so the messages of the
// former room do not stand under the new one. The stored messages follow in showStoredRoom.
QCoro::Task<void> CommandViewModel::_onChatRoomSelected(QString chatId)
{
    const auto self = shared_from_this();
    const quint64 generation = ++m_listGeneration;
    m_currentChatId = chatId;
    clearSources();
    m_messages.clear();
    Q_EMIT messagesReset();
    Q_EMIT changed();

    const std::optional<backend::User> user = signedInUser();
    if (!user)
        throw AppException(QStringLiteral("User is not logged in"));
    const QList<LlmChatModel> rooms =
        m_providers.read(llmChatRoomProvider).valueOrNull().value_or(QList<LlmChatModel>());
    for (const LlmChatModel &room : rooms) {
        if (room.id == chatId) {
            m_isCurrentChatSaved = room.isSave;
            Q_EMIT changed();
        }
    }
    try {
        co_await showStoredRoom(chatId, user->id(), generation);
    } catch (...) {
        const QString error = errorText(std::current_exception());
        printWarning(QStringLiteral("Error opening chat room: ") + error);
        // An error from a room the user has already left is only logged.
        if (generation == m_listGeneration)
            Q_EMIT messageBar(Notice::failure(openFailedText));
    }
}

// The caller passes the generation it was given, and it is compared after each await: once for the
// messages and once per entry, since an entry may fetch notes.
QCoro::Task<void> CommandViewModel::showStoredRoom(QString chatId, QString userId, quint64 generation)
{
    QList<LlmChatMessageModel> stored =
        co_await m_providers.notifier(llmChatMessagesProvider)->loadMessages(chatId, userId);
    if (generation != m_listGeneration)
        co_return;
    sortByCreation(stored);
    // Cleared after the check, so an outdated load does not wipe the memory of the room opened
    // later.
    if (m_memory)
        m_memory->clear();
    ExchangePairing pairing(m_memory.get());
    QList<ChatMessageEntry> entries;
    for (const LlmChatMessageModel &message : std::as_const(stored)) {
        ChatMessageEntry entry = co_await entryFromStored(message);
        if (generation != m_listGeneration)
            co_return; // another room was opened meanwhile
        entries.append(std::move(entry));
        pairing.add(message.role, message.content);
    }
    // One replacement, so that the list can build the newest messages first.
    m_messages = std::move(entries);
    Q_EMIT messagesReset();
}

// Refills the memory from the stored messages of the open room before a search mode changes.
// Signed out or with no room open, the memory is left as it is.
QCoro::Task<void> CommandViewModel::_preserveMemoryOnModeSwitch()
{
    const auto self = shared_from_this();
    const std::optional<backend::User> user = signedInUser();
    if (!user || !m_currentChatId)
        co_return;
    QList<LlmChatMessageModel> stored =
        co_await m_providers.notifier(llmChatMessagesProvider)->loadMessages(*m_currentChatId, user->id());
    // Cleared only once the messages have arrived, so a failed load leaves the former memory
    // intact.
    if (m_memory)
        m_memory->clear();
    sortByCreation(stored);
    ExchangePairing pairing(m_memory.get());
    for (const LlmChatMessageModel &message : std::as_const(stored))
        pairing.add(message.role, message.content);
}

// ---- Search modes ----

QCoro::Task<void> CommandViewModel::toggleWebSearch()
{
    const auto self = shared_from_this();
    // Awaited before the flag flips: if the reload throws, the mode and the panels stay as they
    // were.
    co_await _preserveMemoryOnModeSwitch();
    m_isWebSearchMode = !m_isWebSearchMode;
    // Switching a mode on switches the other two off, so at most one is active. Switching it off
    // leaves them alone, as they were already off.
    if (m_isWebSearchMode) {
        m_isNoteSearchMode = false;
        m_isSpaceSearchMode = false;
        m_showSpacePanel = false;
        m_providers.notifier(webContentProvider)->clearWebContents();
    }
    _updateWebContentPanelVisibility();
    Q_EMIT changed();
}

QCoro::Task<void> CommandViewModel::toggleNoteSearch()
{
    const auto self = shared_from_this();
    co_await _preserveMemoryOnModeSwitch();
    m_isNoteSearchMode = !m_isNoteSearchMode;
    if (m_isNoteSearchMode) {
        m_isWebSearchMode = false;
        m_isSpaceSearchMode = false;
        m_showSpacePanel = false;
        m_providers.notifier(webContentProvider)->clearWebContents();
    }
    _updateWebContentPanelVisibility();
    Q_EMIT changed();
}

// Switching off takes effect at once, while switching on depends on the picker. Until spaces are
// chosen the current mode stays, so a cancelled dialog changes nothing.
QCoro::Task<void> CommandViewModel::toggleSpaceSearch()
{
    const auto self = shared_from_this();
    co_await _preserveMemoryOnModeSwitch();
    if (m_isSpaceSearchMode) {
        m_isSpaceSearchMode = false;
        m_showSpacePanel = false;
        _updateWebContentPanelVisibility();
        m_providers.notifier(webContentProvider)->clearWebContents();
        Q_EMIT changed();
        co_return;
    }
    if (!m_spacePicker)
        co_return;
    const std::optional<QStringList> ids = co_await m_spacePicker();
    applySpaceSelection(ids, true);
}

// Chooses spaces directly, whatever the mode; unlike the toggle it neither reloads the memory nor
// recomputes the web content panel.
QCoro::Task<void> CommandViewModel::_showSpaceDialog()
{
    const auto self = shared_from_this();
    if (!m_spacePicker)
        co_return;
    const std::optional<QStringList> ids = co_await m_spacePicker();
    applySpaceSelection(ids, false);
}

void CommandViewModel::applySpaceSelection(const std::optional<QStringList> &ids, bool recomputeVisibility)
{
    // No list and an empty list are treated alike: the former selection and mode remain.
    if (!ids || ids->isEmpty())
        return;
    m_selectedSpaceIds = *ids;
    followChosenSpaces();
    m_isSpaceSearchMode = true;
    m_showSpacePanel = true;
    m_isWebSearchMode = false;
    m_isNoteSearchMode = false;
    m_showUrlPanel = false;
    m_showNotePanel = false;
    if (recomputeVisibility)
        _updateWebContentPanelVisibility();
    Q_EMIT changed();
    Q_EMIT messageBar(Notice::success(QString::number(m_selectedSpaceIds.size()) +
                                      QStringLiteral("개의 Space가 선택되었습니다")));
}

void CommandViewModel::followChosenSpaces()
{
    // One subscription serves however many selections follow; it is ended in dropGoneSpaces when
    // no chosen space is left. The direct call after it checks the new selection against the
    // current list without waiting for a change.
    if (!m_visibleSpaces.isActive())
        m_visibleSpaces =
            m_providers.read(visibleSpacesProvider).watch(m_providers, [this] { dropGoneSpaces(); });
    dropGoneSpaces();
}

// A chosen space that was deleted (or that the user may no longer see) is dropped at once: it would
// only make the next answer search nothing.
void CommandViewModel::dropGoneSpaces()
{
    const std::optional<QHash<QString, QString>> visible =
        m_providers.read(visibleSpacesProvider).current(m_providers);
    // While the visible spaces are not known, nothing can be called gone, so the selection is
    // kept.
    if (!visible)
        return;
    // Titles are noted while the spaces are still visible, because a space that has vanished from
    // the list can no longer supply its name for the notice.
    for (auto space = visible->cbegin(); space != visible->cend(); ++space) {
        if (m_selectedSpaceIds.contains(space.key()))
            m_chosenSpaceTitles.insert(space.key(), space.value());
    }
    QStringList kept;
    QStringList goneNames;
    bool anyGone = false;
    for (const QString &id : std::as_const(m_selectedSpaceIds)) {
        if (visible->contains(id)) {
            kept << id;
            continue;
        }
        anyGone = true;
        // Taking the title also removes it from the store. With A and B chosen and only A visible,
        // A is kept and B is named in the notice; a space whose title was never noted is dropped
        // without a name.
        if (const QString title = m_chosenSpaceTitles.take(id); !title.isEmpty())
            goneNames << QStringLiteral("\"") + title + QStringLiteral("\"");
    }
    // Changes to the list that do not touch the selection end here, without a signal or a notice.
    if (!anyGone)
        return;
    m_selectedSpaceIds = kept;
    const QString subject = goneNames.isEmpty()
                                ? QStringLiteral("선택한 Space")
                                : goneNames.join(QStringLiteral(", ")) + QStringLiteral(" Space");
    QString notice = subject + QStringLiteral("가 삭제되었거나 더 이상 볼 수 없어 선택에서 제외되었습니다.");
    // With nothing left to search, the watch and the titles are let go and the search mode ends.
    // If some spaces remain, the mode goes on with those.
    if (m_selectedSpaceIds.isEmpty()) {
        m_visibleSpaces.reset();
        m_chosenSpaceTitles.clear();
        if (m_isSpaceSearchMode) {
            m_isSpaceSearchMode = false;
            m_showSpacePanel = false;
            _updateWebContentPanelVisibility();
            notice += QStringLiteral(" Space 검색 모드를 종료합니다.");
        }
    }
    Q_EMIT changed();
    Q_EMIT messageBar(Notice::failure(notice));
}

QCoro::Task<void> CommandViewModel::openMindMap(QString text)
{
    const auto self = shared_from_this();
    // One mind map at a time: a second request while one is being made is dropped silently. The
    // flag is lowered on both ways out below, or no further map could be opened.
    if (m_isGeneratingMindMap)
        co_return;
    m_isGeneratingMindMap = true;
    Q_EMIT changed();
    try {
        const std::optional<backend::User> user = signedInUser();
        if (!user)
            throw AppException(QStringLiteral("User not logged in"));
        // A profile that is not loaded throws here and ends in the same notice as a failed
        // request.
        const QString apiKey =
            co_await LLMModelService::getApiKey(m_providers, m_selectedModel, requireProfile(user->id()));
        co_await m_markmap->openMarkmap(text, apiKey, m_selectedModel);
    } catch (...) {
        m_isGeneratingMindMap = false;
        Q_EMIT changed();
        printWarning(QStringLiteral("Error making the mind map: ") + errorText(std::current_exception()));
        Q_EMIT messageBar(Notice::failure(QStringLiteral("마인드맵을 만들지 못했습니다. 잠시 후 다시 시도해 주세요.")));
        co_return;
    }
    m_isGeneratingMindMap = false;
    Q_EMIT changed();
    Q_EMIT messageBar(Notice::success(QStringLiteral("🧠 마인드맵이 새 창에서 열렸습니다!")));
}

} // namespace hl

#include "moc_command_view_model.cpp"
