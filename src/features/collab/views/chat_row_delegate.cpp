/*
 * Lays out chat messages as painted rows and keeps each layout for reuse. Both paint and sizeHint
 * look up the entry and go through drawing(), which finds the kept drawing by entry id, asks
 * drawsDifferently whether it is stale, and then reuses it, replaces its buttons, or calls build.
 * The build functions fill a ChatRowDrawing in row coordinates, and paintRow moves the painter to
 * the row before using them. The current panel state is read during building, so a new state takes
 * effect when a row is next looked up. An answer without text gets a measured box but no document.
 */
#include "features/collab/views/chat_row_delegate.h"

#include "features/ai/views/source_button.h"
#include "features/collab/view_models/answer_links.h"
#include "features/collab/views/answer_part.h"
#include "features/collab/views/source_pill.h"
#include "features/collab/view_models/chat_entries_model.h"
#include "ui/code_highlighter.h"
#include "ui/theme_colors.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextFrame>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace hl {

// The link of the first fenced block reads "hl-copy-code:0"; the number after the colon is the key
// into ChatRowDrawing::codes.
const QString ChatRowDelegate::copyScheme = QStringLiteral("hl-copy-code");

namespace {

constexpr int bubblePaddingX = 14;
constexpr int bubblePaddingY = 10;
constexpr int noticePadding = 9;
constexpr int darkAnswerPadding = 12;
constexpr int actionSize = 24;
constexpr int actionIconSize = 16;

// Messages come from outside: an image path in one must never read a local file (nor a device that
// never ends), so a row's document loads no resources at all.
class RowDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

QFont rowFont()
{
    return QGuiApplication::font();
}

// The text is set as plain text, so markup typed in a message shows literally. The margin is zero
// because callers add their own padding around the document, and the text width must be set before
// its size() gives the wrapped height.
std::unique_ptr<QTextDocument> plainDocument(const QString &text, const QFont &font, int width)
{
    std::unique_ptr<QTextDocument> document = std::make_unique<RowDocument>();
    document->setDocumentMargin(0);
    document->setDefaultFont(font);
    document->setPlainText(text);
    document->setTextWidth(width);
    return document;
}

// Appends one fenced block: a framed box with the language and its copy link over the code. Painted
// rows cannot scroll a box sideways, so a long line wraps inside it.
void appendCode(QTextCursor &cursor, const AnswerPart &code, int number, bool dark)
{
    QTextFrameFormat frame;
    frame.setBackground(dark ? theme::codeBackground : theme::softBackground);
    frame.setBorder(1);
    frame.setBorderBrush(dark ? theme::editorBorder : theme::divider);
    frame.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    frame.setPadding(10);
    frame.setTopMargin(6);
    frame.setBottomMargin(6);
    // Inserting the frame also moves the cursor inside it, so what follows lands in the box until
    // the caller moves the cursor out.
    cursor.insertFrame(frame);

    // A block without a language gets neither label nor copy link, though the caller still stores
    // its code under a number.
    if (!code.language.isEmpty()) {
        QTextCharFormat label;
        label.setFontWeight(QFont::DemiBold);
        label.setForeground(dark ? theme::hintOnDark : theme::lightCodeText);
        cursor.insertText(code.language + QStringLiteral("    "), label);
        QTextCharFormat copy;
        copy.setAnchor(true);
        copy.setAnchorHref(ChatRowDelegate::copyScheme + u':' + QString::number(number));
        copy.setToolTip(QStringLiteral("복사하기"));
        copy.setForeground(theme::blue);
        cursor.insertText(QStringLiteral("복사하기"), copy);
        cursor.insertBlock();
    }
    // Marked as fenced code, so that the light look's highlighter colours it.
    QTextBlockFormat codeBlock;
    // Set before the text goes in, because each line break in the code starts a new block that
    // takes over this block's format, the language property included.
    codeBlock.setProperty(QTextFormat::BlockCodeLanguage, code.language);
    cursor.setBlockFormat(codeBlock);
    QTextCharFormat mono;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    mono.setFont(font);
    mono.setForeground(dark ? theme::codeText : theme::lightCodeText);
    cursor.setCharFormat(mono);
    cursor.insertText(code.text, mono);
}

bool hasUrls(const std::optional<ChatResponse> &urls)
{
    return urls && (!urls->referencedUrls.isEmpty() || !urls->searchResultUrls.isEmpty());
}

// Gives -1 for absent note data, which keeps it apart from an empty list at 0. Only the count
// appears on the pill, so different notes of the same count need no new drawing.
qsizetype noteCount(const ChatEntry &entry)
{
    return entry.noteData ? entry.noteData->notes.size() : qsizetype(-1);
}

} // namespace

