#pragma once

#include "base/state/subscription.h"
#include "features/notes/models/note_model.h"

#include <QObject>
#include <QString>

namespace hl {

class ProviderContainer;

// Follows another user's shared note while a page shows it: the text its row holds now, and the
// moment it can no longer be read here, once its creator made it private or deleted it. A page that
// kept the copy it opened would show, and fork, text the note no longer has.
class SharedNoteFollower : public QObject
{
    Q_OBJECT
public:
    // `note` is the copy the page shows; `providers` must outlive the follower.
    SharedNoteFollower(ProviderContainer &providers, NoteModel note, QObject *parent = nullptr);

Q_SIGNALS:
    // The row's title or text changed: `note` is the row as it is now.
    void rowChanged(const hl::NoteModel &note);
    // The note is not readable here any more. Said once.
    void withdrawn(const QString &noteId);

private:
    void readRow();
    void readSharing();
    void withdraw();

    ProviderContainer &m_providers;
    NoteModel m_note;
    QString m_noteId;
    bool m_withdrawn = false;
    Subscription m_row;
    Subscription m_shared;
};

} // namespace hl
