#include "features/automation/view_models/assistant_drawer_view_model.h"

#include "base/async/spawn.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/ai/services/chat_initialization_service.h"
#include "features/ai/services/llm_model_service.h"
#include "features/ai/services/markmap_service.h"
#include "features/ai/view_models/llm_chat_meesage_view_model.h"
#include "features/ai/view_models/llm_chat_room_view_model.h"
#include "features/automation/models/assistant_prompts.h"
#include "llm/providers/llm_endpoints.h"

#include <QCoroTimer>

#include <algorithm>
#include <chrono>

namespace hl {

using namespace std::chrono_literals;

const QString AssistantDrawerViewModel::defaultModel = QStringLiteral("OpenAI-oss-120B");

namespace {

// The suffix of an action's notice: ": " and the model's description of it, when it gave one.
QString describedBy(const std::optional<QString> &description)
{
    return description ? u": " + *description : QString();
}

void replayInto(llm::ConversationBufferMemory &memory, const QList<LlmChatMessageModel> &stored)
{
    // A question waits for its answer; a second question in a row replaces the first.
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

} // namespace

AssistantDrawerViewModel::AssistantDrawerViewModel(ProviderContainer &providers,
                                                   CustomScriptEditViewModel &editor)
    : m_providers(providers)
    , m_editor(&editor)
    , m_chatService(providers.read(webChatBaseUrlProvider), &providers)
{
    connect(&editor, &CustomScriptEditViewModel::executionReported, this,
            &AssistantDrawerViewModel::onExecutionReported);
}

QList<llm::ChatMessage> AssistantDrawerViewModel::memoryHistory() const
{
    return m_memory ? m_memory->messages() : QList<llm::ChatMessage>();
}

QString AssistantDrawerViewModel::placeholderText() const
{
    if (m_isChatRoomCreated)
        return QStringLiteral("Ask me anything about Python...");
    if (m_isWebSearchMode)
        return QStringLiteral("Search the web for information...");
    if (m_isNoteSearchMode)
        return QStringLiteral("Search through your notes...");
    if (m_isSpaceSearchMode)
        return QStringLiteral("Search through selected spaces...");
    return QStringLiteral("How can I help you with Python code?");
}

QCoro::Task<void> AssistantDrawerViewModel::_initializeChat()
{
    const auto guard = shared_from_this();
    const std::optional<QString> userId = co_await currentUserId();
    if (!userId) {
        printLine(QStringLiteral("User is not logged in"));
        co_return;
    }
    const QString apiKey = co_await apiKeyFor(*userId);
    m_chat = LLMModelService::createChatModel(*m_providers.read(llm::llmEndpointsProvider), apiKey,
                                              m_selectedModel);
    m_memory = std::make_shared<llm::ConversationBufferMemory>(ChatInitializationService::initializeMemory());
    const auto rooms = m_providers.notifier(llmChatRoomProvider);
    co_await rooms->loadChatRooms(*userId);
    m_isInitialized = true;
    Q_EMIT changed();
}

QCoro::Task<void> AssistantDrawerViewModel::changeModel(QString displayName)
{
    const auto guard = shared_from_this();
    if (displayName.isEmpty())
        co_return;
    m_selectedModel = displayName;
    Q_EMIT changed();
    co_await _initializeChat();
}

void AssistantDrawerViewModel::onExecutionReported(const ExecutionResult &result)
{
    _addSystemMessage(
        AssistantPrompts::executionNotice(result.cellIndex, result.output, result.error, result.code));
    m_recentResults.append(result);
    while (m_recentResults.size() > recentResultLimit)
        m_recentResults.removeFirst();
}

void AssistantDrawerViewModel::_addSystemMessage(const QString &text)
{
    append(AssistantEntry{.role = AssistantEntry::Role::System, .text = text});
    Q_EMIT changed();
}

QString AssistantDrawerViewModel::_buildSystemPrompt() const
{
    AssistantEditorState state;
    if (m_editor) {
        state.isSessionActive = m_editor->isSessionActive();
        state.lastError = m_editor->lastError();
        for (int i = 0; i < m_editor->cellCount(); ++i)
            state.cells.append(m_editor->cell(i));
    }
    return AssistantPrompts::buildSystemPrompt(state);
}

QCoro::Task<void> AssistantDrawerViewModel::_processCodeActions(QString answer)
{
    const auto guard = shared_from_this();
    const QStringList blocks = AssistantAction::blocksOf(answer);
    for (const QString &block : blocks) {
        m_isProcessingActions = true;
        Q_EMIT changed();
        bool failed = false;
        QString failure;
        try {
            const std::optional<AssistantAction> action =
                AssistantAction::fromMap(AssistantAction::decode(block));
            if (action)
                co_await carryOut(*action);
        } catch (...) {
            failed = true;
            failure = errorText(std::current_exception());
        }
        if (failed) {
            printLine(u"Error processing code action: " + failure);
            printLine(u"Original JSON string: " + block);
            _addSystemMessage(u"❌ Error processing code action: " + failure);
            _addSystemMessage(QStringLiteral(
                "💡 Tip: Please use proper JSON format with escaped quotes for multi-line code."));
        } else {
            // A breath between actions, so a cell started by one has begun before the next looks.
            co_await QCoro::sleepFor(100ms);
        }
        m_isProcessingActions = false;
        Q_EMIT changed();
    }
}

QCoro::Task<bool> AssistantDrawerViewModel::confirm(AssistantConfirmation confirmation)
{
    if (!m_confirm)
        co_return false;
    const bool accepted = co_await m_confirm(std::move(confirmation));
    co_return accepted;
}

std::optional<AssistantConfirmation>
AssistantDrawerViewModel::confirmationFor(const AssistantAction &action) const
{
    const int cellCount = m_editor ? m_editor->cellCount() : 0;
    const bool cellExists = action.cellIndex >= 0 && action.cellIndex < cellCount;
    const QString cellNumber = QString::number(qint64(action.cellIndex) + 1);
    switch (action.kind) {
    case AssistantAction::Kind::CreateCell: {
        const QStringList cells = m_editor ? m_editor->getCurrentCells() : QStringList();
        const auto blank = std::find_if(cells.cbegin(), cells.cend(),
                                        [](const QString &code) { return code.trimmed().isEmpty(); });
        const QString title = blank == cells.cend() ? QStringLiteral("Add this code as a new cell?")
                                                    : u"Add this code to the empty cell " +
                                                          QString::number(blank - cells.cbegin() + 1) + u"?";
        return AssistantConfirmation{title, action.code, QStringLiteral("Add Code")};
    }
    case AssistantAction::Kind::ExecuteCell:
        // A cell that is not there runs nothing, so there is nothing to agree to.
        if (!cellExists)
            return std::nullopt;
        return AssistantConfirmation{u"Run cell " + cellNumber + u" on this computer?",
                                     m_editor->cell(action.cellIndex).code, QStringLiteral("Run Cell")};
    case AssistantAction::Kind::FixCell:
        if (!cellExists)
            return std::nullopt;
        return AssistantConfirmation{u"Replace the code of cell " + cellNumber + u" with this?", action.code,
                                     QStringLiteral("Replace Code")};
    case AssistantAction::Kind::ExecuteCode:
        return AssistantConfirmation{QStringLiteral("Run this code on this computer?"), action.code,
                                     QStringLiteral("Run Code")};
    case AssistantAction::Kind::ReadCell:
        break;
    }
    return std::nullopt;
}

QCoro::Task<void> AssistantDrawerViewModel::carryOut(AssistantAction action)
{
    const auto guard = shared_from_this();
    if (!m_editor)
        throw AppException(QStringLiteral("The script editor is closed"));
    const std::optional<AssistantConfirmation> asked = confirmationFor(action);
    if (asked) {
        const bool accepted = co_await confirm(*asked);
        if (!accepted || !m_editor) {
            _addSystemMessage(QStringLiteral("🚫 Declined: nothing was changed or run."));
            co_return;
        }
    }
    if (action.kind != AssistantAction::Kind::ExecuteCode) {
        apply(action);
        co_return;
    }
    _addSystemMessage(QStringLiteral("⚡ Executing code..."));
    const QString result = co_await m_editor->onExecuteCode(action.code);
    _addSystemMessage(u"📤 Execution result: " + result);
}

void AssistantDrawerViewModel::apply(const AssistantAction &action)
{
    const bool cellExists = action.cellIndex >= 0 && action.cellIndex < m_editor->cellCount();
    const QString cellNumber = QString::number(qint64(action.cellIndex) + 1);
    switch (action.kind) {
    case AssistantAction::Kind::CreateCell: {
        // Looked for again: the user may have typed into the blank cell while reading the code.
        const QStringList cells = m_editor->getCurrentCells();
        const auto blank = std::find_if(cells.cbegin(), cells.cend(),
                                        [](const QString &code) { return code.trimmed().isEmpty(); });
        if (blank != cells.cend()) {
            const int index = int(blank - cells.cbegin());
            m_editor->onUpdateCell(index, action.code);
            _addSystemMessage(u"✅ Added code to existing empty cell " + QString::number(index + 1) +
                              describedBy(action.description));
        } else {
            m_editor->onCreateNewCell(action.code);
            _addSystemMessage(u"✅ Created new code cell" + describedBy(action.description));
        }
        return;
    }
    case AssistantAction::Kind::ExecuteCell:
        _addSystemMessage(u"▶️ Executing cell " + cellNumber + u"...");
        if (cellExists)
            spawn(m_editor->executeCell(action.cellIndex), QStringLiteral("Error running a cell: "));
        return;
    case AssistantAction::Kind::FixCell:
        if (cellExists)
            m_editor->onUpdateCell(action.cellIndex, action.code);
        _addSystemMessage(u"🔧 Fixed cell " + cellNumber + describedBy(action.description));
        return;
    case AssistantAction::Kind::ReadCell:
        if (cellExists)
            _addSystemMessage(u"📖 Cell " + cellNumber + u" content:\n```python\n" +
                              m_editor->cell(action.cellIndex).code + u"\n```");
        else
            _addSystemMessage(u"❌ Cell " + cellNumber + u" not found or is empty");
        return;
    case AssistantAction::Kind::ExecuteCode:
        return;
    }
}

QCoro::Task<void> AssistantDrawerViewModel::_createChatRoomIfNeeded(QString userId)
{
    if (m_isChatRoomCreated)
        co_return;
    try {
        const auto rooms = m_providers.notifier(llmChatRoomProvider);
        const QString title = QStringLiteral("Python Code Assistant");
        const QString roomId = co_await rooms->createChatRoom(userId, title);
        m_currentChatRoomId = roomId;
        m_isChatRoomCreated = true;
        Q_EMIT changed();
        printLine(u"Chat room created: " + roomId);
    } catch (...) {
        printLine(u"Error creating chat room: " + errorText(std::current_exception()));
    }
}

QCoro::Task<void> AssistantDrawerViewModel::_preserveMemoryOnModeSwitch()
{
    const auto guard = shared_from_this();
    const std::optional<QString> userId = co_await currentUserId();
    if (!userId || !m_currentChatRoomId)
        co_return;
    const QList<LlmChatMessageModel> stored = co_await storedMessages(*m_currentChatRoomId, *userId);
    const std::shared_ptr<llm::ConversationBufferMemory> memory = requireMemory();
    memory->clear();
    replayInto(*memory, stored);
}

QCoro::Task<QList<LlmChatMessageModel>> AssistantDrawerViewModel::storedMessages(QString roomId,
                                                                                 QString userId)
{
    const auto messages = m_providers.notifier(llmChatMessagesProvider);
    QList<LlmChatMessageModel> stored = co_await messages->loadMessages(roomId, userId);
    std::stable_sort(stored.begin(), stored.end(),
                     [](const LlmChatMessageModel &a, const LlmChatMessageModel &b) {
                         return a.createdAt.value_or(QDateTime()) < b.createdAt.value_or(QDateTime());
                     });
    co_return stored;
}

QCoro::Task<void> AssistantDrawerViewModel::_toggleWebSearchMode()
{
    const auto guard = shared_from_this();
    co_await _preserveMemoryOnModeSwitch();
    m_isWebSearchMode = !m_isWebSearchMode;
    if (m_isWebSearchMode) {
        m_isNoteSearchMode = false;
        m_isSpaceSearchMode = false;
    }
    Q_EMIT changed();
}

QCoro::Task<void> AssistantDrawerViewModel::_toggleNoteSearchMode()
{
    const auto guard = shared_from_this();
    co_await _preserveMemoryOnModeSwitch();
    m_isNoteSearchMode = !m_isNoteSearchMode;
    if (m_isNoteSearchMode) {
        m_isWebSearchMode = false;
        m_isSpaceSearchMode = false;
    }
    Q_EMIT changed();
}

QCoro::Task<void> AssistantDrawerViewModel::_toggleSpaceSearchMode(SpacePicker pickSpaces)
{
    const auto guard = shared_from_this();
    co_await _preserveMemoryOnModeSwitch();
    if (m_isSpaceSearchMode) {
        m_isSpaceSearchMode = false;
    } else {
        const std::optional<QStringList> chosen = co_await pickSpaces();
        if (!chosen || chosen->isEmpty())
            co_return;
        m_selectedSpaceIds = *chosen;
        m_isSpaceSearchMode = true;
        m_isWebSearchMode = false;
        m_isNoteSearchMode = false;
    }
    Q_EMIT changed();
}

void AssistantDrawerViewModel::_startNewChat()
{
    m_messages.clear();
    m_currentChatRoomId.reset();
    m_isChatRoomCreated = false;
    m_memory = std::make_shared<llm::ConversationBufferMemory>(ChatInitializationService::initializeMemory());
    m_isWebSearchMode = false;
    m_isNoteSearchMode = false;
    m_isSpaceSearchMode = false;
    m_selectedSpaceIds = QStringList();
    Q_EMIT changed();
}

QCoro::Task<void> AssistantDrawerViewModel::_selectExistingChatRoom(QString roomId)
{
    const auto guard = shared_from_this();
    const std::optional<QString> userId = co_await currentUserId();
    if (!userId)
        co_return;
    m_currentChatRoomId = roomId;
    m_isChatRoomCreated = true;
    m_messages.clear();
    Q_EMIT changed();

    const QList<LlmChatMessageModel> stored = co_await storedMessages(roomId, *userId);
    if (m_currentChatRoomId != roomId)
        co_return; // another room or a new chat was opened meanwhile
    const std::shared_ptr<llm::ConversationBufferMemory> memory = requireMemory();
    memory->clear();
    for (const LlmChatMessageModel &message : stored) {
        const AssistantEntry::Role role =
            message.role == u"Human" ? AssistantEntry::Role::Human : AssistantEntry::Role::AI;
        append(AssistantEntry{.role = role, .text = message.content});
    }
    replayInto(*memory, stored);
    Q_EMIT changed();
}

QCoro::Task<void> AssistantDrawerViewModel::openMindMap(QString answerText)
{
    const auto guard = shared_from_this();
    m_isGeneratingMindMap = true;
    Q_EMIT changed();
    try {
        const std::optional<QString> userId = co_await currentUserId();
        if (!userId)
            throw AppException(QStringLiteral("User not logged in"));
        const QString apiKey = co_await apiKeyFor(*userId);
        const std::shared_ptr<MarkmapService> markmap = m_providers.read(markmapServiceProvider);
        co_await markmap->openMarkmap(answerText, apiKey, m_selectedModel);
        Q_EMIT messageBar(
            QStringLiteral("🧠 마인드맵이 새 창에서 열렸습니다! (AI 최적화 완료)"), 3000,
            false);
    } catch (...) {
        Q_EMIT messageBar(u"마인드맵 생성 오류: " + errorText(std::current_exception()), 4000, true);
    }
    m_isGeneratingMindMap = false;
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> AssistantDrawerViewModel::currentUserId()
{
    const std::optional<backend::User> user = co_await m_providers.future(authStateProvider);
    if (!user)
        co_return std::nullopt;
    co_return user->id();
}

QCoro::Task<QString> AssistantDrawerViewModel::apiKeyFor(QString userId)
{
    std::optional<UserProfileModel> profile;
    try {
        profile = co_await m_providers.future(usersProvider(userId));
    } catch (...) {
        throw AppException(QStringLiteral("User profile not loaded"));
    }
    const QString apiKey = co_await LLMModelService::getApiKey(m_providers, m_selectedModel, *profile);
    co_return apiKey;
}

AssistantEntry *AssistantDrawerViewModel::entry(quint64 id)
{
    const auto found = std::find_if(m_messages.begin(), m_messages.end(),
                                    [id](const AssistantEntry &entry) { return entry.id == id; });
    return found == m_messages.end() ? nullptr : &*found;
}

void AssistantDrawerViewModel::updateEntry(quint64 id, const std::function<void(AssistantEntry &)> &change)
{
    if (AssistantEntry *shown = entry(id)) {
        change(*shown);
        Q_EMIT changed();
    }
}

quint64 AssistantDrawerViewModel::append(AssistantEntry entry)
{
    entry.id = m_nextEntryId++;
    m_messages.append(std::move(entry));
    return m_messages.constLast().id;
}

std::shared_ptr<llm::ChatModel> AssistantDrawerViewModel::requireChat() const
{
    if (!m_chat)
        throw AppException(QStringLiteral("The chat model is not ready; choose a model again."));
    return m_chat;
}

std::shared_ptr<llm::ConversationBufferMemory> AssistantDrawerViewModel::requireMemory() const
{
    if (!m_memory)
        throw AppException(QStringLiteral("The conversation memory is not ready; choose a model again."));
    return m_memory;
}

} // namespace hl
