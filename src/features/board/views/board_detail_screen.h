#pragma once

#include "base/state/subscription.h"
#include "features/board/models/board_model.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QToolButton;

namespace hl {

class CommentInputOnly;
class CustomLoadingIndicator;
class CommentListOnly;
class ProviderContainer;

// One post in full: its gallery, time, author, title and body (read-only), the viewer's like, and
// under it the post's comment thread with the line that writes comments, as `isAnonymous` (under
// `alias`) says. The author's own post offers "게시물 편집"; a saved edit closes this dialog too.
class BoardDetailScreen : public QDialog
{
    Q_OBJECT
public:
    // The message bar of a like the backend did not take, here and on the board's cards.
    static const QString likeFailedLead;
    // Shown over the post once its author deleted it while it was open here.
    static const QString postDeletedText;

    BoardDetailScreen(ProviderContainer &providers, BoardModel post, bool isAnonymous,
                      std::optional<QString> alias, QWidget *parent = nullptr);

private:
    QWidget *buildPostBlock();
    void showTime();
    void showAuthor();
    void showLike();
    QCoro::Task<void> _toggleLike();
    QCoro::Task<void> _editBoard();
    // Hears from the board's live list when the post leaves it.
    void followPost();
    void showPostGone();

    ProviderContainer &m_providers;
    BoardModel m_post;
    QString m_viewerId;
    QLabel *m_time = nullptr;
    QLabel *m_author = nullptr;
    CustomLoadingIndicator *m_authorLoading = nullptr;
    QString m_authorError;
    QToolButton *m_like = nullptr;
    CommentListOnly *m_comments = nullptr;
    CommentInputOnly *m_input = nullptr;
    Subscription m_authorWatch;
    Subscription m_likesWatch;
    Subscription m_postsWatch;
    QLabel *m_goneBanner = nullptr;
    QToolButton *m_edit = nullptr;
    bool m_gone = false;
};

} // namespace hl
