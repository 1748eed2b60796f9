#pragma once

#include "features/spaces/models/space_model.h"

#include <QList>
#include <QStackedWidget>
#include <QString>
#include <QStringList>

class QLabel;

namespace hl {

class ActivitySpinner;
class CreateSpaceCard;
class ProviderContainer;
class RowView;
class SpaceCardDelegate;
class SpaceCardsModel;

// One tab of the picker: a spinner while the spaces load, an error text, or the cards in rows that
// wrap. The cards are rows of a model painted by SpaceCardDelegate: a new list changes only the
// cards that differ, and only those in view are drawn.
class SpaceTabView : public QStackedWidget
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
    QStringList shownIds() const;

    RowView *cards() const { return m_cards; }
    const SpaceCardDelegate *cardDelegate() const { return m_delegate; }
    // The card of that space while the tab lists it.
    QModelIndex cardOf(const QString &spaceId) const;

Q_SIGNALS:
    void createRequested();
    void cardTapped(const QString &spaceId);
    void cardChecked(const QString &spaceId, bool checked);
    void deleteRequested(const QString &spaceId);
    void detailsRequested(const QString &spaceId);

private:
    void showRows();
    void onCardClicked(const QModelIndex &index, int part);

    bool m_withCreateCard;
    QString m_emptyText;
    ActivitySpinner *m_spinner;
    QLabel *m_message;
    SpaceCardsModel *m_model;
    SpaceCardDelegate *m_delegate;
    RowView *m_cards;
    // The list shown, and what decides how its cards look.
    QList<SpaceModel> m_spaces;
    QStringList m_selected;
    QString m_userId;
};

} // namespace hl
