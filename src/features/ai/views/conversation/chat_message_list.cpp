#include "features/ai/views/conversation/chat_message_list.h"

#include "features/ai/views/source_button.h"
#include "ui/activity_spinner.h"
#include "ui/markdown_images.h"
#include "ui/message_bar.h"

#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <utility>

namespace hl {

namespace {

// One screen frame: a row changing in pieces is laid out at most this often.
constexpr int rowFrameMs = 16;
// How long one background pass measures rows before the event loop turns again: half a frame.
constexpr int measureBudgetMs = 8;
// How many screens above the view a new layout measures at once, so a first scroll up finds them ready.
constexpr int screensAbove = 2;

// A tapped link of an answer: its target percent-decoded, then opened in the browser when it is a web
// or mail address the system opens; else the user is told why nothing opened.
void openMessageLink(QWidget *context, const QString &target)
{
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    const QUrl parsed(decoded, QUrl::StrictMode);
    if (!parsed.isValid() || decoded.isEmpty()) {
        showMessageBar(context, QStringLiteral("Invalid URL: ") + target);
        return;
    }
    // Only web pages and mail addresses open from a message.
    const QString scheme = parsed.scheme().toLower();
    const bool openable = scheme == u"http" || scheme == u"https" || scheme == u"mailto";
    if (!openable || !QDesktopServices::openUrl(parsed))
        showMessageBar(context, QStringLiteral("Could not launch ") + decoded);
}

// The text between two positions, block by block: a cursor would widen a range that starts inside a
// box (fenced code, the reasoning) and ends outside it to the whole box.
QString plainSelection(const QTextDocument &document, int from, int to)
{
    QStringList lines;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int start = std::max(from, block.position()) - block.position();
        const int end = std::min(to, block.position() + block.length() - 1) - block.position();
        lines.append(end > start ? block.text().mid(start, end - start) : QString());
    }
    QString text = lines.join(u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

int documentEnd(const QTextDocument &document)
{
    return document.characterCount() - 1;
}

} // namespace

ChatMessageList::ChatMessageList(QAbstractItemModel *model, PartHandler onPart, const QMargins &margins,
                                 const QColor &background, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_model(model)
    , m_delegate(new ChatRowDelegate(this))
    , m_frame(new QTimer(this))
    , m_backfill(new QTimer(this))
    , m_onPart(std::move(onPart))
    , m_margins(margins)
    , m_background(background)
    , m_rows(margins.top(), spacing)
{
    setObjectName(QStringLiteral("chatMessages"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, background);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(false);

    m_frame->setSingleShot(true);
    m_frame->setInterval(rowFrameMs);
    m_frame->setTimerType(Qt::PreciseTimer);
    connect(m_frame, &QTimer::timeout, this, [this] {
        if (m_pending < 0)
            return;
        // The frame that lays these rows out is itself a frame: the next piece waits for its end.
        m_held.clear();
        measureFrom(std::exchange(m_pending, -1));
        m_frame->start();
    });

    m_backfill->setSingleShot(true);
    m_backfill->setInterval(0);
    connect(m_backfill, &QTimer::timeout, this, &ChatMessageList::measureInBackground);

    QScrollBar *bar = verticalScrollBar();
    bar->setSingleStep(40);
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { m_fromBottom = bar->maximum() - value; });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsInserted(first, last); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                rowsChanged(topLeft.row(), bottomRight.row());
            });
    connect(m_model, &QAbstractItemModel::modelReset, this, &ChatMessageList::rowsReset);
    rowsReset();
}

int ChatMessageList::rowWidth() const
{
    return std::max(viewport()->width() - m_margins.left() - m_margins.right(), 40);
}

ConversationRow ChatMessageList::rowData(int row) const
{
    if (!m_held.isEmpty()) {
        if (const auto held = m_held.constFind(row); held != m_held.cend())
            return *held;
    }
    return m_model->index(row, 0).data(ConversationRow::role).value<ConversationRow>();
}

const ChatRowDrawing &ChatMessageList::rowDrawing(int row) const
{
    return m_delegate->drawing(rowData(row), rowWidth());
}

void ChatMessageList::showPictures()
{
    if (m_delegate->images())
        return;
    auto *images = new MarkdownImages(this);
    m_delegate->setImages(images);
    connect(images, &MarkdownImages::pictureChanged, this, &ChatMessageList::pictureChanged);
}

void ChatMessageList::pictureChanged(const QUrl &url)
{
    const QList<quint64> ids = m_delegate->showing(url);
    if (ids.isEmpty())
        return;
    int first = -1;
    for (int row = 0; row < m_rows.count(); ++row) {
        const quint64 id = rowData(row).id;
        if (!ids.contains(id))
            continue;
        m_delegate->forget(id);
        if (first < 0)
            first = row;
    }
    if (first >= 0)
        measureFrom(first);
}

void ChatMessageList::flushChanges()
{
    m_frame->stop();
    if (m_pending < 0)
        return;
    m_held.clear();
    measureFrom(std::exchange(m_pending, -1));
}

void ChatMessageList::setState(const ChatPanelState &state)
{
    // Such as the end of a stream: its newest text shows now, not a frame later.
    flushChanges();
    const ChatPanelState was = m_delegate->state();
    if (state == was)
        return;
    m_delegate->setState(state);
    if (ChatRowDelegate::heightsFollow(was, state)) {
        // Only the rows whose drawing depends on what changed are drawn again; all are measured anew,
        // those in view first.
        layOutLazily(false);
        return;
    }
    // What a waiting answer shows may change its height; the rest is drawn again as it is painted,
    // so a long conversation costs nothing per new state.
    if (!m_waitingRows.isEmpty())
        measureFrom(*std::min_element(m_waitingRows.cbegin(), m_waitingRows.cend()));
    placeWaiting();
    viewport()->update();
}

void ChatMessageList::noteWaiting(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        if (m_model->index(row, 0).data(ConversationRow::role).value<ConversationRow>().waiting)
            m_waitingRows.insert(row);
        else
            m_waitingRows.remove(row);
    }
}

