#pragma once

#include "base/state/subscription.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;

namespace hl {

class CommentDelegate;
class CommentThreadModel;
class ProviderContainer;
class RowView;

// A post's comments as a thread: each comment followed by its replies, to any depth, with a like
// heart, "답글" and, on the viewer's own comments, a cross that deletes the comment with its whole
// thread after asking. The loading indicator while the comments load, the two-line empty text when
// there are none, and why when they cannot be read.
class CommentListOnly : public QWidget
{
    Q_OBJECT
public:
    // `postAuthorId` is none when the viewer may not know who wrote the post.
    CommentListOnly(ProviderContainer &providers, std::optional<QString> postAuthorId, QString postId,
                    QString viewerId, QWidget *parent = nullptr);

Q_SIGNALS:
    // "답글" on a comment: its id and the name its author is shown by.
    void replyRequested(const QString &commentId, const QString &displayName);

private:
    void render();
    void onPartClicked(const QModelIndex &index, int part);
    QCoro::Task<void> _toggleLike(QString commentId);
    QCoro::Task<void> _deleteComment(QString commentId);

    ProviderContainer &m_providers;
    std::optional<QString> m_postAuthorId;
    QString m_postId;
    QString m_viewerId;
    QStackedWidget *m_pages;
    QLabel *m_message;
    CommentThreadModel *m_model;
    RowView *m_list;
    // The hearts flipped before the backend answered, until the like list comes again.
    std::optional<QSet<QString>> m_likedNow;
    Subscription m_commentsWatch;
    Subscription m_likesWatch;
};

} // namespace hl
