/*
 * Decides who may read, add or run a script from nothing but its owner, public flag and share
 * level. The checks build on one another: running hidden code is judged by reading, and reading by
 * ownership or openness to all.
 */
#include "features/automation/models/script_access.h"

namespace hl {

const QString ScriptAccess::privateLevel = QStringLiteral("private");
const QString ScriptAccess::viewOnlyLevel = QStringLiteral("view_only");
const QString ScriptAccess::forkEditLevel = QStringLiteral("fork_edit");

bool ScriptAccess::isOwnedBy(const std::optional<QString> &userId) const
{
    // Two missing ids do not match, so a script without an owner is nobody's, even when signed
    // out.
    return userId && ownerId && *userId == *ownerId;
}

bool ScriptAccess::isOpenToAll() const
{
    return isPublic && shareLevel == forkEditLevel;
}

bool ScriptAccess::canViewCode(const std::optional<QString> &userId) const
{
    if (!userId)
        return false;
    return isOwnedBy(userId) || isOpenToAll();
}

bool ScriptAccess::canAddToScenario(const std::optional<QString> &userId) const
{
    if (!userId)
        return false;
    return isOwnedBy(userId) || isPublic;
}

bool ScriptAccess::runsHiddenCode(const std::optional<QString> &userId) const
{
    // Signed out this is true even for a public "fork_edit" script, because canViewCode refuses a
    // missing user first.
    return !isOwnedBy(userId) && !canViewCode(userId);
}

} // namespace hl
