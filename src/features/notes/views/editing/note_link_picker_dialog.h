#pragma once

#include "features/canvas/models/canvas_model.h"
#include "features/notes/models/note_model.h"
#include "features/notes/models/searchable_item.h"

#include <QCoroTask>
#include <QDialog>
#include <QJsonObject>
#include <QList>

#include <optional>

namespace hl {

class ItemSearchDropdown;
class NoteEditorSession;

// The "@" picker of the notes editor: the item search over the user's notes (the open one left out),
// canvases and PDFs in a dark rounded box, closed by a choice or by a click outside it.
class NoteLinkPickerDialog : public QDialog
{
    Q_OBJECT
public:
    NoteLinkPickerDialog(const QList<NoteModel> &notes, const QList<CanvasModel> &canvases,
                         const QList<QJsonObject> &pdfs, QWidget *parent);

    std::optional<SearchableItem> chosen() const { return m_chosen; }
    ItemSearchDropdown *picker() const { return m_picker; }

    // Opens the picker for the "@" before `offset` in the session's open note and, once it is closed,
    // inserts the chosen link there; closing without a choice leaves the "@". Nothing happens if the
    // session goes away meanwhile.
    static QCoro::Task<void> pickAndInsertLink(NoteEditorSession &session, int offset, QList<NoteModel> notes,
                                               QList<CanvasModel> canvases, QList<QJsonObject> pdfs,
                                               QWidget *parent);

private:
    ItemSearchDropdown *m_picker;
    std::optional<SearchableItem> m_chosen;
};

} // namespace hl
