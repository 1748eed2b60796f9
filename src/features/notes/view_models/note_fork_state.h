#pragma once

#include <QHash>
#include <QJsonArray>
#include <QString>

#include <optional>

namespace hl {

// The fork state of one note on the notes page: whether the user edits it in fork mode, and the
// fork's working document (delta JSON), which outlives fork mode so a later merge request can use it.
struct NoteForkState
{
    bool isForkMode = false;
    std::optional<QJsonArray> tempContent;
    // The document the fork started from, which its edits are made over: a merge request puts them
    // onto the note as stored by then.
    std::optional<QJsonArray> baseContent;
};

// The notes page's fork states by note id. It lives as long as the page, so leaving the page forgets
// every fork; states are replaced, never changed in place.
class NoteForkStates
{
public:
    // The stored state, or a fresh one (not stored) out of fork mode.
    NoteForkState _getNoteForkState(const QString &noteId) const;
    // Stores a new state; without `tempContent` the previous working document is kept.
    void _updateNoteForkState(const QString &noteId, bool isForkMode,
                              std::optional<QJsonArray> tempContent = std::nullopt);
    // Fork mode on with `document` as the working copy. Started afresh, the fork is made over
    // `document`; started again while in fork mode, it keeps the document it began from.
    void startFork(const QString &noteId, const QJsonArray &document);

private:
    QHash<QString, NoteForkState> m_states;
};

} // namespace hl