void ChatMessageList::rowsInserted(int first, int last)
{
    flushChanges();
    // The waiting rows from here on move down.
    QSet<int> moved;
    for (int row : std::as_const(m_waitingRows))
        moved.insert(row >= first ? row + last - first + 1 : row);
    m_waitingRows = moved;
    noteWaiting(first, last);
    m_rows.insert(first, last - first + 1);
    if (first <= m_anchor.row)
        m_anchor = m_focus = Spot();
    measureFrom(first);
}

void ChatMessageList::rowsChanged(int first, int last)
{
    noteWaiting(first, last);
    if (m_frame->isActive()) {
        // Within the frame the rows keep what they showed; their newest messages wait for its end.
        for (int row = first; row <= last; ++row) {
            if (m_held.contains(row))
                continue;
            if (const std::optional<ConversationRow> drawn =
                    m_delegate->drawnRow(m_model->index(row, 0).data(ConversationRow::role).value<ConversationRow>().id))
                m_held.insert(row, *drawn);
        }
        m_pending = m_pending < 0 ? first : std::min(m_pending, first);
        return;
    }
    // The delegate draws a row again when its message differs from the one it drew.
    measureFrom(first);
    m_frame->start();
}

void ChatMessageList::rowsReset()
{
    m_frame->stop();
    m_pending = -1;
    m_held.clear();
    m_waitingRows.clear();
    noteWaiting(0, m_model->rowCount() - 1);
    m_delegate->forgetAll();
    m_rows.reset(m_model->rowCount());
    m_anchor = m_focus = Spot();
    m_fromBottom = 0;
    layOutLazily(true);
}

void ChatMessageList::measureFrom(int row)
{
    const int gapBefore = gap();
    m_width = rowWidth();
    const int count = m_rows.count();
    int top = m_rows.topAfter(row);
    for (int i = row; i < count; ++i) {
        // Below the rows drawn again, a row whose place stayed has the rest keep theirs too.
        if (i > row && m_rows.height(i) > 0 && m_rows.top(i) == top)
            break;
        // A row below still waiting for its turn keeps its estimate: only its place changes.
        if (i == row || m_rows.isMeasured(i) || m_rows.height(i) == 0)
            m_rows.setMeasured(i, rowDrawing(i).height);
        m_rows.place(i, top);
        top += m_rows.height(i) + spacing;
    }
    fitScrollRange(false);
    measureShown();
    placeWaiting();
    // The rows above keep their drawing, scrolled with the view: only what lies from this row down
    // is painted again, unless every row moved.
    if (gap() != gapBefore || row >= m_rows.count())
        viewport()->update();
    else
        viewport()->update(QRect(0, placeOf(row).top(), viewport()->width(), viewport()->height()));
}

