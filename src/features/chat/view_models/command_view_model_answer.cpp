// The road of one question: room, pair of entries, the mode's answer, saving and the room's title.

#include "features/chat/view_models/command_view_model.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/ai/services/chat_room_title.h"
#include "features/ai/services/chat_service.h"
#include "features/ai/services/llm_model_service.h"
#include "features/ai/services/space_vector_store_service.h"
#include "features/ai/view_models/llm_chat_meesage_view_model.h"
#include "features/ai/view_models/llm_chat_room_view_model.h"
#include "features/ai/view_models/web_content_notifier.h"
#include "features/chat/services/answer_prompts.h"
#include "features/chat/services/space_hit_text.h"
#include "features/chat/services/thinking_split.h"
#include "features/notes/view_models/note_view_model.h"
#include "websearch/web_content_filter_service.h"

#include <QJsonArray>
#include <QScopeGuard>

#include <QCoroAsyncGenerator>

namespace hl {

namespace {

// Compared with m_selectedModel by exact text in generalAnswer, so it must stay identical to the
// display name the header uses as the default.
const QString ossModel = QStringLiteral("OpenAI-oss-120B");
// Limits only the text handed to the model: spaceAnswer still attaches the full list of hits to
// the answer entry.
constexpr qsizetype hitsInPrompt = 15;

// What the page says when a step of the road fails. The service's own text (a backend's "Cannot
// coerce the result to a single JSON object", a model server's status) is no message for the user:
// it goes to the console.
const QString roomNotCreatedText = QStringLiteral("새 대화를 시작하지 못했습니다. 다시 보내 주세요.");
const QString answerFailedText = QStringLiteral("응답 생성 중 오류가 발생했습니다.");
const QString webSearchFailedText = QStringLiteral("웹 검색 중 오류가 발생했습니다.");
const QString spaceSearchFailedText = QStringLiteral("Space 검색 중 오류가 발생했습니다.");

// Turns the notes of one step into the JSON stored with the answer row. A step without notes gives
// an empty array.
QJsonArray referencedNotesOf(const ChatResponseWithNotes &step)
{
    QJsonArray notes;
    for (const NoteReference &note : step.notes)
        notes.append(QJsonObject{{QStringLiteral("id"), note.id},
                                 {QStringLiteral("title"), note.title},
                                 {QStringLiteral("creator_id"), note.creatorId},
                                 {QStringLiteral("likes_count"), note.likesCount}});
    return notes;
}

} // namespace

// Guards every write to the running answer. A request remembers the generation it started in, say
// 4; opening another room makes it 5, and from then on its pieces are dropped instead of landing
// in the other conversation. The empty check is needed because last() on an empty list is
// undefined.
bool CommandViewModel::ownsLastEntry(quint64 listGeneration) const
{
    return listGeneration == m_listGeneration && !m_messages.isEmpty();
}

// Replaces the whole entry, so thinking text, sources or hits the old entry held are lost unless
// the caller puts them into the new one.
void CommandViewModel::setLastEntry(quint64 listGeneration, ChatMessageEntry entry)
{
    if (!ownsLastEntry(listGeneration))
        return;
    m_messages.last() = std::move(entry);
    Q_EMIT lastMessageChanged();
}

// Changes the text alone and keeps whatever else the entry carries, unlike setLastEntry.
void CommandViewModel::setLastAnswerText(quint64 listGeneration, const QString &text)
{
    if (!ownsLastEntry(listGeneration))
        return;
    m_messages.last().ai = text;
    Q_EMIT lastMessageChanged();
}

// Marks the answer as finished on the page. m_isBusy stays set until _onSubmitted itself ends,
// since saving and titling still follow.
void CommandViewModel::endResponse()
{
    m_isResponseComplete = true;
    Q_EMIT changed();
}

// Only builds the row in memory. Saving is left to _onSubmitted, and noteAnswer adds its
// referenced notes before returning it.
LlmChatMessageModel CommandViewModel::answerRecord(const Request &request, const QString &content) const
{
    LlmChatMessageModel record;
    record.chatId = request.chatId;
    record.userId = request.userId;
    record.role = QStringLiteral("AI");
    record.content = content;
    return record;
}

// Takes the question by value because the coroutine still needs it after suspending. It secures a
// room, appends the question and an empty answer, lets one mode fill that answer, then stores both
// rows and titles a new conversation.
QCoro::Task<void> CommandViewModel::_onSubmitted(QString text)
{
    // Declared before the scope guard so that it is destroyed after it: the guard still touches
    // members when the coroutine ends.
    const auto self = shared_from_this();
    // Nothing suspends between this test and setting the flag, so two quick submissions cannot
    // both pass. A refused text stays in the input box, as inputCleared is emitted only
    // afterwards.
    if (text.isEmpty() || m_isBusy)
        co_return;
    m_isBusy = true;
    Q_EMIT inputCleared();
    Q_EMIT focusRequested();
    Q_EMIT changed();
    // Releases the page on every way out, early returns and exceptions included.
    const auto release = qScopeGuard([this] {
        m_isBusy = false;
        Q_EMIT changed();
    });

    const std::optional<backend::User> user = signedInUser();
    if (!user) {
        printWarning(QStringLiteral("User is not logged in"));
        co_return;
    }
    if (!m_currentChatId) {
        try {
            // Taken before the wait: if the conversation is replaced while the room is being
            // created, the numbers differ and the new id is not adopted.
            const quint64 generation = m_listGeneration;
            const QString chatId = co_await m_providers.notifier(llmChatRoomProvider)
                                       ->createChatRoom(user->id(), QStringLiteral("New Chat"));
            if (generation == m_listGeneration)
                m_currentChatId = chatId;
        } catch (...) {
            // The question goes back into the input box rather than being lost.
            const QString error = errorText(std::current_exception());
            printWarning(QStringLiteral("Error creating chat room: ") + error);
            Q_EMIT inputRestored(text);
            Q_EMIT messageBar(Notice::failure(roomNotCreatedText));
            co_return;
        }
    }
    if (!m_currentChatId)
        co_return; // the page moved to another room while this one was being made

    // A snapshot taken after the room is settled. The modes work from these copies, so the answer
    // keeps its room id and generation even if the page moves on while it streams.
    Request request{text, user->id(), *m_currentChatId, m_listGeneration};
    m_messages.append(ChatMessageEntry::question(text));
    Q_EMIT messageAppended(int(m_messages.size() - 1));
    // The empty answer must be the last entry, because setLastEntry and setLastAnswerText always
    // write to the end of the list.
    m_messages.append(ChatMessageEntry::answer(QString()));
    Q_EMIT messageAppended(int(m_messages.size() - 1));
    m_isResponseComplete = false;
    Q_EMIT changed();

    // Prepared now but stored only after a mode has returned a record, so an answer that fails in
    // the note, space or general mode leaves no lone question row.
    LlmChatMessageModel humanRecord;
    humanRecord.chatId = request.chatId;
    humanRecord.userId = request.userId;
    humanRecord.role = QStringLiteral("Human");
    humanRecord.content = text;
    printLine(QStringLiteral("Human Message : ") + text);

    try {
        // Web mode wins over notes, and notes over spaces. Space mode with no space chosen falls
        // through to the general answer.
        std::optional<LlmChatMessageModel> record;
        if (m_isWebSearchMode)
            record = co_await webAnswer(request);
        else if (m_isNoteSearchMode)
            record = co_await noteAnswer(request);
        else if (m_isSpaceSearchMode && !m_selectedSpaceIds.isEmpty())
            record = co_await spaceAnswer(request);
        else
            record = co_await generalAnswer(request);
        // None means the mode has already shown its own failure and given the question back, so
        // there is nothing to store or title.
        if (!record)
            co_return;

        if (!m_isWebSearchMode) {
            // The question goes in before its answer, and each save is awaited so that the two
            // keep this order.
            co_await m_providers.notifier(llmChatMessagesProvider)->addMessage(humanRecord);
            co_await m_providers.notifier(llmChatMessagesProvider)->addMessage(*record);
        }
        // Two entries mean the first exchange of the conversation; after a second question there
        // are four and the title is left alone. The ownership test matters because
        // _updateChatRoomTitle renames whichever room is open at that moment.
        if (ownsLastEntry(request.listGeneration) && m_messages.size() == 2)
            co_await _updateChatRoomTitle(chatRoomTitleFrom(m_messages.last().ai));
    } catch (...) {
        printWarning(QStringLiteral("Error answering: ") + errorText(std::current_exception()));
        // Does nothing when the conversation has been replaced, while the flags below are reset
        // either way.
        setLastAnswerText(request.listGeneration, answerFailedText);
        // webAnswer sets these flags and may throw before clearing them, for instance while
        // fetching the key, so they are cleared here for every mode.
        m_isWebSearching = false;
        m_currentProgress.reset();
        endResponse();
        // As with any failed send, what the user typed stays theirs to send again.
        Q_EMIT inputRestored(text);
        Q_EMIT messageBar(Notice::failure(answerFailedText));
    }
}

// Acts on the room open at the time of the call and does nothing without one. A failure reaches
// the caller.
QCoro::Task<void> CommandViewModel::_updateChatRoomTitle(QString title)
{
    const auto self = shared_from_this();
    if (!m_currentChatId)
        co_return;
    co_await m_providers.notifier(llmChatRoomProvider)->updateChatRoomTitle(*m_currentChatId, title);
}

// ---- Web search: the web-search chat service answers and saves the rows itself ----

QCoro::Task<std::optional<LlmChatMessageModel>> CommandViewModel::webAnswer(Request request)
{
    m_isWebSearching = true;
    m_currentProgress.reset();
    Q_EMIT changed();

    const UserProfileModel profile = requireProfile(request.userId);
    // Copied before the wait for the key, so that the key and the request name the same model even
    // if the dropdown changes meanwhile.
    const QString model = m_selectedModel;
    const QString apiKey = co_await LLMModelService::getApiKey(m_providers, model, profile);
    auto stream =
        m_chatService->sendMessageStream(apiKey, request.chatId, request.text, model, request.userId);

    QString answer;
    std::optional<ChatResponse> sources;
    std::optional<QString> failure;
    QCORO_FOREACH(const StreamedResponseData &item, stream)
    {
        // An item is handled as one kind only: progress first, then text, then sources, then an
        // error. An item with both text and sources counts as text.
        if (item.progress) {
            m_currentProgress = item.progress;
            m_isWebSearching = true;
            Q_EMIT changed();
        } else if (item.text || item.urlData) {
            if (item.text) {
                answer += *item.text;
            } else {
                // Kept locally as well, because each later piece of text builds a new entry and
                // would otherwise lose the sources.
                sources = item.urlData;
                m_currentUrlData = sources;
                Q_EMIT changed();
            }
            // The whole text so far is split again for each item, since a thinking section can be
            // spread over several pieces.
            const ThinkingSplit split = ThinkingSplit::_parseThinkingContent(answer);
            ChatMessageEntry entry = ChatMessageEntry::answer(split.normal);
            entry.thinking = split.thinking;
            entry.urlData = sources;
            setLastEntry(request.listGeneration, std::move(entry));
        } else if (item.error) {
            printWarning(QStringLiteral("Error in the web search answer: ") + *item.error);
            // The service's text goes to the console alone; the page gets the fixed sentence.
            failure = webSearchFailedText;
            break;
        }
    }
    if (failure) {
        // Replaces the partial answer together with its thinking and sources.
        setLastEntry(request.listGeneration, ChatMessageEntry::answer(*failure));
        m_isWebSearching = false;
        m_currentProgress.reset();
        endResponse();
        Q_EMIT inputRestored(request.text);
        Q_EMIT messageBar(Notice::failure(*failure));
        co_return std::nullopt;
    }
    m_isWebSearching = false;
    m_currentProgress.reset();
    endResponse();
    // Carries the unsplit text, thinking included. In web mode _onSubmitted uses the record only
    // as a sign of success.
    co_return answerRecord(request, answer);
}

// ---- Notes: the note view model grounds the answer and keeps the memory itself ----

QCoro::Task<std::optional<LlmChatMessageModel>> CommandViewModel::noteAnswer(Request request)
{
    const QList<WebPageContent> pages = m_providers.read(webContentProvider);
    printLine(QStringLiteral("🔍 [노트모드] webContentProvider에서 읽은 콘텐츠 개수: ") +
              QString::number(pages.size()));
    QString webContext;
    if (!pages.isEmpty()) {
        printLine(QStringLiteral("📄 [노트모드] 웹 콘텐츠가 있어서 필터링 시작"));
        webContext = WebContentFilterService::sectionsToContext(
            WebContentFilterService::filterWebContents(request.text, pages));
        printLine(QStringLiteral("📝 [노트모드] 필터링된 웹 컨텍스트 길이: ") +
                  QString::number(webContext.size()));
    }
    // Called for its check alone, as the result is dropped; the note view model receives the
    // model's name and the memory instead.
    requireChat();
    // Filtering can leave nothing even when there are pages; the note view model then gets no
    // context rather than an empty text.
    std::optional<QString> context;
    if (!webContext.isEmpty())
        context = webContext;
    auto stream = m_providers.notifier(noteProvider)
                      ->generateNoteBasedResponseStream(request.text, request.userId, m_selectedModel,
                                                        m_memory, context);
    std::optional<ChatResponseWithNotes> last;
    QCORO_FOREACH(const ChatResponseWithNotes &step, stream)
    {
        // Each step's text replaces the previous one, whereas the web and general modes append
        // pieces.
        ChatMessageEntry entry = ChatMessageEntry::answer(step.ai);
        entry.noteData = step;
        setLastEntry(request.listGeneration, std::move(entry));
        m_currentNoteData = step;
        last = step;
        Q_EMIT changed();
    }
    endResponse();
    // A stream that ends without a single step still gives a record, with empty content and no
    // referenced notes.
    LlmChatMessageModel record = answerRecord(request, last ? last->ai : QString());
    if (last)
        record.referencedNotes = referencedNotesOf(*last);
    co_return record;
}

// ---- Spaces and general: the page's own chat model answers ----

QCoro::Task<QString> CommandViewModel::streamInto(Request request, QList<llm::ChatMessage> prompt,
                                                  std::optional<QList<QJsonObject>> spaceData)
{
    // Held locally for the whole stream, so choosing another model midway does not destroy the one
    // that is answering.
    const std::shared_ptr<llm::ChatModel> chat = requireChat();
    QString answer;
    auto stream = chat->stream(llm::PromptValue(prompt));
    QCORO_FOREACH(const QString &piece, stream)
    {
        answer += piece;
        // With hits the entry is rebuilt for each piece so that they stay attached; without them
        // only the text changes. Pieces "Hel" and "lo" show as "Hel", then "Hello".
        if (spaceData) {
            ChatMessageEntry entry = ChatMessageEntry::answer(answer);
            entry.spaceData = spaceData;
            setLastEntry(request.listGeneration, std::move(entry));
        } else {
            setLastAnswerText(request.listGeneration, answer);
        }
    }
    co_return answer;
}

// Catches its own failures to show the space search text, so they do not reach the general handler
// in _onSubmitted.
QCoro::Task<std::optional<LlmChatMessageModel>> CommandViewModel::spaceAnswer(Request request)
{
    try {
        setLastEntry(request.listGeneration, ChatMessageEntry::answer(QStringLiteral(
                                                 "선택된 Space에서 정보를 검색하고 있습니다...")));
        const UserProfileModel profile = requireProfile(request.userId);
        const QString model = m_selectedModel;
        // Copied before the first wait, so the search uses the spaces chosen when the question was
        // asked.
        const QStringList spaceIds = m_selectedSpaceIds;
        const QString apiKey = co_await LLMModelService::getApiKey(m_providers, model, profile);
        const std::shared_ptr<SpaceVectorStoreService> store =
            m_providers.read(spaceVectorStoreServiceProvider);
        const QList<QJsonObject> hits =
            co_await store->searchWithMultipleQueries(request.text, spaceIds, apiKey, model);
        const QList<WebPageContent> pages = m_providers.read(webContentProvider);
        const std::shared_ptr<llm::ChatModel> chat = requireChat();

        QString answer;
        // Only when both sources are empty does the model answer from the conversation alone; web
        // pages without hits still take the other branch.
        if (hits.isEmpty() && pages.isEmpty()) {
            setLastEntry(
                request.listGeneration,
                ChatMessageEntry::answer(QStringLiteral(
                    "선택된 Space에서 관련 정보를 찾을 수 없습니다. 일반 대화 모드로 답변드리겠습니다.")));
            // The memory does not hold this question yet, as saveContext runs after the answer, so
            // it is appended by hand.
            QList<llm::ChatMessage> prompt = m_memory->messages();
            prompt.append(llm::ChatMessage::human(request.text));
            answer = co_await streamInto(request, prompt, std::nullopt);
        } else {
            const QList<llm::ChatMessage> history = m_memory->messages();
            const QString spaceText = SpaceHitText::joined(hits, hitsInPrompt);
            printLine(QStringLiteral("🔍 webContentProvider에서 읽은 콘텐츠 개수: ") +
                      QString::number(pages.size()));
            for (qsizetype i = 0; i < pages.size(); ++i) {
                printLine(QStringLiteral("  [%1] 제목: ").arg(i) + pages.at(i).title);
                printLine(QStringLiteral("  [%1] URL: ").arg(i) + pages.at(i).url);
            }
            QString webText;
            if (!pages.isEmpty()) {
                printLine(QStringLiteral("📄 웹 콘텐츠가 있어서 필터링 시작"));
                webText = WebContentFilterService::sectionsToContext(
                    WebContentFilterService::filterWebContents(request.text, pages));
                printLine(QStringLiteral("📝 필터링된 웹 컨텍스트 길이: ") + QString::number(webText.size()));
            } else {
                printLine(QStringLiteral("❌ webContentProvider가 비어있음"));
            }
            // An empty section is left out together with its heading. The separator appears only
            // when both are present.
            QStringList results;
            if (!spaceText.isEmpty())
                results.append(QStringLiteral("## 📚 Space 문서 정보\n") + spaceText);
            if (!webText.isEmpty())
                results.append(QStringLiteral("## 📚 WebContent 문서 정보\n") + webText);
            // These defaults stand when only web pages were found. Otherwise the first hit speaks
            // for the whole search, and a key it lacks gives an empty text.
            QString strategy = QStringLiteral("unknown");
            QString analysis = QStringLiteral("N/A");
            if (!hits.isEmpty()) {
                strategy = hits.first().value(u"search_strategy").toVariant().toString();
                analysis = hits.first().value(u"decomposition_reasoning").toVariant().toString();
            }
            QList<llm::ChatMessage> prompt{llm::ChatMessage::system(AnswerPrompts::spaceSystemPrompt(
                request.text, strategy, analysis, results.join(QStringLiteral("\n\n---\n\n"))))};
            prompt.append(history);
            prompt.append(llm::ChatMessage::human(request.text));
            answer = co_await streamInto(request, prompt, hits);
        }
        endResponse();
        LlmChatMessageModel record = answerRecord(request, answer);
        // Reached only after the stream has ended without an exception, so a failed answer never
        // enters the memory that later prompts are built from.
        m_memory->saveContext({{QStringLiteral("input"), request.text}},
                              {{QStringLiteral("output"), answer}});
        co_return record;
    } catch (...) {
        printWarning(QStringLiteral("Error in the space answer: ") + errorText(std::current_exception()));
        setLastEntry(request.listGeneration, ChatMessageEntry::answer(spaceSearchFailedText));
        endResponse();
        Q_EMIT inputRestored(request.text);
        Q_EMIT messageBar(Notice::failure(spaceSearchFailedText));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<LlmChatMessageModel>> CommandViewModel::generalAnswer(Request request)
{
    const QList<WebPageContent> pages = m_providers.read(webContentProvider);
    printLine(QStringLiteral("🔍 [일반모드] webContentProvider에서 읽은 콘텐츠 개수: ") +
              QString::number(pages.size()));
    requireChat();
    // Read before this exchange is saved, so it ends with the previous answer.
    const QList<llm::ChatMessage> history = m_memory->messages();
    QString webText;
    if (!pages.isEmpty()) {
        printLine(QStringLiteral("📄 [일반모드] 웹 콘텐츠가 있어서 필터링 시작"));
        // For this model the filter works on full documents; the others get the matching sections
        // joined into one context.
        if (m_selectedModel == ossModel) {
            printLine(QStringLiteral("🎯 OpenAI-oss-120B 모델 감지 - 전체 문서 필터링 방식 사용"));
            webText = WebContentFilterService::filterAndCombineFullDocuments(request.text, pages);
        } else {
            webText = WebContentFilterService::sectionsToContext(
                WebContentFilterService::filterWebContents(request.text, pages));
        }
        printLine(QStringLiteral("📝 [일반모드] 필터링된 웹 컨텍스트 길이: ") +
                  QString::number(webText.size()));
    }
    // The order is instructions, history, question. The system message is left out when there are
    // no pages or the filter kept nothing.
    QList<llm::ChatMessage> prompt;
    if (!webText.isEmpty())
        prompt.append(llm::ChatMessage::system(AnswerPrompts::generalSystemPrompt(webText)));
    prompt.append(history);
    prompt.append(llm::ChatMessage::human(request.text));
    const QString answer = co_await streamInto(request, prompt, std::nullopt);
    endResponse();
    LlmChatMessageModel record = answerRecord(request, answer);
    // Saved once the full answer is known, so the next question sees this exchange in its history.
    m_memory->saveContext({{QStringLiteral("input"), request.text}}, {{QStringLiteral("output"), answer}});
    co_return record;
}

} // namespace hl
