#pragma once

#include "features/notes/models/note_model.h"

#include <QDialog>
#include <QList>

class QLabel;
class QVBoxLayout;

namespace hl {

// "노트 선택": the user's notes, oldest first, each marked when chosen. The lists belong to the
// content dialog, which changes the choice on `toggled` and asks for render() afterwards.
class NoteSelectionDialog : public QDialog
{
    Q_OBJECT

public:
    NoteSelectionDialog(const QList<NoteModel> &available, const bool &loading,
                        const QList<NoteModel> &selected, QWidget *parent);

    void render();

Q_SIGNALS:
    void toggled(const NoteModel &note);

private:
    bool isSelected(const NoteModel &note) const;

    const QList<NoteModel> &m_available;
    const bool &m_loading;
    const QList<NoteModel> &m_selected;
    QLabel *m_badge;
    QWidget *m_rows;
    QVBoxLayout *m_rowLayout;
};

// The creation time as the content lists write it: "2024-05-01 09:30", in the time's own zone.
QString noteCreatedText(const NoteModel &note);

} // namespace hl
