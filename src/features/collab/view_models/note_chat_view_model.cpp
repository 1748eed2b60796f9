#include "features/collab/view_models/note_chat_view_model.h"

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
#include "features/collab/services/note_chat_prompts.h"
#include "features/notes/models/note_reference.h"
#include "features/notes/repo/note_repository.h"
#include "features/pdfviewer/repo/pdf_vector_repository.h"
#include "features/pdfviewer/services/exception_text.h"
#include "llm/providers/llm_endpoints.h"

#include <algorithm>

namespace hl {

const QString NoteChatViewModel::defaultModel = QStringLiteral("OpenAI-oss-120B");

NoteChatViewModel::NoteChatViewModel(ProviderContainer &providers, std::optional<QString> noteId,
                                     std::optional<QString> pdfId)
    : m_providers(providers)
    , m_noteId(std::move(noteId))
    , m_pdfId(std::move(pdfId))
    , m_chatService(providers.read(webChatBaseUrlProvider), &providers)
{
    _initializeContext();
}

QCoro::Task<void> NoteChatViewModel::start()
{
    const auto guard = shared_from_this();
    co_await _loadCurrentContext();
    co_await _initializeChat();
}

void NoteChatViewModel::setIds(std::optional<QString> noteId, std::optional<QString> pdfId)
{
    const QString before = _getContextId(m_noteId, m_pdfId);
    const QString after = _getContextId(noteId, pdfId);
    m_noteId = std::move(noteId);
    m_pdfId = std::move(pdfId);
    if (before == after)
        return;
    printLine(u"Context changed from " + before + u" to " + after);
    spawn(_handleContextChanged(), QStringLiteral("Error handling context change: "));
}

QList<llm::ChatMessage> NoteChatViewModel::memoryHistory() const
{
    return m_memory ? m_memory->messages() : QList<llm::ChatMessage>();
}

QString NoteChatViewModel::_getContextId(const std::optional<QString> &noteId,
                                         const std::optional<QString> &pdfId)
{
    if (noteId)
        return u"note:" + *noteId;
    if (pdfId)
        return u"pdf:" + *pdfId;
    return QStringLiteral("none");
}

QString NoteChatViewModel::_getContextDisplayName() const
{
    switch (m_contextType) {
    case ContextType::none:
        return QStringLiteral("No Context");
    case ContextType::note:
        if (m_currentNote && !m_currentNote->title.isEmpty())
            return m_currentNote->title;
        return QStringLiteral("Loading...");
    case ContextType::pdf:
        if (m_currentPdf && m_currentPdf->value(u"file_name").isString())
            return m_currentPdf->value(u"file_name").toString();
        return QStringLiteral("Loading...");
    }
    return {};
}

bool NoteChatViewModel::_isPdfContext() const
{
    return m_contextType == ContextType::pdf && m_pdfId.has_value();
}

QString NoteChatViewModel::contextBanner() const
{
    switch (m_contextType) {
    case ContextType::none:
        return NoteChatPrompts::generalBanner();
    case ContextType::pdf:
        return m_currentPdf ? NoteChatPrompts::pdfBanner(m_currentPdf->value(u"file_name").toString())
                            : QString();
    case ContextType::note: {
        if (!m_currentNote)
            return {};
        QString plainText;
        try {
            plainText = NoteChatPrompts::plainTextOf(m_currentNote->content);
        } catch (...) {
            printLine(u"Error extracting plain text: " + errorText(std::current_exception()));
        }
        return NoteChatPrompts::noteBanner(m_currentNote->title, plainText);
    }
    }
    return {};
}

void NoteChatViewModel::_initializeContext()
{
    if (m_noteId)
        m_contextType = ContextType::note;
    else if (m_pdfId)
        m_contextType = ContextType::pdf;
    else
        m_contextType = ContextType::none;
}

QCoro::Task<void> NoteChatViewModel::_loadCurrentContext()
{
    const auto guard = shared_from_this();
    try {
        if (m_contextType == ContextType::note && m_noteId)
            co_await _loadNoteContext();
        else if (m_contextType == ContextType::pdf && m_pdfId)
            co_await _loadPdfContext();
    } catch (...) {
        printLine(u"❌ Error loading current context: " + errorText(std::current_exception()));
    }
}

QCoro::Task<void> NoteChatViewModel::_loadNoteContext()
{
    const std::shared_ptr<NoteRepository> notes = m_providers.read(noteRepository);
    const NoteModel note = co_await notes->getNote(*m_noteId);
    m_currentNote = note;
    m_currentPdf.reset();
    Q_EMIT changed();
    printLine(u"🔄 Loaded note: " + note.title);
}

QCoro::Task<void> NoteChatViewModel::_loadPdfContext()
{
    const std::optional<QString> userId = co_await currentUserId();
    if (!userId)
        co_return;
    const QString pdfId = *m_pdfId;
    const std::shared_ptr<PdfVectorRepository> pdfs = m_providers.read(pdfVectorRepositoryProvider);
    const QList<QJsonObject> rows = co_await pdfs->getUserPdfs(*userId);
    const auto found = std::find_if(rows.cbegin(), rows.cend(), [&](const QJsonObject &row) {
        return row.value(u"id").toString() == pdfId;
    });
    const QJsonObject row = found == rows.cend() ? QJsonObject() : *found;
    if (!row.isEmpty()) {
        m_currentPdf = row;
        m_currentNote.reset();
        Q_EMIT changed();
    }
    const QJsonValue fileName = row.value(u"file_name");
    printLine(u"🔄 Loaded PDF: " + (fileName.isString() ? fileName.toString() : QStringLiteral("Unknown")));
}

QCoro::Task<void> NoteChatViewModel::_initializeChat()
{
    const auto guard = shared_from_this();
    const std::optional<QString> userId = co_await currentUserId();
    if (!userId) {
        printLine(QStringLiteral("User is not logged in"));
        co_return;
    }
    std::optional<UserProfileModel> profile;
    try {
        profile = co_await m_providers.future(usersProvider(*userId));
    } catch (...) {
        printLine(QStringLiteral("User profile not found"));
        co_return;
    }
    const QString model = m_selectedModel;
    try {
        const QString apiKey = co_await LLMModelService::getApiKey(m_providers, model, *profile);
        m_chat =
            LLMModelService::createChatModel(*m_providers.read(llm::llmEndpointsProvider), apiKey, model);
    } catch (...) {
        printLine(u"Error initializing chat: " + errorText(std::current_exception()));
        co_return;
    }
    m_memory = std::make_shared<llm::ConversationBufferMemory>(ChatInitializationService::initializeMemory());
    _setBasicContext();
    Q_EMIT changed();
    co_await m_providers.notifier(llmChatRoomProvider)->loadChatRooms(*userId);
}

void NoteChatViewModel::_setBasicContext()
{
    const QString banner = contextBanner();
    if (banner.isEmpty() || !m_memory)
        return;
    m_memory->saveContext({{QStringLiteral("input"), NoteChatPrompts::contextInput()}},
                          {{QStringLiteral("output"), banner}});
}

QCoro::Task<void> NoteChatViewModel::_handleContextChanged()
{
    const auto guard = shared_from_this();
    _initializeContext();
    co_await _loadCurrentContext();
    _updateContextInMemory();
    Q_EMIT changed();
    printLine(u"Context updated for: " + _getContextDisplayName());
}

void NoteChatViewModel::_updateContextInMemory()
{
    if (m_contextType == ContextType::none || !m_memory)
        return;
    try {
        const QList<llm::ChatMessage> earlier = m_memory->messages();
        m_memory->clear();
        _setBasicContext();
        // The earlier exchanges keep their order behind the new context pair; the old pair goes.
        for (qsizetype i = 0; i + 1 < earlier.size(); i += 2) {
            if (earlier.at(i).content() == NoteChatPrompts::contextInput())
                continue;
            m_memory->saveContext({{QStringLiteral("input"), earlier.at(i).content()}},
                                  {{QStringLiteral("output"), earlier.at(i + 1).content()}});
        }
        printLine(u"Memory updated with new context: " + _getContextDisplayName());
    } catch (...) {
        printLine(u"Error updating context in memory: " + errorText(std::current_exception()));
        _setBasicContext();
    }
}

QCoro::Task<void> NoteChatViewModel::_preserveMemoryOnModeSwitch()
{
    const auto guard = shared_from_this();
    const std::optional<QString> userId = co_await currentUserId();
    if (!userId || !m_currentChatRoomId)
        co_return;
    const QList<LlmChatMessageModel> stored = co_await storedMessages(*m_currentChatRoomId, *userId);
    const std::shared_ptr<llm::ConversationBufferMemory> memory = requireMemory();
    memory->clear();
    _setBasicContext();
    replay(*memory, stored);
}

QCoro::Task<QList<LlmChatMessageModel>> NoteChatViewModel::storedMessages(QString roomId, QString userId)
{
    QList<LlmChatMessageModel> stored =
        co_await m_providers.notifier(llmChatMessagesProvider)->loadMessages(roomId, userId);
    std::stable_sort(stored.begin(), stored.end(),
                     [](const LlmChatMessageModel &a, const LlmChatMessageModel &b) {
                         return a.createdAt.value_or(QDateTime()) < b.createdAt.value_or(QDateTime());
                     });
    co_return stored;
}

void NoteChatViewModel::replay(llm::ConversationBufferMemory &memory,
                               const QList<LlmChatMessageModel> &stored)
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

QCoro::Task<void> NoteChatViewModel::_toggleWebSearchMode()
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

QCoro::Task<void> NoteChatViewModel::_toggleNoteSearchMode()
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

QCoro::Task<void> NoteChatViewModel::_toggleSpaceSearchMode(SpacePicker pickSpaces)
{
    const auto guard = shared_from_this();
    co_await _preserveMemoryOnModeSwitch();
    if (m_isSpaceSearchMode) {
        m_isSpaceSearchMode = false;
    } else {
        // A copy: another screen's picker empties its shared list, which must not empty this choice.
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

QCoro::Task<void> NoteChatViewModel::changeModel(QString displayName)
{
    const auto guard = shared_from_this();
    if (displayName.isEmpty())
        co_return;
    m_selectedModel = displayName;
    Q_EMIT changed();
    co_await _initializeChat();
}

void NoteChatViewModel::_startNewChat()
{
    m_currentChatRoomId.reset();
    m_messages.clear();
    m_isWebSearchMode = false;
    m_isNoteSearchMode = false;
    m_isSpaceSearchMode = false;
    m_selectedSpaceIds = QStringList();
    Q_EMIT changed();
    if (m_memory) {
        m_memory->clear();
        _setBasicContext();
    }
    Q_EMIT messageBar(QStringLiteral("새로운 채팅이 시작되었습니다."), 1000, BarTone::Plain);
}

QCoro::Task<void> NoteChatViewModel::_selectExistingChatRoom(QString roomId)
{
    const auto guard = shared_from_this();
    const std::optional<QString> userId = co_await currentUserId();
    if (!userId)
        co_return;
    m_currentChatRoomId = roomId;
    m_messages.clear();
    Q_EMIT changed();

    const QList<LlmChatMessageModel> stored = co_await storedMessages(roomId, *userId);
    const std::shared_ptr<llm::ConversationBufferMemory> memory = requireMemory();
    memory->clear();
    _setBasicContext();
    std::optional<QString> pending;
    for (const LlmChatMessageModel &message : stored) {
        NoteChatEntry shown{.isUser = message.role == u"Human", .text = message.content};
        if (message.role == u"AI" && (message.referencedUrls || message.searchResultUrls)) {
            ChatResponse urls;
            for (const QJsonValue &url : message.referencedUrls.value_or(QJsonArray()))
                urls.referencedUrls.append(UrlInfo::fromJson(url.toObject()));
            for (const QJsonValue &url : message.searchResultUrls.value_or(QJsonArray()))
                urls.searchResultUrls.append(UrlInfo::fromJson(url.toObject()));
            shown.urlData = urls;
        }
        if (message.role == u"AI" && message.referencedNotes) {
            const std::shared_ptr<NoteRepository> notes = m_providers.read(noteRepository);
            ChatResponseWithNotes noteData{.ai = message.content};
            for (const QJsonValue &reference : *message.referencedNotes) {
                const NoteModel note = co_await notes->getNote(reference.toObject().value(u"id").toString());
                noteData.notes.append(NoteReference::fromNoteModel(note));
            }
            shown.noteData = noteData;
        }
        if (m_currentChatRoomId != roomId)
            co_return; // another room or a new chat was opened meanwhile
        append(shown);
        Q_EMIT changed();
        if (message.role == u"Human") {
            pending = message.content;
        } else if (message.role == u"AI" && pending) {
            memory->saveContext({{QStringLiteral("input"), *pending}},
                                {{QStringLiteral("output"), message.content}});
            pending.reset();
        }
    }
}

QCoro::Task<void> NoteChatViewModel::_ensureChatRoomExists(QString userId)
{
    if (m_currentChatRoomId)
        co_return;
    const QString roomId = co_await m_providers.notifier(llmChatRoomProvider)
                               ->createChatRoom(userId, QStringLiteral("New Chat"));
    m_currentChatRoomId = roomId;
}

QCoro::Task<void> NoteChatViewModel::_updateChatRoomTitle(QString title)
{
    if (!m_currentChatRoomId)
        co_return;
    co_await m_providers.notifier(llmChatRoomProvider)->updateChatRoomTitle(*m_currentChatRoomId, title);
}

QCoro::Task<void> NoteChatViewModel::openMindMap(QString answerText)
{
    const auto guard = shared_from_this();
    m_isGeneratingMindMap = true;
    Q_EMIT changed();
    try {
        const std::optional<QString> userId = co_await currentUserId();
        if (!userId)
            throw AppException(QStringLiteral("User not logged in"));
        std::optional<UserProfileModel> profile;
        try {
            profile = co_await m_providers.future(usersProvider(*userId));
        } catch (...) {
            throw AppException(QStringLiteral("User profile not loaded"));
        }
        const QString apiKey = co_await LLMModelService::getApiKey(m_providers, m_selectedModel, *profile);
        const std::shared_ptr<MarkmapService> markmap = m_providers.read(markmapServiceProvider);
        co_await markmap->openMarkmap(answerText, apiKey, m_selectedModel);
        Q_EMIT messageBar(
            QStringLiteral("🧠 마인드맵이 새 창에서 열렸습니다! (AI 최적화 완료)"), 3000,
            BarTone::Success);
    } catch (...) {
        Q_EMIT messageBar(u"마인드맵 생성 오류: " + exceptionText(std::current_exception()), 4000,
                          BarTone::Failure);
    }
    m_isGeneratingMindMap = false;
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> NoteChatViewModel::currentUserId()
{
    const std::optional<backend::User> user = co_await m_providers.future(authStateProvider);
    if (!user)
        co_return std::nullopt;
    co_return user->id();
}

NoteChatEntry *NoteChatViewModel::entry(quint64 id)
{
    const auto found = std::find_if(m_messages.begin(), m_messages.end(),
                                    [id](const NoteChatEntry &entry) { return entry.id == id; });
    return found == m_messages.end() ? nullptr : &*found;
}

void NoteChatViewModel::updateEntry(quint64 id, const std::function<void(NoteChatEntry &)> &change)
{
    if (NoteChatEntry *shown = entry(id)) {
        change(*shown);
        Q_EMIT changed();
    }
}

quint64 NoteChatViewModel::append(NoteChatEntry entry)
{
    entry.id = m_nextEntryId++;
    m_messages.append(std::move(entry));
    return m_messages.constLast().id;
}

std::shared_ptr<llm::ChatModel> NoteChatViewModel::requireChat() const
{
    if (!m_chat)
        throw AppException(QStringLiteral("The chat model is not ready; choose a model again."));
    return m_chat;
}

std::shared_ptr<llm::ConversationBufferMemory> NoteChatViewModel::requireMemory() const
{
    if (!m_memory)
        throw AppException(QStringLiteral("The conversation memory is not ready; choose a model again."));
    return m_memory;
}

QList<llm::ChatMessage> NoteChatViewModel::history() const
{
    return requireMemory()->messages();
}

} // namespace hl
