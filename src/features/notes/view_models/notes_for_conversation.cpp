/*
 * Joins conversations to the notes through two callbacks: one passes a question to the note view
 * model's response stream, the other fetches a note by its id and turns it into a reference.
 */
#include "features/notes/view_models/notes_for_conversation.h"

#include "base/state/provider_container.h"
#include "features/notes/models/note_reference_of.h"
#include "features/notes/view_models/note_reads.h"
#include "features/notes/view_models/note_view_model.h"

namespace hl {

namespace {

// Takes the reader by value: the task keeps it, not the function that started it.
QCoro::Task<NoteReference> referenceOf(NoteReader notes, QString noteId)
{
    const NoteModel note = co_await notes.fetchNote(std::move(noteId));
    co_return noteReferenceOf(note);
}

} // namespace

ConversationNotes notesForConversation(ProviderContainer &providers)
{
    // Both callbacks hold the container by reference, so it must outlive the returned value and
    // its copies. The notifier and the reader are obtained at each call, not kept from here.
    return ConversationNotes{
        .answer =
            [&providers](QString question, QString userId, QString model,
                         std::shared_ptr<llm::ConversationBufferMemory> memory) {
                return providers.notifier(noteProvider)
                    ->generateNoteBasedResponseStream(std::move(question), std::move(userId),
                                                      std::move(model), std::move(memory));
            },
        .reference =
            [&providers](QString noteId) { return referenceOf(NoteReader(providers), std::move(noteId)); },
    };
}

} // namespace hl
