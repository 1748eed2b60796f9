#pragma once

#include <QHash>
#include <QJsonArray>
#include <QString>

#include <functional>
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

// The working document as typed, made delta JSON only when someone reads it: typing into a long fork
// then converts nothing.
using TypedWorkingCopy = std::function<QJsonArray()>;

// The notes page's fork states by note id. It lives as long as the page, so leaving the page forgets
// every fork; states are replaced, never changed in place.
class NoteForkStates
{
public:
    // The stored state, or a fresh one (not stored) out of fork mode.
    NoteForkState _getNoteForkState(const QString &noteId) const;
    // Whether the note is in fork mode; unlike the whole state it never makes the working copy JSON.
    bool isForkMode(const QString &noteId) const;
    // Stores a new state; without `tempContent` the previous working document is kept.
    void _updateNoteForkState(const QString &noteId, bool isForkMode,
                              std::optional<QJsonArray> tempContent = std::nullopt);
    // Fork mode on with `document` as the working copy. Started afresh, the fork is made over
    // `document`; started again while in fork mode, it keeps the document it began from.
    void startFork(const QString &noteId, const QJsonArray &document);
    // The working copy of a note in fork mode was typed into; `typed` gives it when it is read.
    void keepTypedCopy(const QString &noteId, TypedWorkingCopy typed);

private:
    // Makes the typed working copy of the note its JSON one.
    void takeTypedCopy(const QString &noteId) const;

    // Logically const reads make a typed copy JSON.
    mutable QHash<QString, NoteForkState> m_states;
    mutable QHash<QString, TypedWorkingCopy> m_typed;
};

} // namespace hl
