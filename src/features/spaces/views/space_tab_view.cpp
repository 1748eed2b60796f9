#include "features/spaces/views/space_tab_view.h"

#include "features/spaces/views/create_space_card.h"
#include "features/spaces/views/space_card.h"
#include "ui/activity_spinner.h"
#include "ui/flow_layout.h"

#include <QDateTime>
#include <QLabel>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int cardGap = 16;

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
    m_flow->setContentsMargins(16, 16, 16, 16);
    m_pages->insertWidget(LoadingPage, loading);
    m_pages->insertWidget(MessagePage, m_message);
    m_pages->insertWidget(CardsPage, m_cards);
    setWidget(m_pages);
    if (withCreateCard) {
        m_create = new CreateSpaceCard(m_cards);
        connect(m_create, &CreateSpaceCard::tapped, this, &SpaceTabView::createRequested);
    }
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
    if (spaces.isEmpty() && !m_create) {
        m_message->setStyleSheet(QStringLiteral("color: #757575;"));
        m_message->setText(m_emptyText);
        m_pages->setCurrentIndex(MessagePage);
        return;
    }
    m_cards->setUpdatesEnabled(false);
    m_flow->takeAll();
    if (m_create)
        m_flow->addWidget(m_create);
    QStringList shown;
    shown.reserve(spaces.size());
    QSet<QString> shownSet;
    const QDateTime now = QDateTime::currentDateTime();
    for (const SpaceModel &space : spaces) {
        SpaceCard *card = cardFor(space.id);
        card->setSpace(space.toDisplayMap(now), selected.contains(space.id), space.ownerId == userId);
        m_flow->addWidget(card);
        card->show();
        shown.append(space.id);
        shownSet.insert(space.id);
    }
    for (const QString &id : std::as_const(m_shown)) {
        if (!shownSet.contains(id))
            m_cardsById.value(id)->hide();
    }
    m_shown = shown;
    m_cards->setUpdatesEnabled(true);
    m_pages->setCurrentIndex(CardsPage);
}

void SpaceTabView::showSelected(const QString &spaceId, bool selected)
{
    if (SpaceCard *card = shownCard(spaceId))
        card->showSelected(selected);
}

SpaceCard *SpaceTabView::shownCard(const QString &spaceId) const
{
    return m_shown.contains(spaceId) ? m_cardsById.value(spaceId) : nullptr;
}

QStringList SpaceTabView::shownIds() const
{
    return m_pages->currentIndex() == CardsPage ? m_shown : QStringList();
}

SpaceCard *SpaceTabView::cardFor(const QString &spaceId)
{
    if (SpaceCard *card = m_cardsById.value(spaceId))
        return card;
    auto *card = new SpaceCard(m_providers, m_cards);
    card->setDetailsAvailable(m_detailsAvailable);
    m_cardsById.insert(spaceId, card);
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
