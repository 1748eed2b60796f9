#include "features/notes/view_models/note_fork_state.h"

namespace hl {

NoteForkState NoteForkStates::_getNoteForkState(const QString &noteId) const
{
    return m_states.value(noteId);
}

void NoteForkStates::_updateNoteForkState(const QString &noteId, bool isForkMode,
                                          std::optional<QJsonArray> tempContent)
{
    NoteForkState next;
    next.isForkMode = isForkMode;
    next.tempContent = tempContent ? std::move(tempContent) : m_states.value(noteId).tempContent;
    m_states.insert(noteId, next);
}

} // namespace hl
