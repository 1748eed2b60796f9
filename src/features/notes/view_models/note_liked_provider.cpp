/*
 * Asks the repository whether the signed-in user likes a note. It depends only on the user's id
 * taken out of the auth state, so a change of user asks again.
 */
#include "features/notes/view_models/note_liked_provider.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "features/accounts/view_models/auth_state.h"
#include "features/notes/repo/note_repository.h"

#include <exception>
#include <memory>
#include <optional>

namespace hl {

namespace {

std::optional<QString> likerIdOf(const AsyncValue<std::optional<backend::User>> &auth)
{
    // Auth without a value and auth without a user both give no id, so the answer is false without
    // a query.
    if (!auth.hasValue() || !auth.value())
        return std::nullopt;
    return auth.value()->id();
}

} // namespace

const FutureProviderFamily<bool, QString> noteLikedProvider{
    [](Ref &ref, QString noteId) -> QCoro::Task<bool> {
        const std::optional<QString> userId = ref.watch(select(authStateProvider, likerIdOf));
        if (!userId)
            co_return false;
        const std::shared_ptr<NoteRepository> notes = ref.read(noteRepository);
        try {
            // Awaited inside the try block, because the failure surfaces at the await and would
            // otherwise miss the handler.
            co_return co_await notes->hasUserLikedNote(noteId, *userId);
        } catch (...) {
            printWarning(QStringLiteral("Error checking the like: ") + errorText(std::current_exception()));
            throw;
        }
    }};

} // namespace hl