ChatRowDelegate::ChatRowDelegate(QObject *parent) : QAbstractItemDelegate(parent)
{
}

// Compares just the inputs that the row's kind draws from, so a state change elsewhere leaves the
// kept layout alone. Anything newly read by a build function or placeButtons must be compared here
// too, or rows will keep showing the old drawing.
bool ChatRowDelegate::drawsDifferently(const Kept &kept, const ChatEntry &entry, int width) const
{
    if (kept.width != width || kept.entry.role != entry.role || kept.entry.text != entry.text)
        return true;
    const ChatPanelState &was = kept.state;
    switch (entry.role) {
    case ChatEntry::Role::System:
        // A notice depends on its text and width alone, and both were compared above.
        return false;
    case ChatEntry::Role::Human:
        return was.maxBubbleWidth != m_state.maxBubbleWidth;
    case ChatEntry::Role::AI:
        break;
    }
    // While the answer has no text, the row is sized from the search mode and the progress;
    // sources and actions play no part yet.
    if (entry.text.isEmpty())
        return was.isWebSearchMode != m_state.isWebSearchMode || was.progress != m_state.progress;
    return kept.entry.urlData != entry.urlData || noteCount(kept.entry) != noteCount(entry) ||
           kept.entry.pdfData != entry.pdfData || was.answerWidth != m_state.answerWidth ||
           was.darkAnswers != m_state.darkAnswers || buttonsDiffer(kept);
}

// The mind map flag counts only while the answer is complete, since the actions are not placed
// otherwise. A flag that changes in the meantime is picked up when completion itself changes.
bool ChatRowDelegate::buttonsDiffer(const Kept &kept) const
{
    const ChatPanelState &was = kept.state;
    return kept.entry.role == ChatEntry::Role::AI && !kept.entry.text.isEmpty() &&
           (was.isAnswerComplete != m_state.isAnswerComplete ||
            (m_state.isAnswerComplete && was.isGeneratingMindMap != m_state.isGeneratingMindMap));
}

// Keeps one drawing per entry id, so asking for the same entry at two widths in turn rebuilds it
// each time. The returned reference stays good while other rows are added, as the drawing sits
// behind a shared pointer, but a rebuild or forget of this entry ends it.
const ChatRowDrawing &ChatRowDelegate::drawing(const ChatEntry &entry, int width) const
{
    auto found = m_drawings.find(entry.id);
    if (found == m_drawings.end()) {
        found = m_drawings.insert(entry.id, Kept{entry, width, m_state, build(entry, width)});
    } else if (drawsDifferently(*found, entry, width)) {
        // The box and document depend on the text, row width, answer width and dark look. If these
        // all match, only the part below the box can be out of date.
        const bool textStays = entry.role == ChatEntry::Role::AI && !entry.text.isEmpty() &&
                               found->entry.role == entry.role && found->width == width &&
                               found->entry.text == entry.text &&
                               found->state.answerWidth == m_state.answerWidth &&
                               found->state.darkAnswers == m_state.darkAnswers;
        if (textStays) {
            // Only what is under the answer changed (its sources, or its actions as an answer is
            // pending elsewhere): its text keeps its layout, and the buttons are placed anew.
            found->drawing->buttons.clear();
            placeButtons(*found->drawing, entry);
            // The kept entry and state must follow the new buttons; otherwise the next lookup
            // would find the same difference again.
            found->entry = entry;
            found->state = m_state;
        } else {
            *found = Kept{entry, width, m_state, build(entry, width)};
        }
    }
    return *found->drawing;
}

