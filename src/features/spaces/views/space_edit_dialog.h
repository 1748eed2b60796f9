#pragma once

#include "features/spaces/models/space_file_info.h"
#include "features/spaces/models/space_model.h"

#include <QDialog>
#include <QString>

#include <QCoroTask>

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace hl {

class BusyButton;
class ProviderContainer;
class SpaceEditContentTab;
class SpaceEditInfoTab;
class SpaceEditSession;

// The owner's editor of a space: its information and members on one tab, its content on the other.
// "저장" writes everything and closes the dialog with true; a stored file is removed at once from the
// content tab. Failed items of a save are named to the user instead of a plain success.
class SpaceEditDialog : public QDialog
{
    Q_OBJECT

public:
    SpaceEditDialog(ProviderContainer &providers, QWidget *parent, SpaceModel space);
    ~SpaceEditDialog() override;

    // Shows the dialog for `space` over `parent` and completes with true after a successful save.
    static QCoro::Task<bool> edit(ProviderContainer &providers, QWidget *parent, SpaceModel space);

    SpaceEditSession &session() const { return *m_session; }
    SpaceEditInfoTab *infoTab() const { return m_info; }
    SpaceEditContentTab *contentTab() const { return m_content; }
    bool isBusy() const { return m_loading > 0; }

    // What a failed load of the members (after which the dialog does not save) or of the notes to
    // add says, before the error.
    static const QString membersFailedLead;
    static const QString notesFailedLead;

    QCoro::Task<void> _onSaveChanges();
    QCoro::Task<void> deleteStoredFile(SpaceFileInfo file);

Q_SIGNALS:
    // A save or a deletion has ended, whatever its outcome.
    void workFinished();

private:
    QWidget *_buildHeader();
    QWidget *_buildActionButtons();
    void setLoading(bool loading);
    void setProcessing(bool processing);
    QCoro::Task<void> _loadExistingMembers();
    QCoro::Task<void> _loadAvailableNotes();

    ProviderContainer &m_providers;
    SpaceModel m_space;
    bool m_membersUnknown = false;
    SpaceEditSession *m_session;
    SpaceEditInfoTab *m_info;
    SpaceEditContentTab *m_content;
    QTabWidget *m_tabs;
    QWidget *m_progress;
    QLabel *m_status;
    QPushButton *m_cancel;
    QPushButton *m_save;
    BusyButton *m_saveBusy;
    int m_loading = 0;
};

} // namespace hl
