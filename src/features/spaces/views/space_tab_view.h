#pragma once

#include "features/spaces/models/space_model.h"

#include <QHash>
#include <QList>
#include <QScrollArea>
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
// wrap. Cards are kept per space and reused, so filtering only shows and hides them.
class SpaceTabView : public QScrollArea
{
    Q_OBJECT

public:
    // With `withCreateCard`, the creation card comes first and there is no empty message.
    SpaceTabView(ProviderContainer &providers, bool withCreateCard, QString emptyText,
                 QWidget *parent = nullptr);

    // Whether cards offer "상세보기" (the detail view may not be given).
    void setDetailsAvailable(bool available) { m_detailsAvailable = available; }
    void showLoading();
    void showError(const QString &text);
    // `userId` decides which cards are the user's own.
    void showSpaces(const QList<SpaceModel> &spaces, const QStringList &selected, const QString &userId);
    // Redraws the selection of one card, if it has one.
    void showSelected(const QString &spaceId, bool selected);
    // The card of that space while it is shown.
    SpaceCard *shownCard(const QString &spaceId) const;
    QStringList shownIds() const;

Q_SIGNALS:
    void createRequested();
    void cardTapped(const QString &spaceId);
    void cardChecked(const QString &spaceId, bool checked);
    void deleteRequested(const QString &spaceId);
    void detailsRequested(const QString &spaceId);

private:
    SpaceCard *cardFor(const QString &spaceId);

    ProviderContainer &m_providers;
    QStackedWidget *m_pages;
    ActivitySpinner *m_spinner;
    QLabel *m_message;
    QWidget *m_cards;
    FlowLayout *m_flow;
    CreateSpaceCard *m_create = nullptr;
    QString m_emptyText;
    bool m_detailsAvailable = true;
    QHash<QString, SpaceCard *> m_cardsById;
    QStringList m_shown;
};

} // namespace hl
