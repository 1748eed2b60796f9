/*
 * Keeps the chat's memory in step with the note or PDF beside it. The ids decide the context type,
 * a load fetches the matching note or PDF row, and each of these steps hands a new banner to the
 * conversation through refreshMemoryContext. start does this before the model is built; setIds
 * does it later and then rebuilds the memory around the new context. The remaining operations
 * mostly forward to the shared ChatConversation, whose signals are passed on as this object's own.
 */
#include "features/collab/view_models/note_chat_view_model.h"

#include "base/async/spawn.h"
#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/collab/services/note_chat_prompts.h"
#include "features/notes/view_models/note_reads.h"
#include "features/notes/view_models/notes_for_conversation.h"
#include "features/notes/view_models/pdf_library_reader.h"

#include <algorithm>

namespace hl {

const QString NoteChatViewModel::contextNotLoadedText =
    QStringLiteral("노트 내용을 불러오지 못해 노트 없이 답변합니다.");
const QString NoteChatViewModel::chatNotStartedText =
    QStringLiteral("AI 채팅을 준비하지 못했습니다. 잠시 후 다시 시도해 주세요.");

// Only synchronous work happens here, because shared_from_this does not work until a shared_ptr
// owns the object. Loading therefore waits for start, and until then a note or PDF has an empty
// banner.
NoteChatViewModel::NoteChatViewModel(ProviderContainer &providers, std::optional<QString> noteId,
                                     std::optional<QString> pdfId)
    : m_providers(providers)
    , m_conversation(std::make_shared<ChatConversation>(providers, notesForConversation(providers)))
    , m_noteId(std::move(noteId))
    , m_pdfId(std::move(pdfId))
{
    connect(m_conversation.get(), &ChatConversation::changed, this, &NoteChatViewModel::changed);
    connect(m_conversation.get(), &ChatConversation::messageBar, this, &NoteChatViewModel::messageBar);
    _initializeContext();
}

// The order matters: the context is loaded first, so that the conversation already has its banner
// when the model starts. A failed load is handled inside _loadCurrentContext and does not stop the
// chat from starting.
QCoro::Task<void> NoteChatViewModel::start()
{
    const auto guard = shared_from_this();
    co_await _loadCurrentContext();
    co_await _initializeChat();
}

// The ids are stored in any case, but a reload starts only when the effective context differs.
// With note n1 open, a change of PDF id from p1 to p2 gives "note:n1" both times and loads
// nothing.
void NoteChatViewModel::setIds(std::optional<QString> noteId, std::optional<QString> pdfId)
{
    const QString before = _getContextId(m_noteId, m_pdfId);
    const QString after = _getContextId(noteId, pdfId);
    m_noteId = std::move(noteId);
    m_pdfId = std::move(pdfId);
    if (before == after)
        return;
    printLine(u"Context changed from " + before + u" to " + after);
    // Runs on after this method returns, so callers see the new ids at once and the new content
    // only when changed is emitted.
    spawn(_handleContextChanged(), QStringLiteral("Error handling context change: "));
}

// A note takes precedence over a PDF, as in _initializeContext; the two must agree, or setIds
// would miss a change. The prefix keeps a note and a PDF with the same id apart.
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
        // Content that cannot be turned into text costs only the text: the banner is still built,
        // from the title and an empty body.
        try {
            plainText = NoteChatPrompts::plainTextOf(m_currentNote->content);
        } catch (...) {
            printWarning(u"Error extracting plain text: " + errorText(std::current_exception()));
        }
        return NoteChatPrompts::noteBanner(m_currentNote->title, plainText);
    }
    }
    return {};
}

// Sets the type from the ids alone, without loading anything. The methods that load and build the
// banner branch on this type, so it has to be set first.
void NoteChatViewModel::_initializeContext()
{
    if (m_noteId)
        m_contextType = ContextType::note;
    else if (m_pdfId)
        m_contextType = ContextType::pdf;
    else
        m_contextType = ContextType::none;
    refreshMemoryContext();
}

// Errors end here, so both callers carry on: start goes on to build the model, and
// _handleContextChanged goes on to rebuild the memory.
QCoro::Task<void> NoteChatViewModel::_loadCurrentContext()
{
    const auto guard = shared_from_this();
    try {
        if (m_contextType == ContextType::note && m_noteId)
            co_await _loadNoteContext();
        else if (m_contextType == ContextType::pdf && m_pdfId)
            co_await _loadPdfContext();
    } catch (...) {
        // Answers would go on without the note or PDF the panel stands beside: the user is told.
        const QString error = errorText(std::current_exception());
        printWarning(u"❌ Error loading current context: " + error);
        Q_EMIT messageBar(Notice::failure(contextNotLoadedText), 4000);
    }
}

QCoro::Task<void> NoteChatViewModel::_loadNoteContext()
{
    const NoteModel note = co_await fetchNote(m_providers, *m_noteId);
    // The note is set and the PDF cleared before the refresh, because the banner is built from
    // these members. Listeners are told last, when everything agrees.
    m_currentNote = note;
    m_currentPdf.reset();
    refreshMemoryContext();
    Q_EMIT changed();
    printLine(u"🔄 Loaded note: " + note.title);
}