void ChatMessageList::layOutLazily(bool fresh)
{
    m_width = rowWidth();
    m_rows.forgetMeasures();
    const int count = m_rows.count();
    // A new conversation rests at its bottom end; a new width keeps the view where it was.
    const int last = fresh ? count - 1 : std::min(firstRowFrom(viewport()->height() - 1), count - 1);
    const int reach = (screensAbove + 1) * std::max(viewport()->height(), 1);
    int measured = 0;
    int total = 0;
    for (int row = last; row >= 0 && total < reach; --row) {
        m_rows.setMeasured(row, rowDrawing(row).height);
        total += m_rows.height(row) + spacing;
        ++measured;
    }
    // A row never measured is guessed as tall as the mean of those measured; one measured before keeps
    // its old height, the nearer guess.
    const int estimate = measured > 0 ? std::max(total / measured - spacing, 1) : 1;
    for (int row = 0; row < count; ++row)
        if (m_rows.height(row) == 0)
            m_rows.setEstimate(row, estimate);
    m_rows.placeFrom(0);
    fitScrollRange(false);
    measureShown();
    placeWaiting();
    viewport()->update();
    if (measured < count)
        m_backfill->start();
}

void ChatMessageList::measureRows(int first, int last, const QElapsedTimer *budget)
{
    const int viewTop = verticalScrollBar()->value() - gap();
    // How much the rows wholly above the view grew: the view moves as much, so what shows stays.
    int above = 0;
    bool onlyAbove = true;
    int lowest = -1;
    for (int row = last; row >= first; --row) {
        if (m_rows.isMeasured(row))
            continue;
        if (budget && lowest >= 0 && budget->hasExpired(measureBudgetMs))
            break;
        const int height = rowDrawing(row).height;
        if (m_rows.top(row) + m_rows.height(row) <= viewTop)
            above += height - m_rows.height(row);
        else
            onlyAbove = false;
        m_rows.setMeasured(row, height);
        lowest = row;
    }
    if (lowest < 0)
        return;
    const int gapBefore = gap();
    m_rows.placeFrom(lowest);
    m_followingAbove = onlyAbove && gap() == gapBefore;
    fitScrollRange(false, above);
    m_followingAbove = false;
    if (onlyAbove && gap() == gapBefore)
        return;
    placeWaiting();
    viewport()->update();
}

void ChatMessageList::measureShown()
{
    // Measuring moves the view (a list at its bottom follows it), which comes back here: the outer
    // call goes on until nothing in view is left to measure.
    if (m_measuringShown)
        return;
    m_measuringShown = true;
    const int count = m_rows.count();
    for (;;) {
        int first = -1;
        int last = -1;
        for (int row = firstRowFrom(0); row < count && placeOf(row).top() < viewport()->height(); ++row) {
            if (m_rows.isMeasured(row))
                continue;
            first = first < 0 ? row : first;
            last = row;
        }
        if (first < 0)
            break;
        measureRows(first, last);
    }
    m_measuringShown = false;
}

void ChatMessageList::measureInBackground()
{
    QElapsedTimer budget;
    budget.start();
    // The lowest rows first: a list rests at its bottom end.
    const int last = m_rows.lastEstimated();
    if (last < 0)
        return;
    measureRows(0, last, &budget);
    measureShown();
    if (hasEstimates())
        m_backfill->start();
}

bool ChatMessageList::hasEstimates() const
{
    return m_rows.hasEstimates();
}

void ChatMessageList::ensureMeasured(int row) const
{
    // Filling in a row's real height is a cache fill: what shows stays where it is.
    if (row >= 0 && row < m_rows.count() && !m_rows.isMeasured(row))
        const_cast<ChatMessageList *>(this)->measureRows(row, row);
}

int ChatMessageList::contentHeight() const
{
    return m_rows.end() + m_margins.bottom();
}

int ChatMessageList::gap() const
{
    return std::max(viewport()->height() - contentHeight(), 0);
}

