#pragma once

#include "backend/supabase_client.h"
#include "base/state/provider_container.h"
#include "features/notes/repo/note_repository.h"

#include <QString>

#include <memory>

namespace hl::test {

// One user of the local backend with a profile row, signed in on a client of its own, with a note
// repository and a provider container over that client: a user's notes workspace, minus the windows.
class NotesUser
{
public:
    // `name` gives the user name and the address name@example.com.
    explicit NotesUser(const QString &name);
    ~NotesUser();

    NotesUser(const NotesUser &) = delete;
    NotesUser &operator=(const NotesUser &) = delete;

    const QString &id() const { return m_id; }
    backend::SupabaseClient &client() { return *m_client; }
    NoteRepository &repository() { return *m_repository; }
    ProviderContainer &providers() { return *m_providers; }

private:
    QString m_id;
    std::unique_ptr<backend::SupabaseClient> m_client;
    std::shared_ptr<NoteRepository> m_repository;
    std::unique_ptr<ProviderContainer> m_providers;
};

} // namespace hl::test