QCoro::Task<void> NoteChatViewModel::_loadPdfContext()
{
    const std::optional<QString> userId = co_await m_conversation->currentUserId();
    if (!userId)
        co_return;
    // A copy, because setIds may replace m_pdfId while the rows are being fetched; the search
    // below must compare with the id this load began with.
    const QString pdfId = *m_pdfId;
    const QList<QJsonObject> rows = co_await PdfLibraryReader(m_providers).getUserPdfs(*userId);
    const auto found = std::find_if(rows.cbegin(), rows.cend(), [&](const QJsonObject &row) {
        return row.value(u"id").toString() == pdfId;
    });
    // An empty object stands for a PDF that is not among the user's rows. The current context then
    // stays untouched and changed is not emitted.
    const QJsonObject row = found == rows.cend() ? QJsonObject() : *found;
    if (!row.isEmpty()) {
        m_currentPdf = row;
        m_currentNote.reset();
        refreshMemoryContext();
        Q_EMIT changed();
    }
    const QJsonValue fileName = row.value(u"file_name");
    printLine(u"🔄 Loaded PDF: " + (fileName.isString() ? fileName.toString() : QStringLiteral("Unknown")));
}

// Shared by start and changeModel. Without a logged-in user it leaves without a model and writes
// only to the log, while a failed start of the model is also shown to the user.
QCoro::Task<void> NoteChatViewModel::_initializeChat()
{
    const auto guard = shared_from_this();
    const std::optional<QString> userId = co_await m_conversation->currentUserId();
    if (!userId) {
        printWarning(QStringLiteral("User is not logged in"));
        co_return;
    }
    try {
        co_await m_conversation->startModel(*userId);
    } catch (...) {
        const QString error = errorText(std::current_exception());
        printWarning(u"Error initializing chat: " + error);
        Q_EMIT messageBar(Notice::failure(chatNotStartedText), 4000);
    }
}

void NoteChatViewModel::refreshMemoryContext()
{
    // The fixed input acts as the question and the banner as its answer. _updateContextInMemory
    // later recognises the pair by this same input.
    m_conversation->setMemoryContext(NoteChatPrompts::contextInput(), contextBanner());
}

// The memory is rebuilt only after the load, since the load is what gives the conversation the new
// banner. changed is emitted even when the load failed, because the context type may have moved.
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
    // Without a note or PDF the existing memory is left as it is, and without a memory there is
    // nothing to carry over.
    if (m_contextType == ContextType::none || !m_conversation->hasMemory())
        return;
    try {
        // The history has to be taken before the reset discards it.
        const QList<llm::ChatMessage> earlier = m_conversation->memoryHistory();
        m_conversation->resetMemory();
        const std::shared_ptr<llm::ConversationBufferMemory> memory = m_conversation->requireMemory();
        // The earlier exchanges keep their order behind the new context pair; the old pair goes.
        for (qsizetype i = 0; i + 1 < earlier.size(); i += 2) {
            // Messages are read in pairs of question and answer. From context, banner, Q1, A1, Q2,
            // A2 the pair at 0 is skipped and those at 2 and 4 are saved again. A last message
            // without a partner is not carried over.
            if (earlier.at(i).content() == NoteChatPrompts::contextInput())
                continue;
            memory->saveContext({{QStringLiteral("input"), earlier.at(i).content()}},
                                {{QStringLiteral("output"), earlier.at(i + 1).content()}});
        }
        printLine(u"Memory updated with new context: " + _getContextDisplayName());
    } catch (...) {
        printWarning(u"Error updating context in memory: " + errorText(std::current_exception()));
        // A failure may come halfway through the copying, so the memory is reset again rather than
        // left with part of the history.
        m_conversation->resetMemory();
    }
}

// This and the forwarding operations below hold a guard until the conversation has finished, so
// that its signals still have this object to pass them on.
QCoro::Task<void> NoteChatViewModel::_toggleWebSearchMode()
{
    const auto guard = shared_from_this();
    co_await m_conversation->_toggleWebSearchMode();
}

QCoro::Task<void> NoteChatViewModel::_toggleNoteSearchMode()
{
    const auto guard = shared_from_this();
    co_await m_conversation->_toggleNoteSearchMode();
}

QCoro::Task<void> NoteChatViewModel::_toggleSpaceSearchMode(SpacePicker pickSpaces)
{
    const auto guard = shared_from_this();
    co_await m_conversation->_toggleSpaceSearchMode(std::move(pickSpaces));
}

QCoro::Task<void> NoteChatViewModel::changeModel(QString displayName)
{
    const auto guard = shared_from_this();
    // The model is rebuilt only when the conversation accepts the choice. The context is not
    // loaded again, as the conversation already holds its banner.
    if (m_conversation->chooseModel(displayName))
        co_await _initializeChat();
}

// Nothing is awaited here, so no guard is needed.
void NoteChatViewModel::_startNewChat()
{
    m_conversation->_startNewChat();
    Q_EMIT messageBar(Notice::info(QStringLiteral("새로운 채팅이 시작되었습니다.")), 1000);
}

QCoro::Task<void> NoteChatViewModel::_selectExistingChatRoom(QString roomId)
{
    const auto guard = shared_from_this();
    co_await m_conversation->_selectExistingChatRoom(std::move(roomId));
}

// The text is taken by value, so it lives in the coroutine's own frame and does not depend on the
// caller's string after a suspension.
QCoro::Task<void> NoteChatViewModel::openMindMap(QString answerText)
{
    const auto guard = shared_from_this();
    co_await m_conversation->openMindMap(std::move(answerText));
}

} // namespace hl

#include "moc_note_chat_view_model.cpp"