void ChatMessageList::fitScrollRange(bool keepFromBottom, int shift)
{
    QScrollBar *bar = verticalScrollBar();
    const int fromBottom = m_fromBottom;
    const int value = bar->value();
    const int maximum = std::max(contentHeight() - viewport()->height(), 0);
    bar->setPageStep(viewport()->height());
    bar->setRange(0, maximum);
    // A reader at the bottom follows what comes; one scrolled up keeps the text they read in place,
    // unless the list itself changed size.
    if (fromBottom == 0 || keepFromBottom)
        bar->setValue(maximum - std::min(fromBottom, maximum));
    else
        bar->setValue(std::clamp(value + shift, 0, maximum));
    m_fromBottom = maximum - bar->value();
}

void ChatMessageList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (rowWidth() != m_width)
        layOutLazily(false);
    fitScrollRange(true);
    measureShown();
    placeWaiting();
}

void ChatMessageList::scrollContentsBy(int, int dy)
{
    if (m_followingAbove)
        return;
    viewport()->scroll(0, dy);
    // The scroll bar tells the area before it tells the list: a reader who just left the bottom end
    // is no longer pulled back to it by what is measured next.
    m_fromBottom = verticalScrollBar()->maximum() - verticalScrollBar()->value();
    // Rows scrolled into view hold their real heights before they are painted.
    measureShown();
    placeWaiting();
}

QRect ChatMessageList::rowRect(int row) const
{
    ensureMeasured(row);
    return placeOf(row);
}

QRect ChatMessageList::placeOf(int row) const
{
    if (row < 0 || row >= m_rows.count())
        return {};
    const int top = m_rows.top(row) + gap() - verticalScrollBar()->value();
    return QRect(m_margins.left(), top, rowWidth(), m_rows.height(row));
}

int ChatMessageList::firstRowFrom(int y) const
{
    return m_rows.firstFrom(y + verticalScrollBar()->value() - gap());
}

int ChatMessageList::rowAt(int y) const
{
    return m_rows.rowAt(y + verticalScrollBar()->value() - gap());
}

QRect ChatMessageList::partRect(int row, ChatRowDrawing::Part part) const
{
    if (row < 0 || row >= m_rows.count())
        return {};
    for (const ChatRowDrawing::Button &button : rowDrawing(row).buttons)
        if (button.part == part)
            return button.rect.translated(rowRect(row).topLeft());
    return {};
}

QPoint ChatMessageList::textPoint(int row, int position) const
{
    const ChatRowDrawing &drawing = rowDrawing(row);
    if (!drawing.document)
        return rowRect(row).topLeft();
    const QTextBlock block = drawing.document->findBlock(position);
    const QTextLayout *layout = block.layout();
    const QPointF blockAt = drawing.document->documentLayout()->blockBoundingRect(block).topLeft();
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    const qreal x = line.isValid() ? line.cursorToX(position - block.position()) : 0;
    const qreal y = line.isValid() ? line.y() + line.height() / 2 : 0;
    return rowRect(row).topLeft() + drawing.documentAt + (blockAt + QPointF(x, y)).toPoint();
}

void ChatMessageList::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    // A row draws only what lies in the part painted: a long answer costs what shows of it.
    painter.setClipRect(event->rect());
    painter.fillRect(event->rect(), m_background);
    for (int row = firstRowFrom(event->rect().top()); row < m_rows.count(); ++row) {
        const QRect rect = placeOf(row);
        if (rect.top() > event->rect().bottom())
            break;
        if (rect.bottom() < event->rect().top())
            continue;
        m_delegate->paintRow(painter, rect, rowData(row), selectionIn(row));
    }
}

std::optional<std::pair<int, int>> ChatMessageList::selectionIn(int row) const
{
    if (m_anchor.row < 0 || m_anchor == m_focus)
        return std::nullopt;
    const Spot from = std::min(m_anchor, m_focus);
    const Spot to = std::max(m_anchor, m_focus);
    if (row < from.row || row > to.row)
        return std::nullopt;
    const ChatRowDrawing &drawing = rowDrawing(row);
    if (!drawing.document)
        return std::nullopt;
    const int start = row == from.row ? from.position : 0;
    const int end = row == to.row ? to.position : documentEnd(*drawing.document);
    return std::make_pair(start, end);
}

QString ChatMessageList::selectedText() const
{
    if (m_anchor.row < 0 || m_anchor == m_focus)
        return {};
    const Spot from = std::min(m_anchor, m_focus);
    const Spot to = std::max(m_anchor, m_focus);
    QStringList parts;
    for (int row = from.row; row <= to.row && row < m_rows.count(); ++row) {
        const std::optional<std::pair<int, int>> range = selectionIn(row);
        if (range && range->first != range->second)
            parts.append(plainSelection(*rowDrawing(row).document, range->first, range->second));
    }
    return parts.join(QStringLiteral("\n\n"));
}

