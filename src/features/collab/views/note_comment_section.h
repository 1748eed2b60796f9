#pragma once

#include "base/state/subscription.h"
#include "features/notes/models/note_comment_model.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <map>

#include <QCoroTask>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;

namespace hl {

class CommentThreadView;
class CustomLoadingIndicator;
class ProviderContainer;

// The comment thread of one note: its comments with their replies below them, one input for a new
// comment or a reply, and deletion of the viewer's own comments with their threads.
class NoteCommentSection : public QWidget
{
    Q_OBJECT
public:
    NoteCommentSection(ProviderContainer &providers, QString noteOwnerId, QString noteId,
                       QString currentUserId, QWidget *parent);
    ~NoteCommentSection() override;

    // What the bar says when a comment could not be sent, or its parent's author not told of a reply.
    static const QString sendFailedText;
    static const QString mentionFailedText;

    QPlainTextEdit *input() const { return m_input; }
    QToolButton *sendButton() const { return m_send; }
    // How many comment lines the thread holds, built or not.
    qsizetype commentCount() const;

    // "답글" on the comment: the next comment sent answers it.
    void _startReplying(const QString &commentId, const QString &authorId);
    QCoro::Task<void> _addComment();
    QCoro::Task<void> _deleteComment(QString commentId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ReplyTarget
    {
        QString commentId;
        QString authorId;
        QString name;
    };

    void render();
    void renderThread(const QList<NoteCommentModel> &comments);
    void watchAuthor(const QString &userId);
    std::optional<QString> userName(const QString &userId) const;
    void fitInput();
    void showReplyTarget();

    ProviderContainer &m_providers;
    QString m_noteOwnerId;
    QString m_noteId;
    QString m_currentUserId;
    std::optional<ReplyTarget> m_replyTarget;
    bool m_sending = false;

    CustomLoadingIndicator *m_loading;
    QLabel *m_error;
    CommentThreadView *m_scroll;
    QWidget *m_inputRow;
    QLabel *m_replyChip;
    QPlainTextEdit *m_input;
    QToolButton *m_send;

    Subscription m_comments;
    Subscription m_writer;
    std::map<QString, Subscription> m_authors;
};

} // namespace hl
