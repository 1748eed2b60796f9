#pragma once

#include "features/automation/views/template_cards_model.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace hl {

class ProviderContainer;
class RowView;
class TemplateCardDelegate;

// What one tab of the template browser shows.
struct TemplateTabContent
{
    QList<TemplateCardRow> rows;
    bool spinner = false;
    std::optional<QString> error;
    bool showLoadMore = false;
    // Shown instead of an empty grid; none leaves the grid empty.
    std::optional<QString> emptyTitle;
    QString emptyText;
};

// One tab of the template browser: a spinner, an error with "Retry", or the grid of cards with
// "Load More" under it.
class TemplateTabView : public QWidget
{
    Q_OBJECT
public:
    TemplateTabView(ProviderContainer &providers, const QString &name, QWidget *parent = nullptr);

    // n = (width + 16) / 316 columns, at least 1 and at most 4.
    static int columnsFor(int width);

    void showContent(const TemplateTabContent &content);
    TemplateCardsModel *cards() const { return m_cards; }
    RowView *grid() const { return m_grid; }

Q_SIGNALS:
    void retryRequested();
    void loadMoreRequested();
    void cardClicked(const QString &templateId, int part);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layCards();

    TemplateCardsModel *m_cards;
    TemplateCardDelegate *m_delegate;
    QStackedWidget *m_pages;
    QWidget *m_spinner;
    QWidget *m_errorPage;
    QLabel *m_errorText;
    QWidget *m_emptyPage;
    QLabel *m_emptyTitle;
    QLabel *m_emptyText;
    QWidget *m_gridPage;
    RowView *m_grid;
    QPushButton *m_loadMore;
};

} // namespace hl
