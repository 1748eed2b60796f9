/*
 * Builds the pages of one tab and flips between them according to a plain content value.
 * showContent receives the whole state at once, refreshes the card model and then picks a single
 * page. Button presses and card clicks go out as signals, so the owner does the loading and calls
 * showContent again with the result. Independently of that, resizes of the grid's viewport lead to
 * layCards, which turns the available width into a column count, a card size for the delegate and
 * a cell size for the grid.
 */
#include "features/automation/views/template_tab_view.h"

#include "features/automation/views/template_card_delegate.h"
#include "ui/custom_loading_indicator.h"
#include "ui/row_view.h"
#include "ui/theme_colors.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace hl {

namespace {

constexpr int cardSpacing = 16;
// Width counted per column, gap included, when choosing how many columns fit; the real card width
// comes from layCards.
constexpr int cardSlot = 316;

} // namespace

// Widgets created here without a parent get one once they are put into a layout or into m_pages,
// which then owns them.
TemplateTabView::TemplateTabView(ProviderContainer &providers, const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_cards(new TemplateCardsModel(providers, this))
    , m_delegate(new TemplateCardDelegate(this))
    , m_pages(new QStackedWidget(this))
    , m_spinner(new CustomLoadingIndicator)
    , m_errorPage(new QWidget)
    , m_errorText(new QLabel)
    , m_emptyPage(new QWidget)
    , m_emptyTitle(new QLabel)
    , m_emptyText(new QLabel)
    , m_gridPage(new QWidget)
    , m_grid(new RowView)
    , m_loadMore(new QPushButton(QStringLiteral("Load More")))
{
    setObjectName(name);

    auto *errorColumn = new QVBoxLayout(m_errorPage);
    errorColumn->addStretch(1);
    auto *errorIcon = new QLabel(QStringLiteral("⚠"));
    errorIcon->setAlignment(Qt::AlignCenter);
    errorIcon->setStyleSheet(QStringLiteral("font-size: 32px; color: %1;").arg(theme::danger.name()));
    errorColumn->addWidget(errorIcon);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    errorColumn->addWidget(m_errorText);
    auto *retry = new QPushButton(QStringLiteral("Retry"));
    retry->setObjectName(QStringLiteral("Retry"));
    errorColumn->addWidget(retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);
    connect(retry, &QPushButton::clicked, this, &TemplateTabView::retryRequested);

    auto *emptyColumn = new QVBoxLayout(m_emptyPage);
    emptyColumn->addStretch(1);
    auto *folder = new QLabel(QStringLiteral("📁"));
    folder->setAlignment(Qt::AlignCenter);
    folder->setStyleSheet(QStringLiteral("font-size: 40px;"));
    emptyColumn->addWidget(folder);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(theme::faintText.name()));
    emptyColumn->addWidget(m_emptyTitle);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch(1);

    m_grid->setObjectName(QStringLiteral("templateGrid"));
    m_grid->showAsCardGrid();
    m_grid->setUniformItemSizes(true);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setModel(m_cards);
    // Resize events go to the viewport and not to this widget, so layCards can only follow them
    // through a filter.
    m_grid->viewport()->installEventFilter(this);
    m_loadMore->setObjectName(QStringLiteral("Load More"));
    auto *gridColumn = new QVBoxLayout(m_gridPage);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->addWidget(m_grid, 1);
    gridColumn->addWidget(m_loadMore, 0, Qt::AlignCenter);
    connect(m_loadMore, &QPushButton::clicked, this, &TemplateTabView::loadMoreRequested);
    // The index is turned into the template's id at once, so receivers need not hold an index that
    // the next setRows may outdate.
    connect(m_grid, &RowView::partClicked, this, [this](const QModelIndex &index, int part) {
        Q_EMIT cardClicked(index.data(TemplateCardsModel::IdRole).toString(), part);
    });

    // The first page added becomes the current one, so the spinner shows until showContent is
    // first called.
    for (QWidget *page : {m_spinner, m_errorPage, m_emptyPage, m_gridPage})
        m_pages->addWidget(page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(m_pages);
}

// The last card of a row needs no gap, hence the added spacing: 616 gives 632 / 316 = 2 columns,
// 615 still gives 1. The lower bound of 1 also lets layCards divide by the result.
int TemplateTabView::columnsFor(int width)
{
    return std::clamp((width + cardSpacing) / cardSlot, 1, 4);
}

// The order of the tests is the priority: a spinner hides an error, and an error hides both the
// empty text and rows already loaded.
void TemplateTabView::showContent(const TemplateTabContent &content)
{
    // Rows are replaced whichever page is chosen, so the grid never keeps cards of an earlier
    // state behind a spinner or an error.
    m_cards->setRows(content.rows);
    m_loadMore->setVisible(content.showLoadMore);
    if (content.spinner) {
        m_pages->setCurrentWidget(m_spinner);
    } else if (content.error) {
        m_errorText->setText(QStringLiteral("Error: ") + *content.error);
        m_pages->setCurrentWidget(m_errorPage);
    } else if (content.rows.isEmpty() && content.emptyTitle) {
        m_emptyTitle->setText(*content.emptyTitle);
        m_emptyText->setText(content.emptyText);
        m_pages->setCurrentWidget(m_emptyPage);
    } else {
        m_pages->setCurrentWidget(m_gridPage);
    }
}

bool TemplateTabView::eventFilter(QObject *watched, QEvent *event)
{
    // The cards fill the grid's width, known only once the layout has placed the grid.
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        layCards();
    // The event is only observed; the base result lets the viewport go on handling its own resize.
    return QWidget::eventFilter(watched, event);
}

void TemplateTabView::layCards()
{
    // The grid keeps room for its scroll bar when it wraps, whether or not one shows.
    const int available =
        m_grid->viewport()->width() - m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 1;
    // With 1000 available: 1016 / 316 = 3 columns, cards 1000 / 3 - 16 = 317 wide and 211 high,
    // cells 333 by 227.
    const int columns = columnsFor(available);
    // Each grid cell holds a card and the gap after it, so the row fits the width exactly.
    const int width = std::max(available / columns - cardSpacing, 1);
    const QSize card(width, std::max(int(width / 1.5), 1));
    // An unchanged size skips a needless new layout. The grid size starts out invalid, so the
    // first pass goes through even if the delegate already has this card size.
    if (card == m_delegate->cardSize() && m_grid->gridSize().isValid())
        return;
    m_delegate->setCardSize(card);
    m_grid->setGridSize(card + QSize(cardSpacing, cardSpacing));
}

} // namespace hl

#include "moc_template_tab_view.cpp"
