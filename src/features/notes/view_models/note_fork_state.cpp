/*
 * Holds fork states in one map and, in a second, a pending function that yields the newest typing.
 * Reading a whole state, or updating it without content, first folds that function's result into
 * the state; new content discards it instead.
 */
#include "features/notes/view_models/note_fork_state.h"

namespace hl {

NoteForkState NoteForkStates::_getNoteForkState(const QString &noteId) const
{
    takeTypedCopy(noteId);
    return m_states.value(noteId);
}

bool NoteForkStates::isForkMode(const QString &noteId) const
{
    return m_states.value(noteId).isForkMode;
}

void NoteForkStates::_updateNoteForkState(const QString &noteId, bool isForkMode,
                                          std::optional<QJsonArray> tempContent)
{
    if (tempContent)
        m_typed.remove(noteId);
    else
        takeTypedCopy(noteId);
    NoteForkState next;
    next.isForkMode = isForkMode;
    next.tempContent = tempContent ? std::move(tempContent) : m_states.value(noteId).tempContent;
    next.baseContent = m_states.value(noteId).baseContent;
    m_states.insert(noteId, next);
}

void NoteForkStates::startFork(const QString &noteId, const QJsonArray &document)
{
    // A function left pending would overwrite `document` at the next full read.
    m_typed.remove(noteId);
    const NoteForkState before = m_states.value(noteId);
    NoteForkState next;
    next.isForkMode = true;
    next.tempContent = document;
    // Starting with A, then with B while still forked, keeps A as base; starting with C after fork
    // mode ended makes C the base.
    next.baseContent = before.isForkMode && before.baseContent ? before.baseContent : document;
    m_states.insert(noteId, next);
}

void NoteForkStates::keepTypedCopy(const QString &noteId, TypedWorkingCopy typed)
{
    if (!isForkMode(noteId) || !typed)
        return;
    m_typed.insert(noteId, std::move(typed));
}

void NoteForkStates::takeTypedCopy(const QString &noteId) const
{
    // Taking also removes the entry, so later reads reuse the converted JSON.
    const TypedWorkingCopy typed = m_typed.take(noteId);
    if (!typed)
        return;
    NoteForkState state = m_states.value(noteId);
    state.tempContent = typed();
    m_states.insert(noteId, state);
}

} // namespace hl
