#pragma once

#include "features/collab/views/note_comment_item.h"
#include "features/notes/models/note_comment_model.h"

#include <QList>
#include <QScrollArea>
#include <QString>

#include <map>

namespace hl {

// The comment lines of a thread as one scrolling column of which only the rows in view, and a
// screen's worth on either side, exist as widgets: a thread of a thousand comments opens as quickly
// as one of ten. A row's height is guessed until it has been built once, then known.
class CommentThreadView : public QScrollArea
{
    Q_OBJECT
public:
    struct Row
    {
        NoteCommentModel comment;
        NoteCommentItem::Look look;
    };

    explicit CommentThreadView(QWidget *parent = nullptr);

    // Replaces every row, keeping the scroll position.
    void setRows(QList<Row> rows);
    qsizetype rowCount() const { return m_rows.size(); }

Q_SIGNALS:
    void replyRequested(const QString &commentId, const QString &authorId);
    void deleteRequested(const QString &commentId);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void clearItems();
    void fill();
    NoteCommentItem *build(qsizetype row, int width);

    QWidget *m_canvas;
    QList<Row> m_rows;
    // Measured heights, or the guess for rows never built.
    QList<int> m_heights;
    std::map<qsizetype, NoteCommentItem *> m_items;
    int m_width = -1;
    int m_guess = 0;
    bool m_filling = false;
};

} // namespace hl
