/*
 * Lets the coding assistant act on the script editor's cells and tells the conversation what came
 * of it. _processCodeActions takes the action blocks out of a whole answer and handles them one at
 * a time: confirmationFor words the question, carryOut waits for the user's reply, and apply
 * changes the editor or starts a cell. Editor runs come back through onExecutionReported, which
 * adds a system entry and keeps the latest results. The remaining operations mostly pass through
 * to the shared ChatConversation, whose signals are forwarded. Coroutines hold a shared pointer to
 * the view model while they wait, and the editor is held weakly because it may close first.
 */
#include "features/automation/view_models/assistant_drawer_view_model.h"

#include "base/async/spawn.h"
#include "base/error/app_exception.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/automation/models/assistant_prompts.h"
#include "features/notes/view_models/notes_for_conversation.h"

#include <QCoroTimer>

#include <algorithm>
#include <chrono>

namespace hl {

using namespace std::chrono_literals;

namespace {

// The suffix of an action's notice: ": " and the model's description of it, when it gave one.
QString describedBy(const std::optional<QString> &description)
{
    return description ? u": " + *description : QString();
}

} // namespace

// Both of the conversation's signals are passed on as this object's own, so a drawer needs to
// connect here only. The editor is kept in a QPointer, which turns null once the editor is
// destroyed; code that uses it after a wait has to check it again.
AssistantDrawerViewModel::AssistantDrawerViewModel(ProviderContainer &providers,
                                                   CustomScriptEditViewModel &editor)
    : m_providers(providers)
    , m_conversation(std::make_shared<ChatConversation>(providers, notesForConversation(providers)))
    , m_editor(&editor)
{
    connect(m_conversation.get(), &ChatConversation::changed, this, &AssistantDrawerViewModel::changed);
    connect(m_conversation.get(), &ChatConversation::messageBar, this, &AssistantDrawerViewModel::messageBar);
    connect(&editor, &CustomScriptEditViewModel::executionReported, this,
            &AssistantDrawerViewModel::onExecutionReported);
}

// The order of the tests decides: once a room exists its hint wins, whichever search mode is on.
// The mode hints therefore show only before the first room is made or chosen.
QString AssistantDrawerViewModel::placeholderText() const
{
    if (isChatRoomCreated())
        return QStringLiteral("Ask me anything about Python...");
    if (isWebSearchMode())
        return QStringLiteral("Search the web for information...");
    if (isNoteSearchMode())
        return QStringLiteral("Search through your notes...");
    if (isSpaceSearchMode())
        return QStringLiteral("Search through selected spaces...");
    return QStringLiteral("How can I help you with Python code?");
}

QCoro::Task<void> AssistantDrawerViewModel::_initializeChat()
{
    // Keeps the view model alive until the coroutine ends, even if the drawer lets go of it during
    // a wait. shared_from_this throws std::bad_weak_ptr when no shared_ptr owns the object.
    const auto guard = shared_from_this();
    const std::optional<QString> userId = co_await m_conversation->currentUserId();
    // Without a user no model is started and changed is not emitted from here; m_isInitialized
    // keeps the value it had.
    if (!userId) {
        printWarning(QStringLiteral("User is not logged in"));
        co_return;
    }
    co_await m_conversation->startModel(*userId);
    m_isInitialized = true;
    Q_EMIT changed();
}

QCoro::Task<void> AssistantDrawerViewModel::changeModel(QString displayName)
{
    const auto guard = shared_from_this();
    // The start-up is run again only when chooseModel returns true; otherwise the call ends
    // without touching the conversation further.
    if (m_conversation->chooseModel(displayName))
        co_await _initializeChat();
}

void AssistantDrawerViewModel::onExecutionReported(const ExecutionResult &result)
{
    // Code run directly arrives here too, with cellIndex -1, because onExecuteCode reports through
    // the same signal as the cells.
    _addSystemMessage(
        AssistantPrompts::executionNotice(result.cellIndex, result.output, result.error, result.code));
    m_recentResults.append(result);
    // The newest result is appended first and the oldest then dropped: with ten kept, an eleventh
    // makes the list 11 long for a moment and the first one goes.
    while (m_recentResults.size() > recentResultLimit)
        m_recentResults.removeFirst();
}

void AssistantDrawerViewModel::_addSystemMessage(const QString &text)
{
    m_conversation->append(ChatEntry{.role = ChatEntry::Role::System, .text = text});
}

QString AssistantDrawerViewModel::_buildSystemPrompt() const
{
    AssistantEditorState state;
    // With the editor gone the prompt is still built, from a default state without cells.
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
    // Each block has its own try, so one failure does not stop the rest: if the second of three
    // throws, two system entries tell of it and the third is still carried out.
    for (const QString &block : blocks) {
        // Raised and lowered once per block, with changed emitted both times, so listeners see it
        // fall between two actions of the same answer.
        m_isProcessingActions = true;
        Q_EMIT changed();
        bool failed = false;
        QString failure;
        try {
            // When fromMap gives no action, nothing is carried out and no entry is added; the
            // block counts as handled.
            const std::optional<AssistantAction> action =
                AssistantAction::fromMap(AssistantAction::decode(block));
            if (action)
                co_await carryOut(*action);
        } catch (...) {
            failed = true;
            failure = errorText(std::current_exception());
        }
        if (failed) {
            printWarning(u"Error processing code action: " + failure);
            printWarning(u"Original JSON string: " + block);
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
    // With no callback set the answer is no, so a drawer that never called setConfirm cannot let
    // an action write or run code.
    if (!m_confirm)
        co_return false;
    const bool accepted = co_await m_confirm(std::move(confirmation));
    co_return accepted;
}

// An empty result means there is nothing to ask, and carryOut then goes straight on to apply. A
// case that writes or runs code must therefore return a question here.
std::optional<AssistantConfirmation>
AssistantDrawerViewModel::confirmationFor(const AssistantAction &action) const
{
    // A closed editor counts as having no cells, so cellExists is false and m_editor is not
    // dereferenced in the cases below.
    const int cellCount = m_editor ? m_editor->cellCount() : 0;
    const bool cellExists = action.cellIndex >= 0 && action.cellIndex < cellCount;
    // Indexes count from 0 and the user's numbers from 1. The sum is made in 64 bits, so index
    // 2147483647 gives 2147483648 instead of overflowing an int.
    const QString cellNumber = QString::number(qint64(action.cellIndex) + 1);
    switch (action.kind) {
    case AssistantAction::Kind::CreateCell: {
        const QStringList cells = m_editor ? m_editor->getCurrentCells() : QStringList();
        // Uses the same search as apply, the first cell holding nothing but whitespace, so that
        // the question names the likely target. If that cell is at index 2, the title says 3.
        const auto blank = std::find_if(cells.cbegin(), cells.cend(),
                                        [](const QString &code) { return code.trimmed().isEmpty(); });
        const QString title = blank == cells.cend()
                                  ? QStringLiteral("이 코드를 새 셀로 추가하시겠습니까?")
                                  : QStringLiteral("이 코드를 비어 있는 %1번 셀에 넣으시겠습니까?")
                                        .arg(blank - cells.cbegin() + 1);
        return AssistantConfirmation{title, action.code, QStringLiteral("코드 추가")};
    }
    case AssistantAction::Kind::ExecuteCell:
        // A cell that is not there runs nothing, so there is nothing to agree to.
        if (!cellExists)
            return std::nullopt;
        // The code shown is read from the cell, because this kind of action runs what the cell
        // holds and not action.code.
        return AssistantConfirmation{
            QStringLiteral("%1번 셀을 이 컴퓨터에서 실행하시겠습니까?").arg(cellNumber),
            m_editor->cell(action.cellIndex).code, QStringLiteral("셀 실행")};
    case AssistantAction::Kind::FixCell:
        if (!cellExists)
            return std::nullopt;
        return AssistantConfirmation{
            QStringLiteral("%1번 셀의 코드를 이 코드로 바꾸시겠습니까?").arg(cellNumber), action.code,
            QStringLiteral("코드 바꾸기")};
    case AssistantAction::Kind::ExecuteCode:
        return AssistantConfirmation{QStringLiteral("이 코드를 이 컴퓨터에서 실행하시겠습니까?"), action.code,
                                     QStringLiteral("코드 실행")};
    case AssistantAction::Kind::ReadCell:
        break;
    }
    return std::nullopt;
}

QCoro::Task<void> AssistantDrawerViewModel::carryOut(AssistantAction action)
{
    const auto guard = shared_from_this();
    // The exception is caught in _processCodeActions, which reports it in the conversation as a
    // failed action.
    if (!m_editor)
        throw AppException(QStringLiteral("The script editor is closed"));
    const std::optional<AssistantConfirmation> asked = confirmationFor(action);
    if (asked) {
        const bool accepted = co_await confirm(*asked);
        // The editor is tested again because it can close while the question is open; that is
        // treated like a refusal.
        if (!accepted || !m_editor) {
            _addSystemMessage(QStringLiteral("🚫 Declined: nothing was changed or run."));
            co_return;
        }
    }
    // Running code directly is the one action whose result is awaited here; the other kinds go
    // through apply, which does not wait.
    if (action.kind != AssistantAction::Kind::ExecuteCode) {
        apply(action);
        co_return;
    }
    _addSystemMessage(QStringLiteral("⚡ Executing code..."));
    // The text is the output, or the error after "Error: ", and it is empty when the editor closed
    // during the run.
    const QString result = co_await m_editor->onExecuteCode(action.code);
    _addSystemMessage(u"📤 Execution result: " + result);
}

void AssistantDrawerViewModel::apply(const AssistantAction &action)
{
    // Checked anew, since rows can be removed while the user is deciding.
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
            // The editor takes the index and the message the number: a blank cell at index 1 is
            // updated as 1 and announced as cell 2.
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
    // carryOut handles this kind itself and never passes it on; the case only completes the
    // switch.
    case AssistantAction::Kind::ExecuteCode:
        return;
    }
}

// The guard matters although the work is the conversation's: this frame keeps the view model, and
// with it the forwarding of signals, until the operation is over.
QCoro::Task<void> AssistantDrawerViewModel::_toggleWebSearchMode()
{
    const auto guard = shared_from_this();
    co_await m_conversation->_toggleWebSearchMode();
}

QCoro::Task<void> AssistantDrawerViewModel::_toggleNoteSearchMode()
{
    const auto guard = shared_from_this();
    co_await m_conversation->_toggleNoteSearchMode();
}

QCoro::Task<void> AssistantDrawerViewModel::_toggleSpaceSearchMode(SpacePicker pickSpaces)
{
    const auto guard = shared_from_this();
    co_await m_conversation->_toggleSpaceSearchMode(std::move(pickSpaces));
}

// Needs no guard, as nothing is awaited here.
void AssistantDrawerViewModel::_startNewChat()
{
    m_conversation->_startNewChat();
}

QCoro::Task<void> AssistantDrawerViewModel::_selectExistingChatRoom(QString roomId)
{
    const auto guard = shared_from_this();
    co_await m_conversation->_selectExistingChatRoom(std::move(roomId));
}

QCoro::Task<void> AssistantDrawerViewModel::openMindMap(QString answerText)
{
    const auto guard = shared_from_this();
    co_await m_conversation->openMindMap(std::move(answerText));
}

} // namespace hl

#include "moc_assistant_drawer_view_model.cpp"
