/*
 * Finds a level's options by comparing paths one by one; writing access adds a missing level,
 * reading access falls back to a shared empty one.
 */
#include "rest/level_options.h"

namespace hl::localbackend::rest {

LevelOptions &QueryOptions::operator[](QStringView path)
{
    if (path.isEmpty())
        return m_top;
    for (Level &level : m_embedded) {
        if (level.path == path)
            return level.options;
    }
    // Adding a level may move the others, so references handed out earlier must not be kept across
    // this.
    return m_embedded.emplaceBack(Level{path.toString(), {}}).options;
}

const LevelOptions &QueryOptions::value(QStringView path) const
{
    if (path.isEmpty())
        return m_top;
    for (const Level &level : m_embedded) {
        if (level.path == path)
            return level.options;
    }
    static const LevelOptions none;
    return none;
}

void QueryOptions::remove(QStringView path)
{
    if (path.isEmpty())
        m_top = {};
    else
        m_embedded.removeIf([path](const Level &level) { return level.path == path; });
}

} // namespace hl::localbackend::rest
