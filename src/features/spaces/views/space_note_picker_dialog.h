#pragma once

#include "features/notes/models/note_model.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace hl {

// Chooses notes to add to a space: one row per candidate, tapped to select or unselect; "<n>개 추가"
// closes with the selection in the order it was made ("완료", disabled, while nothing is selected).
class SpaceNotePickerDialog : public QDialog
{
    Q_OBJECT

public:
    SpaceNotePickerDialog(QList<NoteModel> candidates, QWidget *parent);

    const QList<NoteModel> &selection() const { return m_selection; }
    // Selects or unselects the candidate at `index`.
    void toggle(int index);

private:
    void render();

    QList<NoteModel> m_candidates;
    QList<NoteModel> m_selection;
    QLabel *m_count;
    QVBoxLayout *m_rows;
    QPushButton *m_add;
};

} // namespace hl
