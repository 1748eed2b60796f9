#pragma once

#include "backend/supabase_client.h"
#include "base/state/provider_container.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace hl {
class CustomScriptRepository;
class CustomScriptViewModel;
} // namespace hl

namespace hl::test {

// One user of the local backend with a profile row, signed in on a client of their own, with a
// provider container over that client.
class ScriptsUser
{
public:
    // `name` gives the user name and the address name@example.com.
    explicit ScriptsUser(const QString &name);
    ~ScriptsUser();

    // The same user signed in once more, on a client and container of its own: a second window.
    std::unique_ptr<ScriptsUser> anotherWindow() const;

    ScriptsUser(const ScriptsUser &) = delete;
    ScriptsUser &operator=(const ScriptsUser &) = delete;

    const QString &id() const { return m_id; }
    // A token of this user for raw REST calls.
    QString token() const;
    ProviderContainer &providers() { return *m_providers; }
    CustomScriptRepository &repository();
    CustomScriptViewModel &viewModel();

    // A stored script of this user, saved as the cell editor saves it; returns its id.
    QString saveScript(const QString &name, const QStringList &cells, bool isPublic = false,
                       const QString &shareLevel = QStringLiteral("fork_edit"));

private:
    ScriptsUser(const QString &name, const QString &id);
    void signIn();

    QString m_name;
    QString m_id;
    std::unique_ptr<backend::SupabaseClient> m_client;
    std::unique_ptr<ProviderContainer> m_providers;
};

// What the backend holds of a script, read as the superuser: its columns and its cells in order, as
// one text, so a test can tell whether anything changed. Empty when the script is gone.
QString storedScript(const QString &scriptId);

} // namespace hl::test