void ChatMessageList::copySelection()
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void ChatMessageList::selectAll()
{
    // Only an answer not begun has no text: the selection runs from the first row with text to the
    // end of the last, so selecting needs no row laid out but the last.
    const int count = m_rows.count();
    int first = 0;
    while (first < count && m_waitingRows.contains(first))
        ++first;
    int last = count - 1;
    while (last >= first && m_waitingRows.contains(last))
        --last;
    if (last < first)
        return;
    m_anchor = Spot{first, 0};
    m_focus = Spot{last, documentEnd(*rowDrawing(last).document)};
    viewport()->update();
}

ChatMessageList::Spot ChatMessageList::spotAt(const QPoint &point) const
{
    const int count = m_rows.count();
    if (count == 0)
        return {};
    int row = rowAt(point.y());
    if (row < 0) {
        // Between rows or beyond them: the nearest row above, or the first.
        row = std::min(firstRowFrom(point.y()), count - 1);
        if (rowRect(row).bottom() < point.y()) {
            const ChatRowDrawing &drawing = rowDrawing(row);
            return {row, drawing.document ? documentEnd(*drawing.document) : 0};
        }
        if (rowRect(row).top() > point.y())
            return {row, 0};
    }
    const ChatRowDrawing &drawing = rowDrawing(row);
    if (!drawing.document)
        return {row, 0};
    const QPointF inDocument = QPointF(point - rowRect(row).topLeft() - drawing.documentAt);
    if (inDocument.y() < 0)
        return {row, 0};
    if (inDocument.y() > drawing.document->size().height())
        return {row, documentEnd(*drawing.document)};
    const int position = drawing.document->documentLayout()->hitTest(inDocument, Qt::FuzzyHit);
    return {row, std::max(position, 0)};
}

QString ChatMessageList::anchorAt(const QPoint &point) const
{
    const int row = rowAt(point.y());
    if (row < 0)
        return {};
    const ChatRowDrawing &drawing = rowDrawing(row);
    if (!drawing.document)
        return {};
    return drawing.document->documentLayout()->anchorAt(QPointF(point - rowRect(row).topLeft() - drawing.documentAt));
}

ChatRowDrawing::Part ChatMessageList::partAt(const QPoint &point, int *row) const
{
    *row = rowAt(point.y());
    if (*row < 0)
        return ChatRowDrawing::Part::None;
    const QPoint inRow = point - rowRect(*row).topLeft();
    for (const ChatRowDrawing::Button &button : rowDrawing(*row).buttons)
        if (button.rect.contains(inRow) && !button.busy)
            return button.part;
    return ChatRowDrawing::Part::None;
}

void ChatMessageList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const QPoint point = event->position().toPoint();
    m_pressedPart = partAt(point, &m_pressedRow);
    m_pressedAnchor = m_pressedPart == ChatRowDrawing::Part::None ? anchorAt(point) : QString();
    if (m_pressedPart != ChatRowDrawing::Part::None || !m_pressedAnchor.isEmpty())
        return;
    m_anchor = m_focus = spotAt(point);
    m_selecting = true;
    viewport()->update();
}

void ChatMessageList::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        m_focus = spotAt(point);
        // Dragging beyond an edge scrolls on to the text there.
        if (point.y() < 0)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + point.y());
        else if (point.y() > viewport()->height())
            verticalScrollBar()->setValue(verticalScrollBar()->value() + point.y() - viewport()->height());
        viewport()->update();
        return;
    }
    int row = -1;
    const bool onButton = partAt(point, &row) != ChatRowDrawing::Part::None || !anchorAt(point).isEmpty();
    viewport()->setCursor(onButton ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void ChatMessageList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    const QPoint point = event->position().toPoint();
    m_selecting = false;
    int row = -1;
    const ChatRowDrawing::Part part = partAt(point, &row);
    const QString anchor = part == ChatRowDrawing::Part::None ? anchorAt(point) : QString();
    const ChatRowDrawing::Part pressedPart = std::exchange(m_pressedPart, ChatRowDrawing::Part::None);
    const QString pressedAnchor = std::exchange(m_pressedAnchor, QString());
    if (pressedPart != ChatRowDrawing::Part::None && part == pressedPart && row == m_pressedRow)
        act(row, part);
    else if (!pressedAnchor.isEmpty() && anchor == pressedAnchor)
        follow(anchor);
}

