/*
 * Takes a question from being asked to being stored. openRequest settles the user and the room,
 * then beginRequest appends the question and an empty answer; the answering methods fill that
 * answer by its id, so overlapping requests stay apart. Success ends in endRequest and failure in
 * failRequest, which both lower the pending count. saveExchange and nameRoomAfterFirstExchange
 * read request->answer, so they belong after the answering method has finished.
 */
#include "features/ai/view_models/chat_conversation.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/ai/models/llm_chat_message_model.h"
#include "features/ai/models/streamed_response_data.h"
#include "features/ai/services/chat_room_title.h"
#include "features/ai/services/chat_service.h"
#include "features/ai/services/space_vector_store_service.h"
#include "features/ai/view_models/llm_chat_meesage_view_model.h"
#include "features/ai/view_models/llm_chat_room_view_model.h"

#include <QCoroAsyncGenerator>
#include <QCoroTimer>

#include <chrono>

namespace hl {

using namespace std::chrono_literals;

namespace {

// Without a step the result is an empty array, not an unset value.
QJsonArray referencedNotesOf(const std::optional<ChatResponseWithNotes> &step)
{
    QJsonArray notes;
    if (!step)
        return notes;
    for (const NoteReference &note : step->notes)
        notes.append(QJsonObject{{QStringLiteral("id"), note.id},
                                 {QStringLiteral("title"), note.title},
                                 {QStringLiteral("creator_id"), note.creatorId},
                                 {QStringLiteral("likes_count"), note.likesCount}});
    return notes;
}

// Room and user come from the request, so opening another room while an answer streams does not
// change where the exchange is stored.
LlmChatMessageModel storedRecord(const ChatRequest &request, const QString &role, const QString &content)
{
    LlmChatMessageModel message;
    message.chatId = request.roomId;
    message.userId = request.userId;
    message.role = role;
    message.content = content;
    return message;
}

} // namespace

const QString ChatConversation::requestFailedText =
    QStringLiteral("Sorry, an error occurred. Please try again.");

// Copies the room and model as they are now, with an empty room id when none is open. The question
// is appended before its answer, an order nameRoomAfterFirstExchange compares against.
std::shared_ptr<ChatRequest> ChatConversation::beginRequest(const QString &text, const QString &userId)
{
    auto request = std::make_shared<ChatRequest>();
    request->text = text;
    request->userId = userId;
    request->roomId = m_currentChatRoomId.value_or(QString());
    request->model = m_selectedModel;
    request->questionId = append(ChatEntry{.role = ChatEntry::Role::Human, .text = text});
    request->answerId = append(ChatEntry{.role = ChatEntry::Role::AI});
    ++m_pendingRequests;
    Q_EMIT changed();
    return request;
}

QCoro::Task<std::shared_ptr<ChatRequest>> ChatConversation::openRequest(QString text, RoomOpening room)
{
    // Holds the conversation alive across the awaits below, even if its view model lets go of it
    // meanwhile.
    const auto guard = shared_from_this();
    if (text.isEmpty())
        co_return std::shared_ptr<ChatRequest>();
    const std::optional<QString> userId = co_await currentUserId();
    if (!userId) {
        printWarning(QStringLiteral("User is not logged in"));
        co_return std::shared_ptr<ChatRequest>();
    }
    // With a room already open, the callbacks in `room` are not called at all.
    if (!m_currentChatRoomId) {
        try {
            co_await ensureChatRoom(*userId, room.title);
            if (room.created)
                room.created(m_currentChatRoomId.value_or(QString()));
        } catch (...) {
            // Without a handler the question is dropped. When the handler returns true, the
            // request goes on, with an empty room id if none was made. An exception from
            // room.created ends up here as well.
            if (!room.failed || !room.failed(std::current_exception()))
                co_return std::shared_ptr<ChatRequest>();
        }
    }
    // Entries are appended only after every check has passed, so a dropped question leaves nothing
    // in the list.
    co_return beginRequest(text, *userId);
}

// When several modes are set, web goes before notes and notes before spaces. Space mode with no
// space selected falls through to the panel's own way.
ChatConversation::SharedWay ChatConversation::sharedWay() const
{
    if (m_isWebSearchMode)
        return SharedWay::Web;
    if (m_isNoteSearchMode)
        return SharedWay::Note;
    if (m_isSpaceSearchMode && !m_selectedSpaceIds.isEmpty())
        return SharedWay::Space;
    return SharedWay::Own;
}

QCoro::Task<void> ChatConversation::answerFromWeb(std::shared_ptr<ChatRequest> request)
{
    const auto guard = shared_from_this();
    // Set before anything can fail, because failRequest clears the search progress only for web
    // requests and saveExchange skips them.
    request->isWeb = true;
    m_isWebSearchLoading = true;
    m_currentProgress.reset();
    Q_EMIT changed();
    const QString apiKey = co_await apiKeyFor(request->userId, request->model);

    QString answer;
    std::optional<ChatResponse> urlData;
    // Reads both locals by reference, so each update writes the text and the sources gathered so
    // far.
    const auto show = [&](ChatEntry &shown) {
        shown.text = answer;
        shown.urlData = urlData;
    };
    QCoro::AsyncGenerator<StreamedResponseData> stream = m_chatService->sendMessageStream(
        apiKey, request->roomId, request->text, request->model, request->userId);
    QCORO_FOREACH(const StreamedResponseData &item, stream)
    {
        // Each item is handled as one kind only, tested in this order: an item with both progress
        // and text would count as progress.
        if (item.progress) {
            m_currentProgress = item.progress;
            m_isWebSearchLoading = true;
            Q_EMIT changed();
        } else if (item.text) {
            answer += *item.text;
            updateEntry(request->answerId, show);
        } else if (item.urlData) {
            urlData = item.urlData;
            updateEntry(request->answerId, show);
        } else if (item.error) {
            // Text already streamed is replaced by the error, and request->answer stays empty
            // because the return comes before it is set.
            failRequest(request, u"Error: " + *item.error, true);
            request->ended = true;
            co_return;
        }
    }
    request->answer = answer;
    // Cleared before endRequest, whose changed() then announces the finished search and the ended
    // request together.
    m_isWebSearchLoading = false;
    m_currentProgress.reset();
    endRequest(request);
}

// Each step carries the answer's full text so far, so it replaces the shown text instead of being
// added to it. The last step supplies both the stored answer and its note references.
QCoro::Task<void> ChatConversation::answerFromNotes(std::shared_ptr<ChatRequest> request)
{
    const auto guard = shared_from_this();
    QCoro::AsyncGenerator<ChatResponseWithNotes> stream =
        m_notes.answer(request->text, request->userId, request->model, requireMemory());
    std::optional<ChatResponseWithNotes> last;
    QCORO_FOREACH(const ChatResponseWithNotes &step, stream)
    {
        last = step;
        updateEntry(request->answerId, [&](ChatEntry &shown) {
            shown.text = step.ai;
            shown.noteData = step;
        });
    }
    endRequest(request);
    request->answer = last ? last->ai : QString();
    request->referencedNotes = referencedNotesOf(last);
}

QCoro::Task<void>
ChatConversation::answerFromSpaces(std::shared_ptr<ChatRequest> request,
                                   std::function<QString(const QList<QJsonObject> &)> groundingFor)
{
    const auto guard = shared_from_this();
    // This placeholder needs no removal: the first streamed piece overwrites the whole text.
    updateEntry(request->answerId, [](ChatEntry &shown) {
        shown.text = QStringLiteral("선택된 Space에서 정보를 검색하고 있습니다...");
    });
    const QString apiKey = co_await apiKeyFor(request->userId, request->model);
    const std::shared_ptr<SpaceVectorStoreService> spaces = m_providers.read(spaceVectorStoreServiceProvider);
    const QList<QJsonObject> hits =
        co_await spaces->searchWithMultipleQueries(request->text, m_selectedSpaceIds, apiKey, request->model);

    std::optional<llm::ChatMessage> grounding;
    // Left empty when there are no hits, which makes streamAnswer show the plain text.
    Show show;
    if (hits.isEmpty()) {
        updateEntry(request->answerId, [](ChatEntry &shown) {
            shown.text = QStringLiteral(
                "선택된 Space에서 관련 정보를 찾을 수 없습니다. 일반 대화 모드로 답변드리겠습니다.");
        });
    } else {
        grounding = llm::ChatMessage::system(groundingFor(hits));
        // Keeps its own copy of the hits and attaches them to the entry with each piece.
        show = [hits](ChatEntry &shown, const QString &text) {
            shown.text = text;
            shown.spaceData = hits;
        };
    }
    const QString answer = co_await streamInConversation(request, grounding, show);
    // Remembered only after streaming, so the history sent to the model does not already hold this
    // question. If the stream throws, this line is not reached and the memory stays as it was.
    finishWithMemory(request, answer);
}

// The order is grounding, remembered messages, then the new question. With grounding and a memory
// of two messages, the model gets four.
QCoro::Task<QString> ChatConversation::streamInConversation(std::shared_ptr<ChatRequest> request,
                                                            std::optional<llm::ChatMessage> grounding,
                                                            Show show)
{
    QList<llm::ChatMessage> messages;
    if (grounding)
        messages.append(*grounding);
    messages.append(requireMemory()->messages());
    messages.append(llm::ChatMessage::human(request->text));
    co_return co_await streamAnswer(request, messages, show);
}

// `show` receives the accumulated text, not the single piece: "Hel" and "lo" arrive as "Hel" and
// then "Hello". The text is returned without touching request->answer, and an exception from the
// stream passes to the caller with the request still pending.
QCoro::Task<QString> ChatConversation::streamAnswer(std::shared_ptr<ChatRequest> request,
                                                    QList<llm::ChatMessage> messages, Show show)
{
    const auto guard = shared_from_this();
    const std::shared_ptr<llm::ChatModel> chat = requireChat();
    QString answer;
    QCoro::AsyncGenerator<QString> pieces = chat->stream(messages);
    QCORO_FOREACH(const QString &piece, pieces)
    {
        answer += piece;
        updateEntry(request->answerId, [&](ChatEntry &shown) {
            if (show)
                show(shown, answer);
            else
                shown.text = answer;
        });
    }
    co_return answer;
}

void ChatConversation::finishWithMemory(const std::shared_ptr<ChatRequest> &request, const QString &answer)
{
    endRequest(request);
    request->answer = answer;
    requireMemory()->saveContext({{QStringLiteral("input"), request->text}},
                                 {{QStringLiteral("output"), answer}});
}

// Does not look at request->ended, so callers have to skip failed requests themselves. The
// question is awaited before the answer is sent; if storing it throws, no answer is stored.
QCoro::Task<void> ChatConversation::saveExchange(std::shared_ptr<ChatRequest> request)
{
    const auto guard = shared_from_this();
    // The web-search service keeps the messages of its own exchanges.
    if (request->isWeb)
        co_return;
    const auto messages = m_providers.notifier(llmChatMessagesProvider);
    const LlmChatMessageModel question = storedRecord(*request, QStringLiteral("Human"), request->text);
    co_await messages->addMessage(question);
    // Apart in time, so that the stored question sorts before its answer.
    co_await QCoro::sleepFor(10ms);
    LlmChatMessageModel answer = storedRecord(*request, QStringLiteral("AI"), request->answer);
    // Stays unset unless the notes way filled it.
    answer.referencedNotes = request->referencedNotes;
    co_await messages->addMessage(answer);
}

QCoro::Task<void> ChatConversation::nameRoomAfterFirstExchange(std::shared_ptr<ChatRequest> request)
{
    const auto guard = shared_from_this();
    // Notices of the panel do not count; a room opened from the history shows its stored exchanges
    // first and keeps its name.
    QList<quint64> firstTwo;
    for (const ChatEntry &shown : std::as_const(m_messages)) {
        if (shown.role == ChatEntry::Role::System)
            continue;
        firstTwo.append(shown.id);
        if (firstTwo.size() == 2)
            break;
    }
    // Both ids must match in order. With a notice 1, question 2 and answer 3 shown, the list is
    // {2, 3} and the room is named; a later exchange 4 and 5 does not match, nor does a list with
    // fewer than two entries.
    if (firstTwo != QList<quint64>{request->questionId, request->answerId} || !m_currentChatRoomId)
        co_return;
    const QString title = chatRoomTitleFrom(request->answer);
    const QString roomId = *m_currentChatRoomId;
    co_await m_providers.notifier(llmChatRoomProvider)->updateChatRoomTitle(roomId, title);
}

// May be called more than once for a request: `completed` lets the count drop a single time, so
// failing a request that has already ended cannot push it below its true value. changed() is
// emitted on each call.
void ChatConversation::endRequest(const std::shared_ptr<ChatRequest> &request)
{
    if (!request->completed) {
        request->completed = true;
        --m_pendingRequests;
    }
    Q_EMIT changed();
}

void ChatConversation::failRequest(const std::shared_ptr<ChatRequest> &request, const QString &answer,
                                   bool showBar)
{
    updateEntry(request->answerId, [&](ChatEntry &shown) {
        // Rebuilding the entry drops any sources a partial answer had gathered, while keeping the
        // id lets the request still find it.
        shown = ChatEntry{.id = shown.id, .role = ChatEntry::Role::AI, .text = answer};
    });
    if (request->isWeb) {
        m_isWebSearchLoading = false;
        m_currentProgress.reset();
    }
    endRequest(request);
    if (showBar)
        Q_EMIT messageBar(Notice::failure(answer), 4000);
}

// Unlike the web way's error items, whose own text is shown, the user sees only the general
// sentence here. Neither overload sets request->ended; that is left to the caller.
void ChatConversation::failRequest(const std::shared_ptr<ChatRequest> &request,
                                   const std::exception_ptr &failure, bool showBar)
{
    printWarning(u"Chat request failed: " + errorText(failure));
    failRequest(request, requestFailedText, showBar);
}

} // namespace hl