std::shared_ptr<ChatRowDrawing> ChatRowDelegate::build(const ChatEntry &entry, int width) const
{
    auto drawing = std::make_shared<ChatRowDrawing>();
    switch (entry.role) {
    case ChatEntry::Role::Human:
        buildQuestion(*drawing, entry, width);
        break;
    case ChatEntry::Role::System:
        buildNotice(*drawing, entry, width);
        break;
    case ChatEntry::Role::AI:
        if (entry.text.isEmpty()) {
            // A temporary button, never shown, supplies the size for the waiting row. It is
            // polished first so that its style counts in the size hint, and the row is at least 24
            // pixels high.
            SourceButton probe([] {}, true, m_state.isWebSearchMode, m_state.progress);
            probe.ensurePolished();
            drawing->height = std::max(probe.sizeHint().height(), 24);
            drawing->box = QRect(0, 0, std::min(width, probe.sizeHint().width()), drawing->height);
        } else {
            buildAnswer(*drawing, entry, width);
        }
        break;
    }
    return drawing;
}

// Sizes the bubble to its text and puts it against the row's right edge. With a row 400 wide, a
// limit of 300 and text measuring 100, the padding is 2 * 14 + 12 = 40, so the bubble is 140 wide
// and starts at x = 260.
void ChatRowDelegate::buildQuestion(ChatRowDrawing &drawing, const ChatEntry &entry, int width) const
{
    const QFont font = rowFont();
    // The extra 12 pixels are slack: the document gets the bubble's width less 28, so it is 12
    // wider than the measured text and small differences in measuring do not cause another wrap.
    const int padding = 2 * bubblePaddingX + 12;
    // The lower bound of 50 keeps the measuring width positive (50 - 40 = 10) and the clamp below
    // valid, even in a very narrow row.
    const int widest = std::max(50, std::min(m_state.maxBubbleWidth, width));
    const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, widest - padding, 100000),
                                                         Qt::TextWordWrap, entry.text);
    const int bubbleWidth = std::clamp(needed.width() + padding, 50, widest);
    drawing.document = plainDocument(entry.text, font, bubbleWidth - 2 * bubblePaddingX);
    const int textHeight = int(std::ceil(drawing.document->size().height()));
    drawing.box = QRect(width - bubbleWidth, 0, bubbleWidth, textHeight + 2 * bubblePaddingY);
    drawing.documentAt = drawing.box.topLeft() + QPoint(bubblePaddingX, bubblePaddingY);
    drawing.height = drawing.box.height();
}

void ChatRowDelegate::buildNotice(ChatRowDrawing &drawing, const ChatEntry &entry, int width) const
{
    QFont font = rowFont();
    font.setItalic(true);
    font.setPixelSize(12);
    // At least 20 pixels are left for the text, however narrow the row is.
    drawing.document = plainDocument(entry.text, font, std::max(width - 2 * noticePadding, 20));
    const int textHeight = int(std::ceil(drawing.document->size().height()));
    drawing.box = QRect(0, 0, width, textHeight + 2 * noticePadding);
    drawing.documentAt = QPoint(noticePadding, noticePadding);
    drawing.height = drawing.box.height();
}