void ChatMessageList::act(int row, ChatRowDrawing::Part part)
{
    if (m_onPart && part != ChatRowDrawing::Part::None)
        m_onPart(row, part);
}

void ChatMessageList::follow(const QString &href)
{
    const QString copyPrefix = ChatRowDelegate::copyScheme + u':';
    if (!href.startsWith(copyPrefix)) {
        openMessageLink(this, href);
        return;
    }
    const int row = m_pressedRow;
    if (row < 0 || row >= m_rows.count())
        return;
    const QString code = rowDrawing(row).codes.value(href.mid(copyPrefix.size()).toInt());
    QGuiApplication::clipboard()->setText(code);
    MessageBarOptions options;
    options.duration = std::chrono::seconds(1);
    showMessageBar(this, QStringLiteral("코드가 클립보드에 복사되었습니다."), options);
}

bool ChatMessageList::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QAbstractScrollArea::viewportEvent(event);
    // The actions under an answer are named by their tool tips, as buttons would be.
    const auto *help = static_cast<QHelpEvent *>(event);
    int row = -1;
    const ChatRowDrawing::Part part = partAt(help->pos(), &row);
    if (part == ChatRowDrawing::Part::CopyAnswer || part == ChatRowDrawing::Part::MindMap) {
        for (const ChatRowDrawing::Button &button : rowDrawing(row).buttons)
            if (button.part == part)
                QToolTip::showText(help->globalPos(), button.label, viewport(),
                                   button.rect.translated(rowRect(row).topLeft()));
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

void ChatMessageList::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void ChatMessageList::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copy = menu->addAction(QStringLiteral("Copy"), this, &ChatMessageList::copySelection);
    copy->setEnabled(!selectedText().isEmpty());
    menu->popup(event->globalPos());
}

namespace {

// Drops the widgets of rows no longer shown.
template<typename Widget>
void dropUnshown(QHash<quint64, QPointer<Widget>> &widgets, const QSet<quint64> &shown)
{
    for (auto it = widgets.begin(); it != widgets.end();) {
        if (shown.contains(it.key())) {
            ++it;
            continue;
        }
        if (it.value()) {
            it.value()->hide();
            it.value()->deleteLater();
        }
        it = widgets.erase(it);
    }
}

} // namespace

void ChatMessageList::placeWaiting()
{
    QSet<quint64> waiting;
    QSet<quint64> busy;
    const QRect area = viewport()->rect();
    const ChatPanelState &state = m_delegate->state();
    for (int row = firstRowFrom(0); row < m_rows.count(); ++row) {
        const QRect rect = placeOf(row);
        if (rect.top() > area.bottom())
            break;
        if (rect.bottom() < area.top())
            continue;
        const ConversationRow message = rowData(row);
        const ChatRowDrawing &drawing = rowDrawing(row);
        for (const ChatRowDrawing::Button &button : drawing.buttons) {
            if (!button.busy)
                continue;
            busy.insert(message.id);
            QPointer<ActivitySpinner> &spinner = m_spinners[message.id];
            if (!spinner) {
                spinner = new ActivitySpinner(viewport());
                spinner->setObjectName(QStringLiteral("actionSpinner"));
            }
            QRect place(QPoint(), QSize(2 * ActivitySpinner::radius, 2 * ActivitySpinner::radius));
            place.moveCenter(button.rect.translated(rect.topLeft()).center());
            spinner->setGeometry(place);
            spinner->show();
        }
        if (!message.waiting)
            continue;
        waiting.insert(message.id);
        QPointer<SourceButton> &button = m_waiting[message.id];
        if (!button) {
            button = new SourceButton([] {}, true, state.isWebSearchMode, state.progress, std::nullopt, viewport());
            button->setObjectName(QStringLiteral("answerWaiting"));
        } else {
            button->setWebSearch(state.isWebSearchMode);
            button->setProgressInfo(state.progress);
        }
        button->setGeometry(drawing.box.translated(rect.topLeft()));
        button->show();
    }
    dropUnshown(m_waiting, waiting);
    dropUnshown(m_spinners, busy);
}

} // namespace hl

#include "moc_chat_message_list.cpp"
