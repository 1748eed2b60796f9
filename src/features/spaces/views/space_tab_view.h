#pragma once

#include "features/spaces/models/space_model.h"

#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QSet>
#include <QString>
#include <QStringList>

class QLabel;
class QStackedWidget;

namespace hl {

class ActivitySpinner;
class CreateSpaceCard;
class FlowLayout;
class ProviderContainer;
class SpaceCard;

// One tab of the picker: a spinner while the spaces load, an error text, or the cards in rows that
// wrap. Cards are made as the view scrolls to them; a space keeps its card from list to list, so that
// a search step only hides, shows and moves cards, and cards of spaces gone are reused.
class SpaceTabView : public QScrollArea
{
    Q_OBJECT

public:
    // With `withCreateCard`, the creation card comes first and there is no empty message.
    SpaceTabView(ProviderContainer &providers, bool withCreateCard, QString emptyText,
                 QWidget *parent = nullptr);

    void showLoading();
    void showError(const QString &text);
    // `userId` decides which cards are the user's own.
    void showSpaces(const QList<SpaceModel> &spaces, const QStringList &selected, const QString &userId);
    // Redraws the selection of one card, if it has one.
    void showSelected(const QString &spaceId, bool selected);
    // The card of that space while it is shown (made once the view came near it).
    SpaceCard *shownCard(const QString &spaceId) const;
    QStringList shownIds() const;

Q_SIGNALS:
    void createRequested();
    void cardTapped(const QString &spaceId);
    void cardChecked(const QString &spaceId, bool checked);
    void deleteRequested(const QString &spaceId);
    void detailsRequested(const QString &spaceId);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The card that shows `spaceId`: its own if it has one, else a card no space of the list holds.
    SpaceCard *cardFor(const QString &spaceId);
    SpaceCard *makeCard();
    void layOutMore(int count);
    void reserveHeight();
    void layOutWhenNear();

    ProviderContainer &m_providers;
    QStackedWidget *m_pages;
    ActivitySpinner *m_spinner;
    QLabel *m_message;
    QWidget *m_cards;
    FlowLayout *m_flow;
    CreateSpaceCard *m_create = nullptr;
    QString m_emptyText;
    // Every card made, by the space it shows.
    QHash<QString, SpaceCard *> m_cardsById;
    // The list shown, and how much of it has cards in the layout.
    QList<SpaceModel> m_spaces;
    QSet<QString> m_listedIds;
    // Cards of spaces the list no longer holds, free for others.
    QList<SpaceCard *> m_spare;
    QStringList m_selected;
    QString m_userId;
    QStringList m_shown;
    qsizetype m_laidOut = 0;
    QHash<QString, SpaceCard *> m_laidOutCards;
};

} // namespace hl
