/*
 * Takes one question from submission to a stored exchange. _onSubmitted opens a request, answerBy
 * sends it the way that fits the conversation's mode, and the shared ChatRequest carries the
 * answer back to be saved, remembered and used for naming the room. The coding way streams the
 * answer with the editor's state as its system prompt, then carries out the action blocks in it.
 * Failures after the request is opened end up in one place, failRequest.
 */
#include "features/automation/view_models/assistant_drawer_view_model.h"

#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/automation/models/assistant_prompts.h"

namespace hl {

QCoro::Task<void> AssistantDrawerViewModel::_onSubmitted(QString text)
{
    const auto guard = shared_from_this();
    // A room that could not be made is said on the console; the answer then fails for want of one.
    const std::shared_ptr<ChatRequest> request = co_await m_conversation->openRequest(
        text, {.title = QStringLiteral("Python Code Assistant"),
               .created = [](const QString &roomId) { printLine(u"Chat room created: " + roomId); },
               .failed =
                   [](std::exception_ptr error) {
                       printWarning(u"Error creating chat room: " + errorText(error));
                       return true;
                   }});
    if (!request)
        co_return;
    // Settled once before the answer starts, so the memory step below goes by the way that was
    // really used, even if the mode is switched meanwhile.
    const Way way = m_conversation->wayOr(Way::Coding);

    try {
        if (request->roomId.isEmpty())
            throw AppException(QStringLiteral("No chat room to store the conversation in"));
        co_await answerBy(request, way);
        // A request already marked as ended at this point is neither saved nor remembered, and its
        // room is not named.
        if (request->ended)
            co_return;
        co_await m_conversation->saveExchange(request);
        // The notes and spaces ways remember their exchange themselves.
        if (way == Way::Web || way == Way::Coding)
            m_conversation->requireMemory()->saveContext({{QStringLiteral("input"), text}},
                                                         {{QStringLiteral("output"), request->answer}});
        co_await m_conversation->nameRoomAfterFirstExchange(request);
    } catch (...) {
        m_conversation->failRequest(request, std::current_exception(), false);
    }
}

QCoro::Task<void> AssistantDrawerViewModel::answerBy(std::shared_ptr<ChatRequest> request, Way way)
{
    switch (way) {
    case Way::Web:
        co_await m_conversation->answerFromWeb(request);
        break;
    case Way::Note:
        co_await m_conversation->answerFromNotes(request);
        break;
    case Way::Space: {
        // The question is copied into the function, which therefore does not depend on the request
        // when the hits arrive.
        const std::function<QString(const QList<QJsonObject> &)> grounding =
            [text = request->text](const QList<QJsonObject> &hits) {
                return AssistantPrompts::spaceResearchPrompt(text, hits);
            };
        co_await m_conversation->answerFromSpaces(request, grounding);
        break;
    }
    case Way::Coding:
        co_await answerByCoding(request);
        break;
    }
}

QCoro::Task<void> AssistantDrawerViewModel::answerByCoding(std::shared_ptr<ChatRequest> request)
{
    // Built afresh for each question, so the model is told of the cells as they are now.
    const std::optional<llm::ChatMessage> grounding = llm::ChatMessage::system(_buildSystemPrompt());
    // Applied to the entry on display, so the action blocks stay out of sight while the text
    // streams in.
    const ChatConversation::Show show = [](ChatEntry &shown, const QString &text) {
        shown.text = AssistantPrompts::extractUserResponse(text);
    };
    const QString full = co_await m_conversation->streamInConversation(request, grounding, show);
    // Works on the full text, since the blocks are cut from request->answer below. The request is
    // ended only after the last action has finished or been declined.
    co_await _processCodeActions(full);
    m_conversation->endRequest(request);
    // The action blocks are for the drawer alone: never shown, stored or remembered.
    request->answer = AssistantPrompts::extractUserResponse(full);
}

} // namespace hl
