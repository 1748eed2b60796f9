#pragma once

#include "features/notes/models/note_model.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace hl {

class NoteSelectionRow;

// "노트 선택": notes to choose from, each marked when chosen. The lists belong to the dialog's owner,
// which changes the choice on `toggled` and asks for render() afterwards. Rows stay the same widgets
// while the notes on offer stay the same; only their marks change.
class NoteSelectionDialog : public QDialog
{
    Q_OBJECT

public:
    // How the choice is closed: Live, the owner's list is the choice as it is tapped and "완료" or ✕
    // only close; Add, "취소" or ✕ drop the choice and "<n>개 추가" (reading "완료", disabled, while
    // nothing is chosen) accepts it.
    enum class Closing { Live, Add };

    NoteSelectionDialog(const QList<NoteModel> &available, const bool &loading,
                        const QList<NoteModel> &selected, QWidget *parent, Closing closing = Closing::Live);

    void render();

Q_SIGNALS:
    void toggled(const NoteModel &note);

private:
    bool isSelected(const NoteModel &note) const;
    bool rowsMatchTheNotes() const;
    void rebuildRows();

    const QList<NoteModel> &m_available;
    const bool &m_loading;
    const QList<NoteModel> &m_selected;
    const Closing m_closing;
    QLabel *m_badge;
    QPushButton *m_done;
    QWidget *m_rows;
    QVBoxLayout *m_rowLayout;
    QList<NoteSelectionRow *> m_noteRows;
};

// The creation time as the content lists write it: "2024-05-01 09:30", on this computer's clock.
QString noteCreatedText(const NoteModel &note);

} // namespace hl
