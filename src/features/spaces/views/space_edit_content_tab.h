#pragma once

#include "base/state/subscription.h"
#include "features/ai/models/picked_file.h"
#include "features/notes/models/note_model.h"
#include "features/spaces/models/space_file_info.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace hl {

class ProviderContainer;
class SpaceEditSession;

// Picks files for the edit dialog; the platform's file picker unless a test gives its own.
using SpaceFilePicker = std::function<QCoro::Task<QList<PickedFile>>(QWidget *parent)>;

// The "콘텐츠 관리" tab of the edit dialog: the three ways to queue content (files, a YouTube address,
// notes), the space's stored files grouped by kind with their remove marks, and the queued items.
class SpaceEditContentTab : public QWidget
{
    Q_OBJECT

public:
    SpaceEditContentTab(ProviderContainer &providers, SpaceEditSession &session, QWidget *parent = nullptr);

    void setFilePicker(SpaceFilePicker picker) { m_pickFiles = std::move(picker); }
    void setAvailableNotes(const QList<NoteModel> &notes) { m_availableNotes = notes; }
    // While a save runs the queues must not change.
    void setBusy(bool busy);

    // Queues picked files not stored yet; when the stored ones cannot be read it queues nothing and
    // says so, after filesFailedLead.
    QCoro::Task<void> addFiles();
    static const QString filesFailedLead;
    void showAddYouTubeDialog();
    QCoro::Task<void> showAddNoteDialog();

Q_SIGNALS:
    void deleteRequested(const SpaceFileInfo &file);

private:
    QWidget *buildAddContentButtons();
    void renderFiles();
    void renderPending();
    QWidget *section(const QString &title, const QList<SpaceFileInfo> &files, const QString &mark);

    ProviderContainer &m_providers;
    SpaceEditSession &m_session;
    SpaceFilePicker m_pickFiles;
    QList<NoteModel> m_availableNotes;
    QString m_youtubeText;
    bool m_busy = false;
    Subscription m_filesWatch;
    QList<QPushButton *> m_addCards;
    QVBoxLayout *m_files;
    QVBoxLayout *m_pending;
    QWidget *m_pendingBox;
};

} // namespace hl
