#pragma once

#include "base/state/subscription.h"
#include "features/accounts/view_models/signed_in_profile_watch.h"

#include <QDialog>
#include <QString>

#include <QCoroTask>

#include <optional>

class QLabel;
class QStackedWidget;
class QTabBar;

namespace hl {

class AuthorAvatar;
class LoadFailedView;
class MyPostsGrid;
class ProviderContainer;
struct BoardModel;

// "내가 쓴 글 목록": the signed-in user's picture, name and e-mail over three counters (posts, comments,
// merge requests) and three tabs of cards listing them. A post's or a comment's card fetches its post
// afresh and hands it on (postOpened); a merge request's card opens the requester's view of it.
class MyPostsScreen : public QDialog
{
    Q_OBJECT
public:
    enum Tab { PostsTab, CommentsTab, MergeRequestsTab };

    // What a tab says when its list failed, followed by the error, and the message bar when a post
    // cannot be fetched.
    static const QString postsFailedLead;
    static const QString commentsFailedLead;
    static const QString openFailedLead;
    // What the page says in place of its content when the profile could not be read.
    static const QString unreadText;

    explicit MyPostsScreen(ProviderContainer &providers, QWidget *parent = nullptr);

    QTabBar *tabs() const { return m_tabs; }
    MyPostsGrid *grid(Tab tab) const;
    // The number shown for each counter: the count, "-" while counting, "?" when counting failed.
    QString counterText(Tab tab) const;
    // Whether the page (not the loading indicator) is shown.
    bool showsPage() const;
    // The failure shown in place of the page, or null while it loads or shows the page.
    LoadFailedView *shownFailure() const;
    // What a tab says in place of cards ("" while it shows cards or loads): why its list failed, or
    // that there is nothing to list.
    QString listMessage(Tab tab) const;

    // Fetches the post; when it still exists, postOpened gives it and it opens over this page, its
    // comment box writing anonymously under `alias` or not, as `isAnonymous` says. A failed fetch is
    // thrown.
    QCoro::Task<void> openPost(QString postId, bool isAnonymous, std::optional<QString> alias);
    // Opens the requester's view of the merge request and waits until it is closed.
    QCoro::Task<void> openRequest(QString mergeRequestId, QString status);

Q_SIGNALS:
    void postOpened(const BoardModel &post);

private:
    QWidget *buildHeader();
    QWidget *buildCounter(QLabel *number, const QString &caption);
    void render();
    void followUser();
    void renderCounters();
    void renderPosts();
    void renderComments();
    void renderRequests();
    // Shows `message` in place of the tab's cards.
    void showListMessage(Tab tab, const QString &message);
    void onCardClicked(Tab tab, const QModelIndex &index, int part);

    ProviderContainer &m_providers;
    QStackedWidget *m_states;
    LoadFailedView *m_failed;
    AuthorAvatar *m_avatar;
    QLabel *m_name;
    QLabel *m_email;
    QLabel *m_counts[3];
    QTabBar *m_tabs;
    QStackedWidget *m_tabPages;
    QStackedWidget *m_lists[3];
    MyPostsGrid *m_grids[3];
    QLabel *m_listMessages[3];
    QString m_userId;
    Subscription m_posts;
    Subscription m_comments;
    Subscription m_requests;
    SignedInProfileWatch m_user;
};

} // namespace hl
