#pragma once

#include "features/ai/models/picked_file.h"
#include "features/notes/models/note_model.h"
#include "features/spaces/models/space_info.h"
#include "features/spaces/views/space_picker_actions.h"

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace hl {

class BusyButton;
class ContentSourceCard;
class NoteSelectionDialog;
class ProviderContainer;
class SpaceCreationRun;

// The second step of a new space: the user gathers files, YouTube addresses and notes, and "추가"
// creates the space with them. Closes with the content result after a run, or with none when left
// before one. Leaving during a run asks first, then stops the run and deletes the space it began.
// A run that could not store every item stays open with the list of what failed and why.
class SpaceFileDialog : public QDialog
{
    Q_OBJECT

public:
    static const QStringList fileExtensions;
    // What a failed load of the notes to add says, before the error.
    static const QString notesFailedLead;

    SpaceFileDialog(ProviderContainer &providers, SpaceInfo spaceInfo, QWidget *parent);
    ~SpaceFileDialog() override;

    // The content step of the new-space dialog: this dialog, modal, and its result.
    static SpaceContentStep contentStep(ProviderContainer &providers);

    const std::optional<QJsonObject> &result() const { return m_result; }
    SpaceCreationRun &run() const { return *m_run; }
    bool isCleaningUp() const { return _isCleaningUp; }

    // What the file picker would add (tests add files without it).
    void addFiles(const QList<PickedFile> &files);
    // The address dialog's "추가" with `text` in its field.
    void addYouTubeUrl(const QString &text);
    void _toggleNoteSelection(const NoteModel &note);

    const QList<PickedFile> &selectedFiles() const { return _selectedFiles; }
    const QStringList &youtubeUrls() const { return _youtubeUrls; }
    const QList<NoteModel> &selectedNotes() const { return _selectedNotes; }
    const QList<NoteModel> &availableNotes() const { return _availableNotes; }
    bool isLoadingNotes() const { return _isLoadingNotes; }

Q_SIGNALS:
    void notesLoaded();
    // The confirmed exit is done: the run has stopped and its space is deleted (or failed to be).
    void cleanupFinished();

public Q_SLOTS:
    // Escape and the window's close button go the header close button's way.
    void reject() override;

private:
    QWidget *buildCards();
    void render();
    void renderList();
    void renderRun();
    QCoro::Task<void> _loadAvailableNotes();
    QCoro::Task<void> _pickFiles();
    QCoro::Task<void> _showAddYouTubeDialog();
    void _showNoteSelectionDialog();
    void _removeYouTubeUrl(int index);
    QCoro::Task<void> _uploadAndProcessContent();
    QCoro::Task<void> _showConfirmExitDialog();
    QCoro::Task<void> _cleanupIncompleteUpload();
    void closeWithoutResult();
    bool hasPendingItems() const;

    ProviderContainer &m_providers;
    SpaceInfo m_spaceInfo;
    std::shared_ptr<SpaceCreationRun> m_run;

    QList<PickedFile> _selectedFiles;
    QList<NoteModel> _selectedNotes;
    QList<NoteModel> _availableNotes;
    bool _isLoadingNotes = true;
    QStringList _youtubeUrls;
    QString _youtubeUrlController;
    bool _isCleaningUp = false;
    bool m_confirming = false;
    bool m_listEditable = true;
    std::optional<QJsonObject> m_result;

    QToolButton *m_close;
    QList<ContentSourceCard *> m_cards;
    QLabel *m_countBadge;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QWidget *m_runArea;
    QLabel *m_status;
    QLabel *m_detail;
    QProgressBar *m_progress;
    QLabel *m_failures;
    QPushButton *m_cancel;
    QPushButton *m_add;
    QPushButton *m_done;
    BusyButton *m_addBusy;
    QPointer<NoteSelectionDialog> m_notePicker;
};

} // namespace hl
