#pragma once

#include <QString>

#include <optional>

namespace hl {

// Who may do what with a shared script: the one rule behind stored scripts, scenario nodes and the
// preview. Sharing hides code in this app only: a script that can be added brings its cells to the
// user's computer, whatever its level.
struct ScriptAccess
{
    static const QString privateLevel;  // "private": only the owner sees or uses it
    static const QString viewOnlyLevel; // "view_only": others may use it but not see its code
    static const QString forkEditLevel; // "fork_edit": others may see and copy its code

    std::optional<QString> ownerId;
    bool isPublic = false;
    QString shareLevel;

    bool isOwnedBy(const std::optional<QString> &userId) const;
    // Every signed-in user may read the code: a public "fork_edit" script.
    bool isOpenToAll() const;
    // False when signed out; true for the owner; for others only a public "fork_edit" script.
    bool canViewCode(const std::optional<QString> &userId) const;
    // False when signed out; true for the owner; for others whether the script is public.
    bool canAddToScenario(const std::optional<QString> &userId) const;
    // The script would run code on the user's computer that the user may not read in the app: adding
    // or running it needs the user's say-so first.
    bool runsHiddenCode(const std::optional<QString> &userId) const;
};

} // namespace hl
