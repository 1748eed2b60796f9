#pragma once

#include "base/state/subscription.h"
#include "websearch/web_search_result.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

#include <QCoroTask>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace hl {

class ProviderContainer;

// The right-hand column where the user gathers web pages as context for the chat: results picked in
// the web search dialog are listed here and their pages extracted into the process-wide web content
// store, which prompts read. The list is the panel's own (results in the order added, one per
// address); the store outlives it. The page decides whether the panel is collapsed and passes it in;
// the panel asks for a change through `onToggle`.
class WebContentPanel : public QWidget
{
    Q_OBJECT
public:
    // How long after expanding the content appears: the page's width animation runs first.
    static constexpr int contentDelayMs = 450;

    WebContentPanel(ProviderContainer &providers, bool isCollapsed, std::function<void()> onToggle,
                    QWidget *parent = nullptr);

    bool isCollapsed() const { return m_isCollapsed; }
    // What the page does when it rebuilds the panel with a new collapse state.
    void setCollapsed(bool isCollapsed);

    bool contentVisible() const { return m_contentVisible; }
    const QList<WebSearchResult> &webResults() const { return m_webResults; }
    const QList<WebSearchResult> &selectedWebResults() const { return m_selectedWebResults; }
    bool isExtracting() const { return m_isExtracting; }

    // What the search button does once the dialog handed back its ticked results (the dialog closed
    // without any: none): list the new ones, then extract every page of them into the store.
    QCoro::Task<void> _addChosenResults(std::optional<QList<WebSearchResult>> results);
    void _deleteSelectedWebResults();
    void setSelected(const WebSearchResult &result, bool selected);

Q_SIGNALS:
    // A run of extraction ended.
    void extractionFinished();

private:
    QCoro::Task<void> openWebSearch();
    void _openWebUrl(const QString &url);
    QWidget *_buildWebResultItem(const WebSearchResult &result);
    void followStore();
    void render();
    void renderList();
    bool isSelected(const WebSearchResult &result) const;

    bool m_isCollapsed;
    std::function<void()> m_onToggle;
    ProviderContainer &m_providers;
    bool m_contentVisible = false;
    QList<WebSearchResult> m_webResults;
    bool m_isExtracting = false;
    QList<WebSearchResult> m_selectedWebResults;
    qsizetype m_lastStoreCount = 0;
    QTimer m_showContent;
    Subscription m_store;

    QToolButton *m_expandButton;
    QWidget *m_expanded;
    QWidget *m_headerControls;
    QWidget *m_section;
    QPushButton *m_deleteButton;
    QWidget *m_listHost;
    QVBoxLayout *m_list;
    QWidget *m_emptyHint;
};

} // namespace hl
