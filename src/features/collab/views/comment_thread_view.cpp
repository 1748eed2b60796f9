#include "features/collab/views/comment_thread_view.h"

#include "ui/remove_later.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace hl {

namespace {

bool sameLine(const CommentThreadView::Row &a, const CommentThreadView::Row &b)
{
    return a.comment.id == b.comment.id && a.comment.content == b.comment.content &&
           a.comment.creatorId == b.comment.creatorId && a.comment.createdAt == b.comment.createdAt &&
           a.look.authorName == b.look.authorName && a.look.byNoteOwner == b.look.byNoteOwner &&
           a.look.byViewer == b.look.byViewer && a.look.isReply == b.look.isReply;
}

} // namespace

CommentThreadView::CommentThreadView(QWidget *parent) : QScrollArea(parent), m_canvas(new QWidget)
{
    m_canvas->setObjectName(QStringLiteral("commentList"));
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(m_canvas);
}

void CommentThreadView::setRows(QList<Row> rows)
{
    // Lines that did not change keep their widget and height, so an author's profile arriving
    // rebuilds only the lines it changes.
    std::map<qsizetype, NoteCommentItem *> kept;
    QList<int> heights(rows.size(), m_guess);
    for (const auto &[row, item] : m_items) {
        if (row < rows.size() && sameLine(m_rows.at(row), rows.at(row))) {
            kept.emplace(row, item);
            heights[row] = m_heights.at(row);
        } else {
            removeLater(item);
        }
    }
    m_items = std::move(kept);
    m_rows = std::move(rows);
    m_heights = std::move(heights);
    fill();
}

void CommentThreadView::clearItems()
{
    // A row may be running the click that led here: the rows go from the event loop.
    for (const auto &[row, item] : m_items)
        removeLater(item);
    m_items.clear();
}

void CommentThreadView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    fill();
}

void CommentThreadView::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    fill();
}

NoteCommentItem *CommentThreadView::build(qsizetype row, int width)
{
    const Row &entry = m_rows.at(row);
    auto *item = new NoteCommentItem(entry.comment, entry.look, m_canvas);
    const QString id = entry.comment.id.value_or(QString());
    const QString authorId = entry.comment.creatorId;
    connect(item, &NoteCommentItem::replyRequested, this,
            [this, id, authorId] { Q_EMIT replyRequested(id, authorId); });
    connect(item, &NoteCommentItem::deleteRequested, this, [this, id] { Q_EMIT deleteRequested(id); });
    item->ensurePolished();
    const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    m_heights[row] = std::max(height, item->minimumSizeHint().height());
    m_items.emplace(row, item);
    return item;
}

void CommentThreadView::fill()
{
    if (m_filling)
        return;
    m_filling = true;
    const int width = viewport()->width();
    if (width != m_width) {
        // Wrapped text changes height with the width: every measure is a guess again.
        m_width = width;
        clearItems();
        m_heights.fill(m_guess);
    }
    if (m_guess == 0 && !m_rows.isEmpty()) {
        // Rows never built are taken to be as tall as the first.
        build(0, width);
        m_guess = m_heights.first();
        for (qsizetype i = 1; i < m_heights.size(); ++i)
            m_heights[i] = m_guess;
    }

    const int viewTop = verticalScrollBar()->value();
    const int viewHeight = viewport()->height();
    // A screen above and below is built ahead, so scrolling shows rows that are already there.
    const int from = viewTop - viewHeight;
    const int to = viewTop + 2 * viewHeight;
    int shiftAbove = 0;
    int top = 0;
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        const bool near = top < to && top + m_heights.at(row) > from;
        auto found = m_items.find(row);
        if (near) {
            NoteCommentItem *item = found != m_items.end() ? found->second : nullptr;
            if (!item) {
                const int guessed = m_heights.at(row);
                item = build(row, width);
                if (top < viewTop)
                    shiftAbove += m_heights.at(row) - guessed;
            }
            item->setGeometry(0, top, width, m_heights.at(row));
            item->show();
        } else if (found != m_items.end()) {
            removeLater(found->second);
            m_items.erase(found);
        }
        top += m_heights.at(row);
    }
    m_canvas->resize(width, top);
    // A row above the view that turned out taller or shorter than guessed must not move what is in view.
    if (shiftAbove != 0)
        verticalScrollBar()->setValue(viewTop + shiftAbove);
    m_filling = false;
}

} // namespace hl

#include "moc_comment_thread_view.cpp"
