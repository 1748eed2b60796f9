#pragma once

#include "features/ai/views/conversation/chat_row_delegate.h"
#include "features/ai/views/conversation/row_heights.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QMargins>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class QAbstractItemModel;
class QElapsedTimer;
class QTimer;

namespace hl {

class ActivitySpinner;
class SourceButton;

// A conversation with an AI (the chat page's, the note chat's, the coding assistant's), newest at the
// bottom: the rows of a model, each a ConversationRow under its role, painted by a ChatRowDelegate,
// with no widget per message. It follows the model by row: an inserted row is measured and placed
// alone below the others, a changed row is drawn again and only the rows below it move, so a long
// conversation or feed of notices costs the same per new entry as a short one. A row that changes in
// many small pieces (a streamed answer) is laid out at most once a frame: the first piece at once, the
// newest of the pieces that follow within the frame when it ends; a new state, a new row or a reset
// lays it out at once. A reader resting at the bottom follows new messages; one who scrolled up stays
// where they are.
//
// A new conversation or a new width lays out only the rows that show and a few screens above them,
// from the bottom up; the others hold an estimated height and are measured in short passes of the
// event loop, from the bottom up, or at once when they are about to show or be hit. Measuring a row
// above the view never moves what the reader sees.
//
// The text reads like a document: a drag selects it, across messages too; Ctrl+C or the context
// menu's "Copy" copies the selection; a link opens in the browser when it is a web or mail address; a
// code block's copy link and the pills and actions under an answer work by where they are painted.
// An answer not begun shows the waiting animation and an action at work a spinner, the only widgets
// the list places over its rows.
class ChatMessageList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int spacing = 10;

    // What the owner does when a row's pill or action is tapped.
    using PartHandler = std::function<void(int row, ChatRowDrawing::Part part)>;

    // `background` is the panel's own, filled by the list.
    ChatMessageList(QAbstractItemModel *model, PartHandler onPart, const QMargins &margins, const QColor &background,
                    QWidget *parent = nullptr);

    QAbstractItemModel *model() const { return m_model; }
    ChatRowDelegate *delegate() const { return m_delegate; }
    void setState(const ChatPanelState &state);
    const QMargins &margins() const { return m_margins; }
    // Answers show their web pictures (http and https only), each row laid out again when its
    // picture arrives or fails.
    void showPictures();

    // Lays out now the rows whose change waits for the end of the frame.
    void flushChanges();

    // The message of a row, as the list draws it now.
    ConversationRow rowData(int row) const;
    const ChatRowDrawing &rowDrawing(int row) const;

    // A row's place in the viewport, as wide as the list's rows and as tall as its drawing (measured
    // now if it held an estimate).
    QRect rowRect(int row) const;
    // Whether some rows still hold an estimated height, to be measured in the background.
    bool hasEstimates() const;
    // The row at a height of the viewport, or -1.
    int rowAt(int y) const;
    // The place of a painted part of a row (a pill or an action) in the viewport; empty when the row
    // has none.
    QRect partRect(int row, ChatRowDrawing::Part part) const;
    // Where in the viewport the text of `row` at `position` of its document is painted.
    QPoint textPoint(int row, int position) const;
    // The selection as plain text, its messages apart by a blank line.
    QString selectedText() const;
    void copySelection();
    void selectAll();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // A place in the text: a row and a position in its document.
    struct Spot
    {
        int row = -1;
        int position = 0;
        friend bool operator<(const Spot &a, const Spot &b)
        {
            return a.row < b.row || (a.row == b.row && a.position < b.position);
        }
        friend bool operator==(const Spot &, const Spot &) = default;
    };

    void noteWaiting(int first, int last);
    void rowsInserted(int first, int last);
    void rowsChanged(int first, int last);
    void rowsReset();
    // Measures the rows from `row` on and places them below the row before; it stops at the first row
    // below whose place stayed, and rows below that hold an estimate keep it.
    void measureFrom(int row);
    // Gives every row an estimate and measures the rows that show and a few screens above them, the
    // bottom end of the content when `fresh` (a reset); the rest are measured in the background.
    void layOutLazily(bool fresh);
    // Measures the estimated rows among `first`..`last`, the lowest first, until `budget` (if any)
    // runs out. The rows in view stay where they are.
    void measureRows(int first, int last, const QElapsedTimer *budget = nullptr);
    // Measures the estimated rows in view, until every row that shows holds its real height.
    void measureShown();
    void measureInBackground();
    void ensureMeasured(int row) const;
    // `shift` moves a scrolled-up view along with rows that grew or shrank above it.
    void fitScrollRange(bool keepFromBottom, int shift = 0);
    // A row's place in the viewport as the rows are placed now.
    QRect placeOf(int row) const;
    int rowWidth() const;
    int contentHeight() const;
    // The first row that may show at a height of the viewport and below.
    int firstRowFrom(int y) const;
    // How far the rows sit below the top of the content: a short conversation rests at the bottom.
    int gap() const;
    // The spot under a viewport point, for a drag: clamped to the nearest row and text.
    Spot spotAt(const QPoint &point) const;
    // The link under a viewport point, or empty.
    QString anchorAt(const QPoint &point) const;
    ChatRowDrawing::Part partAt(const QPoint &point, int *row) const;
    std::optional<std::pair<int, int>> selectionIn(int row) const;
    void act(int row, ChatRowDrawing::Part part);
    void follow(const QString &href);
    // The widgets the list places over its visible rows: the waiting animation of an answer not
    // begun, a spinner over an action at work (a mind map being made).
    void placeWaiting();
    void pictureChanged(const QUrl &url);

    QAbstractItemModel *m_model;
    ChatRowDelegate *m_delegate;
    QTimer *m_frame;
    // Measures estimated rows a pass of the event loop at a time.
    QTimer *m_backfill;
    // The first row whose change waits for the frame's end, or -1; and what the waiting rows showed
    // before, drawn until then.
    int m_pending = -1;
    QHash<int, ConversationRow> m_held;
    PartHandler m_onPart;
    QMargins m_margins;
    QColor m_background;
    // Where each row sits in the content, before the gap.
    RowHeights m_rows;
    // Set while the view follows rows that changed above it: nothing shown moves, so nothing scrolls.
    bool m_followingAbove = false;
    bool m_measuringShown = false;
    int m_width = -1;
    // How far above its bottom end the view rests; kept when the content grows or shrinks.
    int m_fromBottom = 0;
    Spot m_anchor;
    Spot m_focus;
    bool m_selecting = false;
    QString m_pressedAnchor;
    ChatRowDrawing::Part m_pressedPart = ChatRowDrawing::Part::None;
    int m_pressedRow = -1;
    QHash<quint64, QPointer<SourceButton>> m_waiting;
    // The rows that wait for their answer: a new state can change only them.
    QSet<int> m_waitingRows;
    QHash<quint64, QPointer<ActivitySpinner>> m_spinners;
};

} // namespace hl
