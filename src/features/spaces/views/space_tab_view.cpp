/*
 * Shows one tab of spaces as a stack of three pages: a spinner, a centred message and a wrapping
 * grid of cards. The owner of the view calls showLoading(), showError() or showSpaces() to choose
 * the page. showSpaces() keeps copies of the spaces, selection and user id, from which showRows()
 * builds the model rows; showSelected() alters the selection copy and rebuilds them. Clicks go out
 * as signals, and the view does not change its own selection in answer to them.
 */
#include "features/spaces/views/space_tab_view.h"

#include "base/state/provider_container.h"
#include "features/spaces/views/create_space_card.h"
#include "features/spaces/views/space_card_delegate.h"
#include "features/spaces/views/space_cards_model.h"
#include "ui/activity_spinner.h"
#include "ui/richtext/image_store.h"
#include "ui/row_view.h"
#include "ui/theme_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int cardGap = 16;

} // namespace

SpaceTabView::SpaceTabView(ProviderContainer &providers, bool withCreateCard, QString emptyText,
                           QWidget *parent)
    : QStackedWidget(parent)
    , m_withCreateCard(withCreateCard)
    , m_emptyText(std::move(emptyText))
    , m_spinner(new ActivitySpinner)
    , m_message(new QLabel)
    , m_model(new SpaceCardsModel(providers, this))
    , m_delegate(new SpaceCardDelegate(providers.read(richtext::imageStoreProvider), this))
    , m_cards(new RowView)
{
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_message->setObjectName(QStringLiteral("spaceTabMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_cards->setObjectName(QStringLiteral("spaceCards"));
    m_cards->setItemDelegate(m_delegate);
    m_cards->setModel(m_model);
    m_cards->setFlow(QListView::LeftToRight);
    m_cards->setWrapping(true);
    m_cards->setResizeMode(QListView::Adjust);
    m_cards->setSpacing(cardGap / 2);
    m_cards->setUniformItemSizes(false);
    // The spinner page has to be added first, since showLoading() selects it by index 0.
    addWidget(loading);
    addWidget(m_message);
    addWidget(m_cards);
    connect(m_cards, &RowView::partClicked, this, &SpaceTabView::onCardClicked);
    // An owner's picture that arrived shows on the cards in view.
    connect(providers.read(richtext::imageStoreProvider).get(), &richtext::ImageStore::pictureChanged,
            m_cards->viewport(), qOverload<>(&QWidget::update));
    showLoading();
}

void SpaceTabView::showLoading()
{
    setCurrentIndex(0);
}

void SpaceTabView::showError(const QString &text)
{
    m_message->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::danger}));
    m_message->setText(text);
    setCurrentWidget(m_message);
}

void SpaceTabView::showSpaces(const QList<SpaceModel> &spaces, const QStringList &selected,
                              const QString &userId)
{
    m_spaces = spaces;
    m_selected = selected;
    m_userId = userId;
    // Done even for an empty list, so that cards from an earlier list leave the model.
    showRows();
    // A tab with a creation card is never blank, so it goes on to the cards page even without
    // spaces.
    if (spaces.isEmpty() && !m_withCreateCard) {
        m_message->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::secondaryText}));
        m_message->setText(m_emptyText);
        setCurrentWidget(m_message);
        return;
    }
    setCurrentWidget(m_cards);
}

void SpaceTabView::showSelected(const QString &spaceId, bool selected)
{
    if (selected && !m_selected.contains(spaceId))
        m_selected.append(spaceId);
    else if (!selected)
        m_selected.removeAll(spaceId);
    // The rows carry the selected flag themselves, so they are built again from the kept copies.
    // The page on show is left as it is.
    showRows();
}

QStringList SpaceTabView::shownIds() const
{
    QStringList ids;
    // m_spaces keeps the last list while the spinner or a message is up, so the page is checked
    // before its ids are reported as shown.
    if (currentWidget() != m_cards)
        return ids;
    for (const SpaceModel &space : m_spaces)
        ids.append(space.id);
    return ids;
}

QModelIndex SpaceTabView::cardOf(const QString &spaceId) const
{
    return m_model->indexOfKey(spaceId);
}

void SpaceTabView::showRows()
{
    QList<SpaceCardRow> rows;
    rows.reserve(m_spaces.size() + 1);
    // The creation card takes row 0, ahead of the spaces: three spaces give four rows, which is
    // why one extra is reserved.
    if (m_withCreateCard)
        rows.append(SpaceCardRow::creation());
    for (const SpaceModel &space : std::as_const(m_spaces))
        rows.append(SpaceCardRow::of(space, m_selected.contains(space.id), space.ownerId == m_userId));
    // Must be read before setRows() fills the model. With a creation card the rows are never empty
    // afterwards, so the widget below is made on the first filling and not again on each update.
    const bool firstRows = m_model->rowCount() == 0;
    m_model->setRows(rows);
    if (firstRows && m_withCreateCard) {
        auto *create = new CreateSpaceCard;
        connect(create, &CreateSpaceCard::tapped, this, &SpaceTabView::createRequested);
        // The view takes ownership of the widget placed over row 0.
        m_cards->setIndexWidget(m_model->index(0), create);
    }
}

void SpaceTabView::onCardClicked(const QModelIndex &index, int part)
{
    const QString spaceId = index.data(SpaceCardsModel::IdRole).toString();
    // The creation row has no space behind it; its own widget reports a tap through
    // createRequested.
    if (index.data(SpaceCardsModel::CreatesRole).toBool())
        return;
    switch (part) {
    case SpaceCardDelegate::CheckBox:
        // Sends the opposite of the current tick as the wanted state. The tick on the card changes
        // when showSelected() is called back.
        Q_EMIT cardChecked(spaceId, !index.data(SpaceCardsModel::SelectedRole).toBool());
        break;
    case SpaceCardDelegate::DeleteButton:
        Q_EMIT deleteRequested(spaceId);
        break;
    case SpaceCardDelegate::DetailsButton:
        Q_EMIT detailsRequested(spaceId);
        break;
    // A click on any other part of the card counts as a tap on the whole card.
    default:
        Q_EMIT cardTapped(spaceId);
        break;
    }
}

} // namespace hl

#include "moc_space_tab_view.cpp"
