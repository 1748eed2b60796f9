#pragma once

#include "base/state/subscription.h"
#include "features/board/models/board_model.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTimer;

namespace hl {

class BoardCardDelegate;
class BoardCardsModel;
class ProviderContainer;
class RowView;

// The community board: six tabs of post cards (home, popular and the four galleries), a search over
// the home and gallery tabs that runs 300 ms after the last keystroke, and the switch of the
// anonymous posting mode. A tab shows one page of cards at a time; "더 보기" adds the next page,
// keeping the search. A card opens its post; the plus button writes a new one.
class BoardingScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int pageSize = 60;

    explicit BoardingScreen(ProviderContainer &providers, QWidget *parent = nullptr);

protected:
    // Sizes the tiles to the grid's width.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Follows the signed-in user, whose likes the cards show.
    void followUser();
    QWidget *buildTopBar();
    QWidget *buildGrid();
    void render();
    void layoutTiles();
    void onTabChanged(int tab);
    void _onSearchChanged();
    void runSearch();
    void loadMore();
    QCoro::Task<void> _onChanged(bool on);
    void showAnonymousState();
    void onCardClicked(const QModelIndex &index, int part);
    QCoro::Task<void> _toggleLike(QString postId);
    QCoro::Task<void> _deleteBoard(QString postId);
    QCoro::Task<void> openPost(QString postId);
    QCoro::Task<void> addPost();

    ProviderContainer &m_providers;
    QString m_userId;
    QLineEdit *m_search;
    QLabel *m_alias;
    QCheckBox *m_anonymous;
    QTabBar *m_tabs;
    QStackedWidget *m_pages;
    QLabel *m_message;
    BoardCardsModel *m_model;
    BoardCardDelegate *m_delegate;
    RowView *m_cards;
    QPushButton *m_more;
    QPushButton *m_add;
    QTimer *m_searchTimer;
    QString m_query;
    int m_shown = pageSize;
    Subscription m_postsWatch;
    Subscription m_popularWatch;
    Subscription m_userWatch;
    Subscription m_likesWatch;
    Subscription m_anonymousWatch;
};

} // namespace hl
