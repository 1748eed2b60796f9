#include "features/automation/view_models/assistant_drawer_view_model.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/ai/models/llm_chat_message_model.h"
#include "features/ai/models/streamed_response_data.h"
#include "features/ai/services/chat_room_title.h"
#include "features/ai/services/space_vector_store_service.h"
#include "features/ai/view_models/llm_chat_meesage_view_model.h"
#include "features/ai/view_models/llm_chat_room_view_model.h"
#include "features/automation/models/assistant_prompts.h"
#include "features/notes/view_models/note_view_model.h"

#include <QJsonArray>

#include <QCoroAsyncGenerator>
#include <QCoroTimer>

#include <chrono>

namespace hl {

using namespace std::chrono_literals;

struct AssistantDrawerViewModel::Request
{
    QString text;
    QString userId;
    std::optional<QString> roomId;
    Way way = Way::Coding;
    quint64 answerId = 0;
    QString answer;
    std::optional<QJsonArray> referencedNotes;
    // The answer has ended (streamed whole or failed): it no longer counts as pending.
    bool completed = false;
    // Ended early by an error item of the web stream; nothing is saved or named.
    bool ended = false;
};

namespace {

LlmChatMessageModel record(const QString &roomId, const QString &userId, const QString &role,
                           const QString &content)
{
    LlmChatMessageModel message;
    message.chatId = roomId;
    message.userId = userId;
    message.role = role;
    message.content = content;
    return message;
}

void showPlain(AssistantEntry &shown, const QString &text)
{
    shown.text = text;
}

} // namespace

QCoro::Task<void> AssistantDrawerViewModel::_onSubmitted(QString text)
{
    const auto guard = shared_from_this();
    if (text.isEmpty())
        co_return;
    const std::optional<QString> userId = co_await currentUserId();
    if (!userId) {
        printLine(QStringLiteral("User is not logged in"));
        co_return;
    }
    co_await _createChatRoomIfNeeded(*userId);

    auto request = std::make_shared<Request>();
    request->text = text;
    request->userId = *userId;
    request->roomId = m_currentChatRoomId;
    append(AssistantEntry{.role = AssistantEntry::Role::Human, .text = text});
    request->answerId = append(AssistantEntry{.role = AssistantEntry::Role::AI});
    ++m_pendingRequests;
    Q_EMIT changed();

    if (m_isWebSearchMode)
        request->way = Way::Web;
    else if (m_isNoteSearchMode)
        request->way = Way::Note;
    else if (m_isSpaceSearchMode && !m_selectedSpaceIds.isEmpty())
        request->way = Way::Space;
    else
        request->way = Way::Coding;

    try {
        if (!request->roomId)
            throw AppException(QStringLiteral("No chat room to store the conversation in"));
        switch (request->way) {
        case Way::Web:
            co_await answerFromWeb(request);
            break;
        case Way::Note:
            co_await answerFromNotes(request);
            break;
        case Way::Space:
            co_await answerFromSpaces(request);
            break;
        case Way::Coding:
            co_await answerByCoding(request);
            break;
        }
        if (request->ended)
            co_return;
        // The web-search service keeps the messages of its own exchanges.
        if (request->way != Way::Web) {
            const auto messages = m_providers.notifier(llmChatMessagesProvider);
            const LlmChatMessageModel question =
                record(*request->roomId, request->userId, QStringLiteral("Human"), text);
            co_await messages->addMessage(question);
            // Apart in time, so that the stored question sorts before its answer.
            co_await QCoro::sleepFor(10ms);
            LlmChatMessageModel answer =
                record(*request->roomId, request->userId, QStringLiteral("AI"), request->answer);
            answer.referencedNotes = request->referencedNotes;
            co_await messages->addMessage(answer);
        }
        requireMemory()->saveContext({{QStringLiteral("input"), text}},
                                     {{QStringLiteral("output"), request->answer}});
        // The first exchange names the room; notices do not count.
        const auto exchanged =
            std::count_if(m_messages.cbegin(), m_messages.cend(), [](const AssistantEntry &shown) {
                return shown.role != AssistantEntry::Role::System;
            });
        if (exchanged == 2 && m_currentChatRoomId) {
            const QString title = chatRoomTitleFrom(request->answer);
            const auto rooms = m_providers.notifier(llmChatRoomProvider);
            const QString roomId = *m_currentChatRoomId;
            co_await rooms->updateChatRoomTitle(roomId, title);
        }
    } catch (...) {
        printLine(u"Error: " + errorText(std::current_exception()));
        failRequest(request, QStringLiteral("Sorry, an error occurred. Please try again."));
    }
}

QCoro::Task<void> AssistantDrawerViewModel::answerFromWeb(std::shared_ptr<Request> request)
{
    const QString apiKey = co_await apiKeyFor(request->userId);
    std::optional<ChatResponse> urlData;
    QCoro::AsyncGenerator<StreamedResponseData> stream = m_chatService.sendMessageStream(
        apiKey, request->roomId.value_or(QString()), request->text, m_selectedModel, request->userId);
    QCORO_FOREACH(const StreamedResponseData &item, stream)
    {
        if (item.progress) {
            m_currentProgress = item.progress;
            m_isWebSearchLoading = true;
            Q_EMIT changed();
        } else if (item.text) {
            request->answer += *item.text;
            updateEntry(request->answerId, [&](AssistantEntry &shown) {
                shown.text = request->answer;
                shown.urlData = urlData;
            });
        } else if (item.urlData) {
            urlData = item.urlData;
            updateEntry(request->answerId, [&](AssistantEntry &shown) {
                shown.text = request->answer;
                shown.urlData = urlData;
            });
        } else if (item.error) {
            const QString failure = u"Error: " + *item.error;
            failRequest(request, failure);
            request->ended = true;
            Q_EMIT messageBar(failure, 4000, true);
            co_return;
        }
    }
    m_isWebSearchLoading = false;
    m_currentProgress.reset();
    endRequest(request);
}

QCoro::Task<void> AssistantDrawerViewModel::answerFromNotes(std::shared_ptr<Request> request)
{
    QCoro::AsyncGenerator<ChatResponseWithNotes> stream =
        m_providers.notifier(noteProvider)
            ->generateNoteBasedResponseStream(request->text, request->userId, m_selectedModel,
                                              requireMemory());
    std::optional<ChatResponseWithNotes> last;
    QCORO_FOREACH(const ChatResponseWithNotes &step, stream)
    {
        last = step;
        request->answer = step.ai;
        updateEntry(request->answerId, [&](AssistantEntry &shown) {
            shown.text = step.ai;
            shown.noteData = step;
        });
    }
    endRequest(request);
    if (last) {
        QJsonArray notes;
        for (const NoteReference &note : last->notes)
            notes.append(QJsonObject{{QStringLiteral("id"), note.id}, {QStringLiteral("title"), note.title}});
        request->referencedNotes = notes;
    }
}

QCoro::Task<void> AssistantDrawerViewModel::answerFromSpaces(std::shared_ptr<Request> request)
{
    updateEntry(request->answerId, [](AssistantEntry &shown) {
        shown.text = QStringLiteral("선택된 Space에서 정보를 검색하고 있습니다...");
    });
    const QString apiKey = co_await apiKeyFor(request->userId);
    const std::shared_ptr<SpaceVectorStoreService> spaces = m_providers.read(spaceVectorStoreServiceProvider);
    const QList<QJsonObject> hits = co_await spaces->searchWithMultipleQueries(
        request->text, m_selectedSpaceIds, apiKey, m_selectedModel);

    QList<llm::ChatMessage> messages;
    std::function<void(AssistantEntry &, const QString &)> show = showPlain;
    if (hits.isEmpty()) {
        updateEntry(request->answerId, [](AssistantEntry &shown) {
            shown.text = QStringLiteral(
                "선택된 Space에서 관련 정보를 찾을 수 없습니다. 일반 대화 모드로 답변드리겠습니다.");
        });
    } else {
        messages.append(llm::ChatMessage::system(AssistantPrompts::spaceResearchPrompt(request->text, hits)));
        show = [hits](AssistantEntry &shown, const QString &text) {
            shown.text = text;
            shown.spaceData = hits;
        };
    }
    messages.append(requireMemory()->messages());
    messages.append(llm::ChatMessage::human(request->text));
    request->answer = co_await streamAnswer(request, messages, show);
    endRequest(request);
}

QCoro::Task<void> AssistantDrawerViewModel::answerByCoding(std::shared_ptr<Request> request)
{
    QList<llm::ChatMessage> messages{llm::ChatMessage::system(_buildSystemPrompt())};
    messages.append(requireMemory()->messages());
    messages.append(llm::ChatMessage::human(request->text));
    const std::function<void(AssistantEntry &, const QString &)> show = [](AssistantEntry &shown,
                                                                           const QString &text) {
        shown.text = AssistantPrompts::extractUserResponse(text);
    };
    const QString full = co_await streamAnswer(request, messages, show);
    co_await _processCodeActions(full);
    endRequest(request);
    // The action blocks are for the drawer alone: never shown, stored or remembered.
    request->answer = AssistantPrompts::extractUserResponse(full);
}

QCoro::Task<QString>
AssistantDrawerViewModel::streamAnswer(std::shared_ptr<Request> request, QList<llm::ChatMessage> messages,
                                       std::function<void(AssistantEntry &, const QString &)> show)
{
    const std::shared_ptr<llm::ChatModel> chat = requireChat();
    QString answer;
    QCoro::AsyncGenerator<QString> pieces = chat->stream(messages);
    QCORO_FOREACH(const QString &piece, pieces)
    {
        answer += piece;
        updateEntry(request->answerId, [&](AssistantEntry &shown) { show(shown, answer); });
    }
    co_return answer;
}

void AssistantDrawerViewModel::endRequest(const std::shared_ptr<Request> &request)
{
    if (!request->completed) {
        request->completed = true;
        --m_pendingRequests;
    }
    Q_EMIT changed();
}

void AssistantDrawerViewModel::failRequest(const std::shared_ptr<Request> &request, const QString &answer)
{
    updateEntry(request->answerId, [&](AssistantEntry &shown) {
        shown = AssistantEntry{.id = shown.id, .role = AssistantEntry::Role::AI, .text = answer};
    });
    if (request->way == Way::Web) {
        m_isWebSearchLoading = false;
        m_currentProgress.reset();
    }
    endRequest(request);
}

} // namespace hl