// Turns the answer into one document, part by part: text goes in as Markdown and fenced code as
// framed boxes. The height is measured only after the last part and the text width are in place,
// and placeButtons comes last because it starts from the finished box.
void ChatRowDelegate::buildAnswer(ChatRowDrawing &drawing, const ChatEntry &entry, int width) const
{
    const bool dark = m_state.darkAnswers;
    const int answerWidth =
        std::min(width, m_state.answerWidth > 0 ? m_state.answerWidth : int(defaultAnswerWidth));
    const int padding = dark ? darkAnswerPadding : 0;
    std::unique_ptr<QTextDocument> document = std::make_unique<RowDocument>();
    document->setDocumentMargin(0);
    document->setDefaultFont(rowFont());
    // On the light panel code is coloured as everywhere else in light Markdown; the drawer's dark
    // boxes keep their one code colour. The document owns it.
    if (!dark)
        new CodeHighlighter(document.get());
    QTextCursor cursor(document.get());
    int number = 0;
    // A frame leaves an empty block after it, where the next text goes.
    bool afterCode = false;
    for (const AnswerPart &part : AnswerPart::split(entry.text)) {
        // After a code part the cursor is still inside that frame; going to the end takes it out,
        // so the next part is not written into the box.
        cursor.movePosition(QTextCursor::End);
        if (part.isCode) {
            // The code is stored under the same number that its copy link carries. The number
            // rises for each code part, with or without a link.
            drawing.codes.insert(number, part.text);
            appendCode(cursor, part, number++, dark);
            afterCode = true;
            continue;
        }
        // Text after text needs a block of its own, while the first part and text after a frame
        // already have an empty one to use.
        if (!document->isEmpty() && !afterCode)
            cursor.insertBlock();
        afterCode = false;
        cursor.insertMarkdown(AnswerLinks::_processSourceText(part.text), QTextDocument::MarkdownDialectGitHub);
    }
    document->setTextWidth(answerWidth - 2 * padding);
    const int textHeight = int(std::ceil(document->size().height()));
    drawing.document = std::move(document);
    drawing.box = QRect(0, 0, answerWidth, textHeight + 2 * padding);
    drawing.documentAt = QPoint(padding, padding);
    placeButtons(drawing, entry);
}

// Places the buttons downwards from the box and sets the row's final height, relying on a finished
// box and an empty button list. For a box 100 high and one row of pills 28 high, the pills start
// at 112 and end at 140, the actions start at 148, and the row is 172 high.
void ChatRowDelegate::placeButtons(ChatRowDrawing &drawing, const ChatEntry &entry) const
{
    const int answerWidth = drawing.box.width();

    // The source pills, wrapping at the answer's width.
    QList<ChatRowDrawing::Button> pills;
    if (entry.noteData && !entry.noteData->notes.isEmpty())
        pills.append({ChatRowDrawing::Part::NotesPill, {}, ChatIcon::Note,
                      QStringLiteral("참조된 노트 ") + QString::number(entry.noteData->notes.size()) +
                          QStringLiteral("개"),
                      theme::blue});
    if (hasUrls(entry.urlData))
        pills.append({ChatRowDrawing::Part::UrlsPill, {}, ChatIcon::Globe, QStringLiteral("출처 확인하기"), theme::blue});
    if (entry.pdfData && !entry.pdfData->isEmpty())
        pills.append(
            {ChatRowDrawing::Part::ChunksPill, {}, ChatIcon::Pdf, QStringLiteral("청크 확인하기"), theme::pdfChunk});
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the first free
    // row below it.
    int bottom = drawing.box.bottom() + 1;
    if (!pills.isEmpty()) {
        int x = 0;
        int y = bottom + 12;
        for (ChatRowDrawing::Button &pill : pills) {
            const QSize size = SourcePill::sizeFor(pill.label);
            // The test on x keeps a pill wider than the answer on the current line when it is the
            // first there. At width 350, pills of 150, 150 and 120 go to x = 0, 158 and then 0 on
            // the next line, as 316 + 120 is too wide.
            if (x > 0 && x + size.width() > answerWidth) {
                x = 0;
                y += size.height() + 8;
            }
            pill.rect = QRect(QPoint(x, y), size);
            x += size.width() + 8;
            bottom = pill.rect.bottom() + 1;
            drawing.buttons.append(pill);
        }
    }
    if (m_state.isAnswerComplete) {
        const int y = bottom + 8;
        drawing.buttons.append({ChatRowDrawing::Part::CopyAnswer, QRect(0, y, actionSize, actionSize),
                                ChatIcon::Copy, QStringLiteral("복사하기"), theme::grey});
        drawing.buttons.append({ChatRowDrawing::Part::MindMap,
                                QRect(actionSize + 4, y, actionSize, actionSize), ChatIcon::Tree,
                                QStringLiteral("마인드맵으로 보기"), theme::grey, m_state.isGeneratingMindMap});
        bottom = y + actionSize;
    }
    drawing.height = bottom;
}

