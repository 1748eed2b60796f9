/*
 * Answers a question from the user's notes in a chain of model calls.
 * generateNoteBasedResponseStream() loads the profile, sets up the chat through initializeChat(),
 * has the model extract keywords, searches the notes with them, has the model rate the finds, and
 * streams an answer grounded on the chosen ones. Each stage feeds the next, so a failure in one
 * skips the rest and ends in a single error step. The conversation memory is read before the
 * answer and written only after a complete one.
 */
#include "features/notes/view_models/note_view_model.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/ref.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/ai/models/ranking_note.h"
#include "features/ai/services/chat_initialization_service.h"
#include "features/ai/services/incomplete_answer_notice.h"
#include "features/ai/services/llm_model_service.h"
#include "features/notes/models/note_reference_of.h"
#include "features/notes/repo/note_repository.h"
#include "features/notes/view_models/note_answer_context.h"
#include "features/notes/view_models/note_answer_ratings.h"
#include "llm/incomplete_answer_exception.h"
#include "llm/messages/chat_message.h"
#include "llm/providers/llm_endpoints.h"

#include <QList>
#include <QMetaType>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <optional>

namespace hl {

namespace {

using llm::ChatMessage;

// The candidates as the ranking prompt shows them.
QList<RankingNote> rankingNotes(const QList<NoteModel> &notes)
{
    QList<RankingNote> shown;
    shown.reserve(notes.size());
    for (const NoteModel &note : notes)
        shown.append(
            {.id = note.id, .title = note.title, .content = note.content, .createdAt = note.createdAt});
    return shown;
}

QString listText(const QStringList &items)
{
    // Two items a and b give "[a, b]", and an empty list gives "[]"; used for the log lines.
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}

QString messagesText(const QList<ChatMessage> &messages)
{
    QStringList items;
    for (const ChatMessage &message : messages)
        items.append(llm::bufferString({message}));
    return listText(items);
}

// The earlier turns, oldest first; a memory that keeps its history as one text cannot feed a chat.
QList<ChatMessage> historyOf(const llm::ConversationBufferMemory &memory)
{
    const QVariant history = memory.loadMemoryVariables().value(QStringLiteral("history"));
    if (!history.isValid() || history.isNull())
        return {};
    // No history at all means a first turn and gives an empty list, but a history of another type
    // is an error. The caller runs this inside its try block, so the user gets the error as the
    // last step of the stream.
    if (history.metaType() != QMetaType::fromType<QList<ChatMessage>>())
        throw AppException(QStringLiteral("The conversation memory holds no list of chat messages."));
    return history.value<QList<ChatMessage>>();
}

// Fresh references for every step, so a listener may keep or change what it got.
QList<NoteReference> referencesOf(const QList<NoteAnswerSource> &sources)
{
    QList<NoteReference> references;
    for (const NoteAnswerSource &source : sources)
        references.append(noteReferenceOf(source.note));
    return references;
}

} // namespace

QCoro::Task<void> NoteViewModel::initializeChat(QString model, UserProfileModel profile)
{
    const auto guard = keepAlive();
    // The key is awaited before either member changes, so when it cannot be had, the earlier chat
    // and memory stay in place.
    const QString apiKey = co_await LLMModelService::getApiKey(ref().container(), model, profile);
    _chat = LLMModelService::createChatModel(*ref().read(llm::llmEndpointsProvider), apiKey, model);
    _memory = ChatInitializationService::initializeMemory();
}

QCoro::AsyncGenerator<ChatResponseWithNotes>
NoteViewModel::generateNoteBasedResponseStream(QString query, QString userId, QString model,
                                               std::shared_ptr<llm::ConversationBufferMemory> memory,
                                               std::optional<QString> webContext)
{
    const auto guard = keepAlive();
    std::exception_ptr failure;
    try {
        const UserProfileModel profile = co_await ref().container().future(usersProvider(userId));
        co_await initializeChat(model, profile);

        const QList<ChatMessage> keywordMessages =
            ChatInitializationService::getKeywordExtractionMessages(query, model);
        printLine(u"KeyWord Message : " + messagesText(keywordMessages));
        std::shared_ptr<llm::ChatModel> chat = _chat;
        const ChatMessage keywordAnswer = co_await chat->invoke(keywordMessages);
        const QStringList keywords = ChatInitializationService::parseKeywords(keywordAnswer.content());
        printLine(u"Original Query: " + query);
        printLine(u"Extracted Keywords: " + listText(keywords));

        // A note found by several keywords keeps its first place.
        const std::shared_ptr<NoteRepository> notes = repository();
        // Keywords are searched one after the other. If the first finds notes A and B and the
        // second B and C, the candidates are A, B, C; the set only answers whether a note was
        // seen, while the list keeps the order. Sameness is NoteModel's own equality and hash.
        QList<NoteModel> candidates;
        QSet<NoteModel> seen;
        for (const QString &keyword : keywords) {
            const QList<NoteModel> found = co_await notes->searchNotes(keyword, query, userId);
            for (const NoteModel &note : found) {
                if (!seen.contains(note)) {
                    seen.insert(note);
                    candidates.append(note);
                }
            }
        }

        const QList<ChatMessage> rankingMessages =
            ChatInitializationService::getRankingMessages(query, rankingNotes(candidates), model);
        chat = _chat;
        const ChatMessage rankingAnswer = co_await chat->invoke(rankingMessages);
        // The rating reply is parsed and applied to the candidates. The same `sources` then feed
        // both the prompt's context and the references sent with each step, so the notes shown are
        // the ones the answer was given.
        const QList<NoteAnswerSource> sources =
            NoteAnswerRatings::parse(rankingAnswer.content()).select(candidates);

        const QString context = noteAnswerContext(sources, webContext);
        // Must come before historyOf(), which takes the memory by reference; the throw becomes the
        // error step below.
        if (!memory)
            throw AppException(QStringLiteral("No conversation memory was given."));
        // Earlier turns go first and the new question with its context last, so the model reads
        // the conversation in order.
        QList<ChatMessage> messages = historyOf(*memory);
        messages += ChatInitializationService::getResponseGenerationMessages(query, context, model);

        chat = _chat;
        QString answer;
        // Filled by the inner handler and acted on after it, because co_yield is not allowed
        // inside a catch handler. Catching this type here also keeps it from the outer handler,
        // which would replace the partial answer with an error text.
        std::optional<llm::IncompleteAnswerException> cutOff;
        try {
            QCORO_FOREACH(const QString &piece, chat->stream(messages))
            {
                // Steps are cumulative: the pieces "Hel" and "lo" yield "Hel" and then "Hello", so
                // a listener replaces its text instead of appending.
                answer += piece;
                // g++ 12 mishandles a braced temporary inside co_yield: name the step first.
                ChatResponseWithNotes step{answer, referencesOf(sources)};
                co_yield step;
            }
        } catch (const llm::IncompleteAnswerException &error) {
            cutOff = error;
        }
        // An answer cut off stays on screen with a notice after it, but the memory keeps no half
        // answer for later turns to build on, as with any failed answer.
        if (cutOff) {
            printWarning(u"Incomplete answer: " + cutOff->message());
            ChatResponseWithNotes step{IncompleteAnswerNotice::appendedTo(answer, *cutOff),
                                       referencesOf(sources), true};
            co_yield step;
            co_return;
        }
        // Stores the plain question, not the generated prompt, so later turns do not carry the
        // text of this turn's notes.
        memory->saveContext({{QStringLiteral("input"), query}}, {{QStringLiteral("output"), answer}});
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached for a failure at any stage, even after pieces were shown. The step then holds the
    // error text alone, without the partial answer or references, and its last field marks it
    // incomplete.
    if (failure) {
        ChatResponseWithNotes step{u"응답 생성 중 오류가 발생했습니다: " + errorText(failure), {}, true};
        co_yield step;
    }
}

} // namespace hl
