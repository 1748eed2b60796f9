#pragma once

#include "websearch/web_page_content.h"
#include "websearch/web_search_result.h"

#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

#include <QCoroTask>

class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hl {

class ActivitySpinner;
class ProviderContainer;
class WebPagePreview;
class WebSearchViewModel;

// Search the web, preview pages and tick the hits to import. Accepted by the selection button with
// selectedResults() in ticking order; rejected by its close button.
class WebSearchDialog : public QDialog
{
    Q_OBJECT
public:
    explicit WebSearchDialog(ProviderContainer &providers, QWidget *parent = nullptr);
    ~WebSearchDialog() override;

    const QList<WebSearchResult> &selectedResults() const { return m_selected; }

private:
    QCoro::Task<void> _performSearch();
    void _toggleResultSelection(const WebSearchResult &result, bool selected);
    QCoro::Task<void> _fetchWebContent(QString url);
    void _openWebUrl(const QString &url);
    void _handleSelection();

    void _buildSearchResults();
    void _buildContentViewer();
    void renderSearching();
    void renderSelectionButton();

    QLineEdit *m_query;
    QPushButton *m_searchButton;
    ActivitySpinner *m_searchRing;
    QPushButton *m_selectButton;
    QStackedWidget *m_resultArea;
    QWidget *m_cards;
    QVBoxLayout *m_cardLayout;
    WebPagePreview *m_preview;
    QPropertyAnimation *m_previewWidth;

    // Shared with running operations, which keep it alive if the dialog goes first.
    std::shared_ptr<WebSearchViewModel> m_search;
    QList<WebSearchResult> m_results;
    std::optional<WebPageContent> m_shownPage;
    int m_runningSearches = 0;
    int m_loadingPages = 0;
    bool m_showMarkdown = true;
    QSet<QString> m_failedUrls;
    QList<WebSearchResult> m_selected;
};

} // namespace hl
