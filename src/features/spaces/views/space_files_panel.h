#pragma once

#include "base/state/subscription.h"
#include "features/spaces/models/space_file_info.h"
#include "websearch/web_search_result.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <map>

class QToolButton;
class QVBoxLayout;

namespace hl {

class ProviderContainer;

// The chat workspace's side panel of what a space-grounded answer draws on: for every chosen space its
// title and files (each can be opened), and the web pages added for the conversation. Collapsed it
// is a thin strip with one button; expanded, its content appears 450 ms later.
class SpaceFilesPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int revealDelayMs = 450;

    SpaceFilesPanel(ProviderContainer &providers, QStringList spaceIds, bool isCollapsed,
                    std::function<void()> onToggle, QWidget *parent);
    ~SpaceFilesPanel() override;

    // The host flips the flag after onToggle and hands it back here.
    void setCollapsed(bool isCollapsed);
    bool isContentVisible() const { return _contentVisible; }

    // Adds results as the web search dialog would give them, then extracts their pages.
    QCoro::Task<void> addWebResults(QList<WebSearchResult> results);

private:
    void scheduleReveal();
    void watchProviders();
    void render();
    QWidget *buildHeader();
    QWidget *buildWebSection();
    QWidget *buildSpaceSection(const QString &spaceId);
    QWidget *buildFileRow(const QString &storageId, const SpaceFileInfo &file, QWidget *parent);
    QCoro::Task<void> searchWebSources();
    void _deleteSelectedWebResults();
    QCoro::Task<void> _openFile(QString storageId, QString fileId, QString fileName, QString fileExt);
    void openLink(const QString &url);

    ProviderContainer &m_providers;
    QStringList m_spaceIds;
    bool m_collapsed;
    std::function<void()> m_onToggle;

    bool _contentVisible = false;
    QList<WebSearchResult> _webResults;
    bool _isExtracting = false;
    QSet<QString> _selectedWebResults;
    qsizetype _lastStoreCount = 0;

    QVBoxLayout *m_layout;
    Subscription m_store;
    std::map<QString, Subscription> m_subscriptions;
};

} // namespace hl
