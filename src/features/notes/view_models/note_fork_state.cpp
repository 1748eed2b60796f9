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
    next.baseContent = m_states.value(noteId).baseContent;
    m_states.insert(noteId, next);
}

void NoteForkStates::startFork(const QString &noteId, const QJsonArray &document)
{
    const NoteForkState before = m_states.value(noteId);
    NoteForkState next;
    next.isForkMode = true;
    next.tempContent = document;
    next.baseContent = before.isForkMode && before.baseContent ? before.baseContent : document;
    m_states.insert(noteId, next);
}

} // namespace hl
