#pragma once

#include "base/state/subscription.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace hl {

class CustomLoadingIndicator;
class FollowCardsModel;
class ProviderContainer;
class RowView;

// The calendar's user search: a dimmed layer over the page with every other user whose name holds
// the query, each with a button to follow or stop following them. A press on the layer outside the
// buttons asks to close it. Following says so in a message bar of the page.
class FollowOverlay : public QWidget
{
    Q_OBJECT
public:
    FollowOverlay(ProviderContainer &providers, QString userId, QWidget *parent = nullptr);

    const QString &userId() const { return m_userId; }
    void setQuery(const QString &query);
    FollowCardsModel &cards() const { return *m_model; }
    RowView &grid() const { return *m_grid; }
    // The failure of the user list, or nothing.
    QString errorText() const;

Q_SIGNALS:
    void closeRequested();
    // A follow or unfollow has been written and the lists reloaded (or it failed and said why).
    void followSettled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void follow(const QString &targetId);

    ProviderContainer &m_providers;
    QString m_userId;
    QString m_query;
    FollowCardsModel *m_model;
    QStackedWidget *m_states;
    CustomLoadingIndicator *m_loading;
    QLabel *m_error;
    RowView *m_grid;
    Subscription m_users;
    Subscription m_followed;
};

} // namespace hl
