#pragma once

#include "features/ai/models/progress_info.h"
#include "features/ai/view_models/chat_conversation.h"
#include "features/notes/models/note_model.h"
#include "llm/messages/chat_message.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace hl {

class ProviderContainer;

// The state and operations of the AI chat panel beside a note or PDF. Its conversation (the entries,
// the model and memory, the modes, the rooms, the shared ways of answering) is a ChatConversation;
// this adds the context (the note or PDF on display, told to the model first) and the two ways that
// rest on it: the PDF's chunks and the plain memory. It lives as long as its panel and longer while an
// operation still runs: every operation holds a reference to it (make it with std::make_shared).
//
// Requests may overlap: each one writes only into the answer entry it appended, so a second message
// sent while an answer streams gets its own answer, and the panel is complete when none is pending.
class NoteChatViewModel : public QObject, public std::enable_shared_from_this<NoteChatViewModel>
{
    Q_OBJECT
public:
    enum class ContextType { note, pdf, none };
    using SpacePicker = ChatConversation::SpacePicker;

    // Leads of the message bar when the note or PDF beside the panel, or the model, cannot be had.
    static const QString contextNotLoadedText;
    static const QString chatNotStartedText;

    NoteChatViewModel(ProviderContainer &providers, std::optional<QString> noteId,
                      std::optional<QString> pdfId);

    // Loads the context, then builds the model and memory; the panel starts it once it is drawn.
    QCoro::Task<void> start();
    // The notes screen shows another note or PDF: the conversation stays, the context moves.
    void setIds(std::optional<QString> noteId, std::optional<QString> pdfId);

    // The entries, announced row by row, and the state every panel of a conversation shows.
    const std::shared_ptr<ChatConversation> &conversation() const { return m_conversation; }
    const QList<ChatEntry> &messages() const { return m_conversation->messages(); }
    std::optional<QString> noteId() const { return m_noteId; }
    std::optional<QString> pdfId() const { return m_pdfId; }
    std::optional<QString> currentChatRoomId() const { return m_conversation->currentChatRoomId(); }
    QString selectedModel() const { return m_conversation->selectedModel(); }
    bool isWebSearchMode() const { return m_conversation->isWebSearchMode(); }
    bool isNoteSearchMode() const { return m_conversation->isNoteSearchMode(); }
    bool isSpaceSearchMode() const { return m_conversation->isSpaceSearchMode(); }
    QStringList selectedSpaceIds() const { return m_conversation->selectedSpaceIds(); }
    ContextType contextType() const { return m_contextType; }
    std::optional<NoteModel> currentNote() const { return m_currentNote; }
    std::optional<QJsonObject> currentPdf() const { return m_currentPdf; }
    bool isAnswerComplete() const { return m_conversation->isAnswerComplete(); }
    std::optional<ProgressInfo> currentProgress() const { return m_conversation->currentProgress(); }
    bool isWebSearchLoading() const { return m_conversation->isWebSearchLoading(); }
    bool isGeneratingMindMap() const { return m_conversation->isGeneratingMindMap(); }
    bool hasChatModel() const { return m_conversation->hasChatModel(); }
    // The model's view of the conversation; empty without a memory.
    QList<llm::ChatMessage> memoryHistory() const { return m_conversation->memoryHistory(); }

    static QString _getContextId(const std::optional<QString> &noteId, const std::optional<QString> &pdfId);
    QString _getContextDisplayName() const;
    bool _isPdfContext() const;
    // The context pair's answer for the current context; empty when its note or PDF is not loaded.
    QString contextBanner() const;

    // Answers one message; returns when the request has ended, however it ended.
    QCoro::Task<void> _onSubmitted(QString text);
    QCoro::Task<void> _toggleWebSearchMode();
    QCoro::Task<void> _toggleNoteSearchMode();
    QCoro::Task<void> _toggleSpaceSearchMode(SpacePicker pickSpaces);
    // The model dropdown's choice: a fresh model and memory; the messages and room stay.
    QCoro::Task<void> changeModel(QString displayName);
    void _startNewChat();
    QCoro::Task<void> _selectExistingChatRoom(QString roomId);
    // Opens the answer as a mind map; the outcome is told through messageBar.
    QCoro::Task<void> openMindMap(QString answerText);

Q_SIGNALS:
    void changed();
    void messageBar(const hl::Notice &notice, int milliseconds);

private:
    enum class Way { Web, Note, Space, Pdf, Memory };

    void _initializeContext();
    QCoro::Task<void> _loadCurrentContext();
    QCoro::Task<void> _loadNoteContext();
    QCoro::Task<void> _loadPdfContext();
    QCoro::Task<void> _initializeChat();
    // Tells the conversation the context pair its memory starts with, as the context now stands.
    void refreshMemoryContext();
    QCoro::Task<void> _handleContextChanged();
    void _updateContextInMemory();

    QCoro::Task<void> answerBy(std::shared_ptr<ChatRequest> request, Way way);
    QCoro::Task<void> answerFromSpaces(std::shared_ptr<ChatRequest> request);
    QCoro::Task<void> answerFromPdf(std::shared_ptr<ChatRequest> request);
    QCoro::Task<void> answerFromMemory(std::shared_ptr<ChatRequest> request);

    ProviderContainer &m_providers;
    std::shared_ptr<ChatConversation> m_conversation;
    std::optional<QString> m_noteId;
    std::optional<QString> m_pdfId;
    ContextType m_contextType = ContextType::none;
    std::optional<NoteModel> m_currentNote;
    std::optional<QJsonObject> m_currentPdf;
};

} // namespace hl
