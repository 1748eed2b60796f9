#pragma once

#include "base/state/subscription.h"
#include "features/spaces/models/space_file_info.h"
#include "features/spaces/models/space_model.h"

#include <QDialog>
#include <QString>

#include <QCoroTask>

#include <optional>

class QVBoxLayout;
class QWidget;

namespace hl {

class ProviderContainer;

// One space in detail: title, owner, creation time, category, visibility with its members, description
// and stored files, each of which opens from here. Follows the space live; its owner edits it from
// here, and the view reloads after a saved edit.
class SpaceCardScreen : public QDialog
{
    Q_OBJECT

public:
    SpaceCardScreen(ProviderContainer &providers, QWidget *parent, QString spaceId);

    // The folder downloaded files are written to; the system's temporary folder unless set.
    void setDownloadFolder(const QString &folder) { m_downloadFolder = folder; }

private:
    void render();
    void renderFiles();
    QWidget *_buildErrorView(const QString &error);
    QWidget *_buildSpaceDetailsView(const SpaceModel &space);
    QWidget *_buildHeader(const SpaceModel &space);
    QWidget *_buildMetaInfoRow(const SpaceModel &space);
    QWidget *_buildVisibilityInfo(const SpaceModel &space);
    void setContent(QWidget *content);
    void _showMembersDialog();
    QCoro::Task<void> onEdit();
    QCoro::Task<void> _overViewFile(SpaceFileInfo file);
    void _showNoteContentDialog(const QString &fileId, const QString &fileName);
    void _openYouTubeUrl(const QString &url);
    QString downloadFolder() const;

    ProviderContainer &m_providers;
    QString m_spaceId;
    QString m_downloadFolder;
    std::optional<SpaceModel> m_space;
    Subscription m_spaceWatch;
    Subscription m_filesWatch;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_files = nullptr;
};

} // namespace hl
