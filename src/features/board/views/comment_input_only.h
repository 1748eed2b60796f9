#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

namespace hl {

class CommentTextField;
class ProviderContainer;

// The line that writes a comment under a post, or a reply while a reply target is set (shown as an
// "@name" chip before the field). Enter or the send button sends, Shift+Enter breaks the line; the
// field is emptied only once the comment is stored. A comment that fails to send stays in the field
// with a red message saying why.
class CommentInputOnly : public QWidget
{
    Q_OBJECT
public:
    CommentInputOnly(ProviderContainer &providers, QString postId, QString viewerId, bool isAnonymous,
                     std::optional<QString> alias, QWidget *parent = nullptr);

    // The comment to answer and the name its author is shown by; none ends the reply.
    void setReplyTarget(const std::optional<QString> &commentId, const QString &displayName);
    // The post was deleted: says so beside the field, whose text stays (a send is refused in the same
    // words).
    void showPostGone();

    // What a stored reply whose notice to the answered author failed says in the window.
    static const QString mentionFailedLead;
    // Beside the field when the comment could not be sent.
    static const QString sendFailedText;

Q_SIGNALS:
    // A reply was stored; the dialog clears its reply target.
    void replyComplete();

private:
    QCoro::Task<void> _addComment();
    QCoro::Task<void> notifyRepliedAuthor(QString repliedId);
    void showSending(bool sending);
    void showFailure(const QString &text);

    ProviderContainer &m_providers;
    QString m_postId;
    QString m_viewerId;
    bool m_isAnonymous;
    std::optional<QString> m_alias;
    std::optional<QString> m_replyId;
    QString m_replyName;
    QLabel *m_chip;
    CommentTextField *m_field;
    QToolButton *m_send;
    QLabel *m_failure;
};

} // namespace hl
