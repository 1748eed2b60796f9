#include "features/spaces/views/space_tab_view.h"

#include "features/spaces/views/create_space_card.h"
#include "features/spaces/views/space_card.h"
#include "ui/activity_spinner.h"
#include "ui/flow_layout.h"

#include <QDateTime>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace hl {

namespace {

constexpr int cardGap = 16;
constexpr int cardMargin = 16;
// Cards made when a list is shown, and each time the view scrolls near the last one made: a long
// list costs only what is seen.
constexpr int firstCards = 40;
constexpr int moreCards = 30;

enum Page { LoadingPage, MessagePage, CardsPage };

} // namespace

SpaceTabView::SpaceTabView(ProviderContainer &providers, bool withCreateCard, QString emptyText,
                           QWidget *parent)
    : QScrollArea(parent)
    , m_providers(providers)
    , m_pages(new QStackedWidget)
    , m_spinner(new ActivitySpinner)
    , m_message(new QLabel)
    , m_cards(new QWidget)
    , m_flow(new FlowLayout(cardGap, cardGap, m_cards))
    , m_emptyText(std::move(emptyText))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_message->setObjectName(QStringLiteral("spaceTabMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_flow->setContentsMargins(cardMargin, cardMargin, cardMargin, cardMargin);
    m_pages->insertWidget(LoadingPage, loading);
    m_pages->insertWidget(MessagePage, m_message);
    m_pages->insertWidget(CardsPage, m_cards);
    setWidget(m_pages);
    // The pages cover the whole viewport and fill their own background: one fill per paint is enough.
    viewport()->setAutoFillBackground(false);
    if (withCreateCard) {
        m_create = new CreateSpaceCard(m_cards);
        connect(m_create, &CreateSpaceCard::tapped, this, &SpaceTabView::createRequested);
    }
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &SpaceTabView::layOutWhenNear);
    showLoading();
}

void SpaceTabView::showLoading()
{
    m_pages->setCurrentIndex(LoadingPage);
}

void SpaceTabView::showError(const QString &text)
{
    m_message->setStyleSheet(QStringLiteral("color: #F44336;"));
    m_message->setText(text);
    m_pages->setCurrentIndex(MessagePage);
}

void SpaceTabView::showSpaces(const QList<SpaceModel> &spaces, const QStringList &selected,
                              const QString &userId)
{
    m_spaces = spaces;
    m_selected = selected;
    m_userId = userId;
    m_shown.clear();
    m_shown.reserve(spaces.size());
    m_listedIds.clear();
    m_listedIds.reserve(spaces.size());
    for (const SpaceModel &space : spaces) {
        m_shown.append(space.id);
        m_listedIds.insert(space.id);
    }
    if (spaces.isEmpty() && !m_create) {
        m_message->setStyleSheet(QStringLiteral("color: #757575;"));
        m_message->setText(m_emptyText);
        m_pages->setCurrentIndex(MessagePage);
        return;
    }
    const QHash<QString, SpaceCard *> before = std::exchange(m_laidOutCards, {});
    m_spare.clear();
    for (auto it = m_cardsById.cbegin(); it != m_cardsById.cend(); ++it) {
        if (!m_listedIds.contains(it.key()))
            m_spare.append(it.value());
    }
    m_flow->takeAll();
    if (m_create)
        m_flow->addWidget(m_create);
    m_laidOut = 0;
    layOutMore(firstCards);
    for (SpaceCard *card : before) {
        if (m_laidOutCards.value(card->spaceId()) != card)
            card->hide();
    }
    m_pages->setCurrentIndex(CardsPage);
}

void SpaceTabView::showSelected(const QString &spaceId, bool selected)
{
    if (selected && !m_selected.contains(spaceId))
        m_selected.append(spaceId);
    else if (!selected)
        m_selected.removeAll(spaceId);
    if (SpaceCard *card = shownCard(spaceId))
        card->showSelected(selected);
}

SpaceCard *SpaceTabView::shownCard(const QString &spaceId) const
{
    return m_laidOutCards.value(spaceId);
}

QStringList SpaceTabView::shownIds() const
{
    return m_pages->currentIndex() == CardsPage ? m_shown : QStringList();
}

void SpaceTabView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    reserveHeight();
    layOutWhenNear();
}

void SpaceTabView::layOutMore(int count)
{
    const qsizetype end = std::min<qsizetype>(m_spaces.size(), m_laidOut + count);
    const QDateTime now = QDateTime::currentDateTime();
    for (qsizetype i = m_laidOut; i < end; ++i) {
        const SpaceModel &space = m_spaces.at(i);
        SpaceCard *card = cardFor(space.id);
        card->setSpace(space.toDisplayMap(now), m_selected.contains(space.id), space.ownerId == m_userId);
        m_flow->addWidget(card);
        card->show();
        m_laidOutCards.insert(space.id, card);
    }
    m_laidOut = end;
    reserveHeight();
}

void SpaceTabView::reserveHeight()
{
    // Room for the cards not made yet, so that the scroll bar tells the length of the whole list.
    const int width = std::max(viewport()->width(), SpaceCard::cardWidth + 2 * cardMargin);
    const int perRow = std::max(1, (width - 2 * cardMargin + cardGap) / (SpaceCard::cardWidth + cardGap));
    const qsizetype waiting = m_spaces.size() - m_laidOut;
    const qsizetype waitingRows = (waiting + perRow - 1) / perRow;
    m_cards->setMinimumHeight(m_flow->heightForWidth(width) +
                              int(waitingRows) * (SpaceCard::cardHeight + cardGap));
}

void SpaceTabView::layOutWhenNear()
{
    // Cards are made a few rows ahead of the visible part.
    while (m_laidOut < m_spaces.size() &&
           verticalScrollBar()->value() + viewport()->height() + 2 * SpaceCard::cardHeight >=
               m_flow->heightForWidth(std::max(viewport()->width(), 1)))
        layOutMore(moreCards);
}

SpaceCard *SpaceTabView::cardFor(const QString &spaceId)
{
    if (SpaceCard *own = m_cardsById.value(spaceId))
        return own;
    SpaceCard *card = nullptr;
    if (!m_spare.isEmpty()) {
        card = m_spare.takeLast();
        m_cardsById.remove(card->spaceId());
    } else {
        card = makeCard();
    }
    m_cardsById.insert(spaceId, card);
    return card;
}

SpaceCard *SpaceTabView::makeCard()
{
    auto *card = new SpaceCard(m_providers, m_cards);
    connect(card, &SpaceCard::tapped, this, [this, card] { Q_EMIT cardTapped(card->spaceId()); });
    connect(card, &SpaceCard::checkChanged, this,
            [this, card](bool checked) { Q_EMIT cardChecked(card->spaceId(), checked); });
    connect(card, &SpaceCard::deleteRequested, this,
            [this, card] { Q_EMIT deleteRequested(card->spaceId()); });
    connect(card, &SpaceCard::detailsRequested, this,
            [this, card] { Q_EMIT detailsRequested(card->spaceId()); });
    return card;
}

} // namespace hl