// Paints in layers: the box, then the document with its selection, then the buttons. The painter
// is moved to the row first, and its state is given back to the caller at the end.
void ChatRowDelegate::paintRow(QPainter &painter, const QRect &rect, const ChatEntry &entry,
                               std::optional<std::pair<int, int>> selection) const
{
    const ChatRowDrawing &shown = drawing(entry, rect.width());
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    QColor textColour = theme::text;
    switch (entry.role) {
    case ChatEntry::Role::Human:
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::neutralFill);
        painter.drawRoundedRect(shown.box, 16, 16);
        break;
    case ChatEntry::Role::System:
        painter.setPen(QPen(theme::blue, 1));
        painter.setBrush(theme::rowChosenOnDark);
        // The half-pixel inset keeps the one-pixel outline, which is centred on its path, inside
        // the box.
        painter.drawRoundedRect(QRectF(shown.box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        textColour = theme::textOnDark;
        break;
    case ChatEntry::Role::AI:
        if (m_state.darkAnswers && shown.document) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme::darkCard);
            painter.drawRoundedRect(shown.box, 12, 12);
            textColour = theme::textOnDark;
        }
        break;
    }
    if (shown.document) {
        // This second save confines the shift to the text's origin, since button rectangles are
        // measured from the row and not from the document.
        painter.save();
        painter.translate(shown.documentAt);
        QAbstractTextDocumentLayout::PaintContext context;
        // The palette colours only text without a foreground of its own, so code and links keep
        // the colours set in the document.
        context.palette.setColor(QPalette::Text, textColour);
        context.palette.setColor(QPalette::Link, theme::blue);
        // A range with equal ends is only a caret position and paints nothing.
        if (selection && selection->first != selection->second) {
            QTextCursor selected(shown.document.get());
            selected.setPosition(selection->first);
            selected.setPosition(selection->second, QTextCursor::KeepAnchor);
            QTextCharFormat format;
            format.setBackground(theme::selection);
            context.selections.append({selected, format});
        }
        shown.document->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    for (const ChatRowDrawing::Button &button : shown.buttons) {
        if (button.part == ChatRowDrawing::Part::CopyAnswer || button.part == ChatRowDrawing::Part::MindMap) {
            // Centres the icon: a 24-pixel button at 0 has its centre at 11, and 11 - 7 puts the
            // 16-pixel icon at 4, with 4 pixels free on both sides.
            const QRect icon = QRect(QPoint(), QSize(actionIconSize, actionIconSize)).translated(
                button.rect.center() - QPoint(actionIconSize / 2 - 1, actionIconSize / 2 - 1));
            chatIcon(button.icon, button.busy ? theme::divider : button.colour).paint(&painter, icon);
        } else {
            SourcePill::paintPill(painter, button.rect, button.colour, button.icon, button.label);
        }
    }
    painter.restore();
}

// Rows of any other model class, a proxy included, are not painted. No selection is drawn on this
// path; a caller that has one uses paintRow directly.
void ChatRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const ChatEntriesModel *>(index.model());
    if (model)
        paintRow(*painter, option.rect, model->entry(index.row()), std::nullopt);
}

QSize ChatRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const ChatEntriesModel *>(index.model());
    if (!model)
        return {};
    // Asks for the same kept drawing that paint uses, so at equal widths the measured and painted
    // heights agree.
    return {option.rect.width(), drawing(model->entry(index.row()), option.rect.width()).height};
}

} // namespace hl
