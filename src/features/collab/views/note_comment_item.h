#pragma once

#include "features/notes/models/note_comment_model.h"

#include <QString>
#include <QWidget>

#include <optional>

class QToolButton;

namespace hl {

// One comment line of the thread: author (with the owner mark on the note owner's comments), local
// time, a delete cross on the viewer's own comments, the text with its "@name" chip, and "답글". A
// reply sits on light grey, indented 30 px.
class NoteCommentItem : public QWidget
{
    Q_OBJECT
public:
    static constexpr int replyIndent = 30;

    struct Look
    {
        // None while the author's profile loads.
        std::optional<QString> authorName;
        bool byNoteOwner = false;
        bool byViewer = false;
        bool isReply = false;
    };

    NoteCommentItem(const NoteCommentModel &comment, const Look &look, QWidget *parent = nullptr);

    // "yyyy-MM-dd HH:mm" in local time.
    static QString timeText(const QDateTime &createdAt);

Q_SIGNALS:
    void replyRequested();
    void deleteRequested();
};

} // namespace hl
