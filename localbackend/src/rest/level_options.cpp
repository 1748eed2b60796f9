#include "rest/level_options.h"

namespace hl::localbackend::rest {

const QueryOptions::Level *QueryOptions::find(QStringView path) const
{
    for (const Level &level : m_levels) {
        if (level.path == path)
            return &level;
    }
    return nullptr;
}

LevelOptions &QueryOptions::operator[](QStringView path)
{
    for (Level &level : m_levels) {
        if (level.path == path)
            return level.options;
    }
    return m_levels.emplaceBack(Level{path.toString(), {}}).options;
}

const LevelOptions &QueryOptions::value(QStringView path) const
{
    static const LevelOptions none;
    const Level *level = find(path);
    return level ? level->options : none;
}

bool QueryOptions::contains(QStringView path) const
{
    return find(path) != nullptr;
}

void QueryOptions::remove(QStringView path)
{
    m_levels.removeIf([path](const Level &level) { return level.path == path; });
}

} // namespace hl::localbackend::rest
