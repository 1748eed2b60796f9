#pragma once

#include "features/notes/models/note_model.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <functional>

class QLineEdit;
class QStackedWidget;
class QTabWidget;

namespace hl {

class NoteSearchListModel;
class ProviderContainer;
class RowView;

// The note search overlay: a search field and two tabs, the user's own notes and other users' notes,
// over the result the host computed for the field's text. A choice gives the note's id to `onSelect`,
// then asks the host to close the overlay. A click on the panel that hits nothing else stays here.
class SearchNoteWidget : public QFrame
{
    Q_OBJECT
public:
    static const QString myNotesTab;
    static const QString sharedNotesTab;

    struct Callbacks
    {
        std::function<void(const QString &)> onSearchChanged;
        std::function<void(const QString &)> onSelect;
        std::function<void()> onClose;
    };

    SearchNoteWidget(ProviderContainer &providers, QString currentUserId, Callbacks callbacks,
                     QWidget *parent = nullptr);

    // The host's latest result for the field's text.
    void setNotes(const QList<NoteModel> &notes);

    QLineEdit *searchField() const { return m_field; }
    QTabWidget *tabs() const { return m_tabs; }
    RowView *myNotesList() const { return m_myList; }
    RowView *sharedNotesList() const { return m_sharedList; }
    QList<NoteModel> _myNotes() const;
    QList<NoteModel> _sharedNotes() const;

    // 60 % of the window's width and 70 % of its height.
    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void _buildMyNotesList();
    void _buildSharedNotesList();
    void choose(const QString &noteId);

    ProviderContainer &m_providers;
    QString m_currentUserId;
    Callbacks m_callbacks;
    QList<NoteModel> m_notes;
    QLineEdit *m_field;
    QTabWidget *m_tabs;
    QStackedWidget *m_myPage;
    NoteSearchListModel *m_myNotes;
    RowView *m_myList;
    QStackedWidget *m_sharedPage;
    NoteSearchListModel *m_sharedNotes;
    RowView *m_sharedList;
};

} // namespace hl
