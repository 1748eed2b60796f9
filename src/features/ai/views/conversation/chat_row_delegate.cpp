/*
 * Turns one conversation row into a drawing (a text document, a box, button places and a height)
 * and paints it. The drawings are kept by row id together with the row, width and panel state they
 * were made from, so measuring and painting share one layout. On each request the kept inputs are
 * compared with the present ones: nothing happens, the buttons are placed again, the streamed end
 * of an answer is laid out again, or the row is built anew. Coordinates inside a drawing count
 * from the row's top left corner. An answer's text has to be laid out before its buttons are
 * placed, because they hang from the bottom of its box.
 */
#include "features/ai/views/conversation/chat_row_delegate.h"

#include "features/ai/views/conversation/answer_part.h"
#include "features/ai/views/conversation/source_pill.h"
#include "features/ai/views/source_button.h"
#include "ui/code_highlighter.h"
#include "ui/markdown_images.h"
#include "ui/markdown_table_frame.h"
#include "ui/theme_colors.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QModelIndex>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <utility>

namespace hl {

// The scheme of a code box's copy link. The link reads scheme, colon, number, and the number is
// the key of that box's code in the drawing's codes.
const QString ChatRowDelegate::copyScheme = QStringLiteral("hl-copy-code");

namespace {

constexpr int bubblePaddingX = 14;
constexpr int bubblePaddingY = 10;
constexpr int noticePadding = 9;
constexpr int darkAnswerPadding = 12;
constexpr int actionSize = 24;
constexpr int actionIconSize = 16;
// The chat page's look: cards and answers as wide as a reading column, with room around them.
constexpr int pageQuestionPaddingX = 16;
constexpr int pageQuestionPaddingY = 12;
constexpr int pageQuestionRadius = 20;
constexpr int pageMarginX = 20;
constexpr int pageMarginY = 16;
constexpr int pageMaxWidth = 840;
constexpr int avatarSize = 32;
constexpr int avatarGap = 12;
constexpr int pageFontPixels = 16;

// Messages come from outside: an image path in one must never read a local file (nor a device that
// never ends), so a row's document loads only what its picture source gives (web pictures), and
// nothing without one.
class RowDocument : public QTextDocument
{
public:
    explicit RowDocument(std::function<QVariant(const QUrl &)> pictures = {}) : m_pictures(std::move(pictures)) {}

protected:
    // Answers with an invalid value for everything but images, and for images too when there is no
    // picture source. The base class is deliberately not called, since it would try to read the
    // name as a local file.
    QVariant loadResource(int type, const QUrl &url) override
    {
        if (type != QTextDocument::ImageResource || !m_pictures)
            return {};
        QVariant picture = m_pictures(url);
        // Kept, so that painting the row does not scale the picture again.
        addResource(type, url, picture);
        return picture;
    }

private:
    std::function<QVariant(const QUrl &)> m_pictures;
};

// The page sets its own pixel size and the other looks keep the application's font, so a change of
// look changes how text measures. Every row has to be laid out again then.
QFont rowFont(ChatListLook look)
{
    QFont font = QGuiApplication::font();
    if (look == ChatListLook::Page)
        font.setPixelSize(pageFontPixels);
    return font;
}

void frameTables(QTextDocument &document, int from)
{
    // The walk goes through the block of every cell, so one table is met many times. The border
    // check below makes the first meeting frame it and the later ones pass over it.
    for (QTextBlock block = document.findBlock(from); block.isValid(); block = block.next()) {
        QTextTable *table = QTextCursor(block).currentTable();
        // A table framed already collapses its borders; Markdown's own tables do not.
        if (!table || table->format().borderCollapse())
            continue;
        frameMarkdownTable(table);
    }
}

// Where the first block of `text` from `from` on ends, when a blank line outside fenced code has
// closed it; `from` while it is still open.
qsizetype closedBlockEnd(const QString &text, qsizetype from)
{
    // For "a", a blank line and an unfinished "b" (a\n\nb), a start of 0 gives 3, just past the
    // blank line. A start of 3 gives 3 again, because "b" has no line end yet, and this equal
    // result is what ends the caller's loop.
    qsizetype lineStart = from;
    bool inFence = false;
    QString fence;
    bool blockHasText = false;
    while (true) {
        const qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            return from; // an unfinished line stays open
        const QString line = text.sliced(lineStart, lineEnd - lineStart).trimmed();
        if (inFence) {
            // Blank lines inside a fence do not close the block, and neither does the closing
            // fence itself: a blank line must still follow it. A tilde line leaves a backtick
            // fence open, as the opening characters are compared.
            if (line.startsWith(fence))
                inFence = false;
        } else if (line.startsWith(u"```") || line.startsWith(u"~~~")) {
            inFence = true;
            fence = line.left(3);
            blockHasText = true;
        } else if (line.isEmpty()) {
            // Blank lines before any text are passed over and become part of the block that
            // follows, so a returned block always holds some text.
            if (blockHasText)
                return lineEnd + 1;
        } else {
            blockHasText = true;
        }
        lineStart = lineEnd + 1;
    }
}

QString avatarLetter()
{
    const QString letter = QCoreApplication::applicationName().left(1).toUpper();
    return letter.isEmpty() ? QStringLiteral("H") : letter;
}

std::unique_ptr<QTextDocument> plainDocument(const QString &text, const QFont &font, int width)
{
    // The text is set as plain text, so Markdown or HTML typed in a question or notice shows as
    // written. Without a document margin, the size read after the width is set is that of the
    // wrapped text alone.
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
    // Inserting the frame moves the cursor inside it, so all that is written below lands in the
    // box. The caller has to move the cursor to the document's end before it writes what follows
    // the box.
    QTextFrameFormat frame;
    frame.setBackground(dark ? theme::codeBackground : theme::softBackground);
    frame.setBorder(1);
    frame.setBorderBrush(dark ? theme::editorBorder : theme::divider);
    frame.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    frame.setPadding(10);
    frame.setTopMargin(6);
    frame.setBottomMargin(6);
    cursor.insertFrame(frame);

    if (!code.language.isEmpty()) {
        QTextCharFormat label;
        label.setFontWeight(QFont::DemiBold);
        label.setForeground(dark ? theme::hintOnDark : theme::lightCodeText);
        cursor.insertText(code.language + QStringLiteral("    "), label);
        QTextCharFormat copy;
        copy.setAnchor(true);
        // The number must be the one under which layOutAnswerText stored this code. The first box
        // of an answer gets number 0, the next 1.
        copy.setAnchorHref(ChatRowDelegate::copyScheme + u':' + QString::number(number));
        copy.setToolTip(QStringLiteral("복사하기"));
        copy.setForeground(theme::blue);
        cursor.insertText(QStringLiteral("복사하기"), copy);
        cursor.insertBlock();
    }
    // Marked as fenced code, so that the light look's highlighter colours it.
    QTextBlockFormat codeBlock;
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

} // namespace

// On the page each finished answer carries its own actions. In the other looks the panel's state
// decides, so a single change there shows or hides the actions of every answer with text.
bool ChatRowDelegate::showsActions(const ConversationRow &row, const ChatPanelState &state)
{
    return state.look == ChatListLook::Page ? row.complete : state.isAnswerComplete;
}

// Tells whether a new panel state can move rows. A mind map being made is left out, as it swaps an
// icon for a spinner of the same place. Web search mode and progress are left out too: they matter
// to a waiting row only, and drawsDifferently compares them.
bool ChatRowDelegate::heightsFollow(const ChatPanelState &was, const ChatPanelState &now)
{
    return was.maxBubbleWidth != now.maxBubbleWidth || was.answerWidth != now.answerWidth || was.look != now.look ||
           (now.look != ChatListLook::Page && was.isAnswerComplete != now.isAnswerComplete);
}

ChatRowDrawing::Part ChatRowDrawing::partOf(ConversationRow::Source source)
{
    switch (source) {
    case ConversationRow::Source::Notes:
        return Part::NotesPill;
    case ConversationRow::Source::Urls:
        return Part::UrlsPill;
    case ConversationRow::Source::Chunks:
        return Part::ChunksPill;
    }
    return Part::None;
}

ChatRowDelegate::ChatRowDelegate(QObject *parent) : QAbstractItemDelegate(parent)
{
}

// Compares just the inputs that the kind of row really uses, so that a state change leaves
// unrelated drawings alone. A notice, for instance, depends on nothing beyond its text, the width
// and the look, which are compared first for every kind. An input newly used by a build method
// must be compared here too, or a stale drawing stays.
bool ChatRowDelegate::drawsDifferently(const Kept &kept, const ConversationRow &row, int width) const
{
    const ChatPanelState &was = kept.state;
    if (kept.width != width || kept.row.kind != row.kind || kept.row.text != row.text ||
        kept.row.waiting != row.waiting || was.look != m_state.look)
        return true;
    switch (row.kind) {
    case ConversationRow::Kind::Notice:
        return false;
    case ConversationRow::Kind::Question:
        return was.maxBubbleWidth != m_state.maxBubbleWidth;
    case ConversationRow::Kind::Answer:
        break;
    }
    if (row.waiting)
        return was.isWebSearchMode != m_state.isWebSearchMode || was.progress != m_state.progress;
    return kept.row.sources != row.sources || kept.row.reasoning != row.reasoning ||
           kept.row.complete != row.complete ||
           was.answerWidth != m_state.answerWidth || buttonsDiffer(kept);
}

// Judges the kept row under the old state and the new one. A change in the row's own completeness
// is therefore not seen here, and drawsDifferently tests it apart. The mind map's progress counts
// only while the actions show.
bool ChatRowDelegate::buttonsDiffer(const Kept &kept) const
{
    const ChatPanelState &was = kept.state;
    return kept.row.kind == ConversationRow::Kind::Answer && !kept.row.waiting &&
           (showsActions(kept.row, was) != showsActions(kept.row, m_state) ||
            (showsActions(kept.row, m_state) && was.isGeneratingMindMap != m_state.isGeneratingMindMap));
}

// Returns the kept drawing, brought up to date first if needed. The reference leads into the
// cache, so a later call that builds the same row anew can end it; do not hold it across such
// calls.
const ChatRowDrawing &ChatRowDelegate::drawing(const ConversationRow &row, int width) const
{
    auto found = m_drawings.find(row.id);
    if (found == m_drawings.end()) {
        found = m_drawings.insert(row.id, Kept{row, width, m_state, build(row, width)});
    } else if (drawsDifferently(*found, row, width)) {
        // The same text at the same width, under the same reasoning and look, means the document
        // can stay as it is, whatever changed in the sources or the panel's state.
        const bool textStays = row.kind == ConversationRow::Kind::Answer && !row.waiting &&
                               found->row.kind == row.kind && !found->row.waiting && found->width == width &&
                               found->row.text == row.text && found->row.reasoning == row.reasoning &&
                               found->state.answerWidth == m_state.answerWidth &&
                               found->state.look == m_state.look;
        // "Hel" becoming "Hello" can grow in place, but "Hello" becoming "Help" cannot, since
        // closed blocks are never revisited. The reasoning must be unchanged as well, because it
        // lies in the document before the part that is replaced. Equal text also passes this test,
        // hence the check against textStays below.
        const bool grows = row.kind == ConversationRow::Kind::Answer && !row.waiting &&
                           found->row.kind == row.kind && !found->row.waiting && found->width == width &&
                           found->row.reasoning == row.reasoning && found->state.look == m_state.look &&
                           found->state.answerWidth == m_state.answerWidth && row.text.startsWith(found->row.text);
        if (grows && !textStays) {
            // A streamed piece: only the answer's open last block is laid out again.
            layOutAnswerText(*found->drawing, row.text);
            // The answer's box may have a new height, and the button places derive from its
            // bottom. placeButtons appends, so the old buttons must go first.
            found->drawing->buttons.clear();
            placeButtons(*found->drawing, row);
            found->row = row;
            found->state = m_state;
        } else if (textStays) {
            // Only what is under the answer changed (its sources, or its actions as an answer is
            // pending elsewhere): its text keeps its layout, and the buttons are placed anew.
            found->drawing->buttons.clear();
            placeButtons(*found->drawing, row);
            found->row = row;
            found->state = m_state;
        } else {
            *found = Kept{row, width, m_state, build(row, width)};
        }
    }
    return *found->drawing;
}

// Gives a copy of the row as it was last laid out, which may be older than what the model holds
// now; nothing when the row has no drawing yet.
std::optional<ConversationRow> ChatRowDelegate::drawnRow(quint64 rowId) const
{
    const auto found = m_drawings.constFind(rowId);
    if (found == m_drawings.cend())
        return std::nullopt;
    return found->row;
}

// Finds the rows whose documents have asked for this picture, whether or not it had arrived by
// then. A row not laid out yet has asked for none and is not listed.
QList<quint64> ChatRowDelegate::showing(const QUrl &url) const
{
    QList<quint64> ids;
    for (auto it = m_drawings.cbegin(); it != m_drawings.cend(); ++it)
        if (it->drawing->images.contains(url))
            ids.append(it.key());
    return ids;
}

std::shared_ptr<ChatRowDrawing> ChatRowDelegate::build(const ConversationRow &row, int width) const
{
    auto drawing = std::make_shared<ChatRowDrawing>();
    switch (row.kind) {
    case ConversationRow::Kind::Question:
        buildQuestion(*drawing, row, width);
        break;
    case ConversationRow::Kind::Notice:
        buildNotice(*drawing, row, width);
        break;
    case ConversationRow::Kind::Answer:
        if (row.waiting) {
            // A throwaway button, made only to learn its size; the list places the real one over
            // this box. It is polished first so that the style is applied before the size is read.
            // The drawing gets no document, and paintRow then paints nothing for the row.
            SourceButton probe([] {}, true, m_state.isWebSearchMode, m_state.progress);
            probe.ensurePolished();
            const bool page = m_state.look == ChatListLook::Page;
            const QPoint at = page ? QPoint(pageMarginX, pageMarginY) : QPoint();
            const int height = std::max(probe.sizeHint().height(), 24);
            drawing->box = QRect(at, QSize(std::min(width - at.x(), probe.sizeHint().width()), height));
            drawing->height = height + 2 * at.y();
        } else {
            buildAnswer(*drawing, row, width);
        }
        break;
    }
    return drawing;
}

void ChatRowDelegate::buildQuestion(ChatRowDrawing &drawing, const ConversationRow &row, int width) const
{
    const bool page = m_state.look == ChatListLook::Page;
    const QFont font = rowFont(m_state.look);
    const int paddingX = page ? pageQuestionPaddingX : bubblePaddingX;
    const int paddingY = page ? pageQuestionPaddingY : bubblePaddingY;
    // The page's card keeps clear of the list's right edge.
    const int right = page ? pageMarginX : 0;
    // The bubble is 12 pixels wider than its text and padding need, so the document has slack over
    // what the font metrics measured and does not wrap a word earlier. Off the page, text measured
    // at 100 gives a bubble of 140 and a document 112 wide.
    const int padding = 2 * paddingX + 12;
    // The floor of 50 keeps the clamp below valid, as its upper bound may not be under its lower
    // one. It also keeps the wrapping width positive: 50 less 40 of padding leaves 10, and on the
    // page 50 less 44 leaves 6.
    const int widest = std::max(50, std::min(m_state.maxBubbleWidth, width - right));
    const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, widest - padding, 100000),
                                                         Qt::TextWordWrap, row.text);
    const int bubbleWidth = std::clamp(needed.width() + padding, 50, widest);
    drawing.document = plainDocument(row.text, font, bubbleWidth - 2 * paddingX);
    const int textHeight = int(std::ceil(drawing.document->size().height()));
    drawing.box = QRect(width - right - bubbleWidth, 0, bubbleWidth, textHeight + 2 * paddingY);
    drawing.documentAt = drawing.box.topLeft() + QPoint(paddingX, paddingY);
    // Room for the card's soft edge below it.
    drawing.height = drawing.box.height() + (page ? 3 : 0);
}

void ChatRowDelegate::buildNotice(ChatRowDrawing &drawing, const ConversationRow &row, int width) const
{
    QFont font = rowFont(m_state.look);
    font.setItalic(true);
    font.setPixelSize(12);
    // In a very narrow view the text still gets 20 pixels: a text width of zero or less would not
    // wrap as wanted.
    drawing.document = plainDocument(row.text, font, std::max(width - 2 * noticePadding, 20));
    const int textHeight = int(std::ceil(drawing.document->size().height()));
    drawing.box = QRect(0, 0, width, textHeight + 2 * noticePadding);
    drawing.documentAt = QPoint(noticePadding, noticePadding);
    drawing.height = drawing.box.height();
}

void ChatRowDelegate::appendReasoning(QTextCursor &cursor, const QString &reasoning) const
{
    // A frame leaves an empty block before it at the top of a document: it takes no room.
    QTextBlockFormat before;
    before.setLineHeight(0, QTextBlockFormat::FixedHeight);
    cursor.setBlockFormat(before);
    QTextFrameFormat frame;
    frame.setBackground(theme::panelBackground);
    frame.setBorder(1);
    frame.setBorderBrush(theme::divider);
    frame.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    frame.setPadding(12);
    frame.setBottomMargin(12);
    cursor.insertFrame(frame);
    QTextCharFormat title;
    title.setFontItalic(true);
    title.setFontWeight(QFont::DemiBold);
    // Set as a property because the character format offers a setter for point sizes only. Family
    // and the rest still come from the document's default font.
    title.setProperty(QTextFormat::FontPixelSize, 12);
    title.setForeground(theme::faintText);
    cursor.insertText(QStringLiteral("Thinking..."), title);
    QTextBlockFormat below;
    below.setTopMargin(8);
    QTextCharFormat text;
    text.setFontItalic(true);
    text.setProperty(QTextFormat::FontPixelSize, 13);
    text.setForeground(theme::secondaryText);
    cursor.insertBlock(below, text);
    // Goes in as plain text, so Markdown in the reasoning shows as written; its line ends start
    // new blocks inside the same frame.
    cursor.insertText(reasoning, text);
}

void ChatRowDelegate::buildAnswer(ChatRowDrawing &drawing, const ConversationRow &row, int width) const
{
    const bool dark = m_state.look == ChatListLook::Drawer;
    const bool page = m_state.look == ChatListLook::Page;
    QPoint at;
    int answerWidth = std::min(width, m_state.answerWidth > 0 ? m_state.answerWidth : int(defaultAnswerWidth));
    if (page) {
        // Beside the app's letter, in a column no wider than reads well.
        at = QPoint(pageMarginX + avatarSize + avatarGap, pageMarginY);
        // A view 1000 wide is cut to 840; less two margins of 20, the avatar's 32 and its gap of
        // 12, the answer gets 756. In a very narrow view it keeps at least 40.
        answerWidth = std::max(std::min(width, pageMaxWidth) - 2 * pageMarginX - avatarSize - avatarGap, 40);
    }
    const int padding = dark ? darkAnswerPadding : 0;
    const int textWidth = answerWidth - 2 * padding;
    std::function<QVariant(const QUrl &)> pictures;
    if (m_images) {
        // The document keeps a pointer to the drawing's set of images, so the drawing must stay at
        // its address while its document lives; copying or moving it elsewhere would break this.
        // The address is noted before the picture is asked for, so that showing() finds this row
        // when the picture arrives.
        pictures = [images = m_images, shown = &drawing.images, textWidth](const QUrl &url) -> QVariant {
            shown->insert(url);
            return images->picture(url, textWidth);
        };
    }
    std::unique_ptr<QTextDocument> document = std::make_unique<RowDocument>(std::move(pictures));
    document->setDocumentMargin(0);
    document->setDefaultFont(rowFont(m_state.look));
    document->setTextWidth(textWidth);
    // On the light panel code is coloured as everywhere else in light Markdown; the drawer's dark
    // boxes keep their one code colour. The document owns it.
    if (!dark)
        new CodeHighlighter(document.get());
    QTextCursor cursor(document.get());
    // A frame leaves an empty block after it, where the next text goes.
    drawing.tailAfterFrame = false;
    if (!row.reasoning.isEmpty()) {
        appendReasoning(cursor, row.reasoning);
        drawing.tailAfterFrame = true;
    }
    cursor.movePosition(QTextCursor::End);
    // Everything from here on is replaceable text. It is 0 without reasoning, else the empty block
    // behind the reasoning's frame, so new pieces never touch the reasoning.
    drawing.tailStart = cursor.position();
    drawing.document = std::move(document);
    drawing.box = QRect(at, QSize(answerWidth, 0));
    drawing.documentAt = at + QPoint(padding, padding);
    // Sets the box's height, left at 0 above, from the finished document. The buttons can be
    // placed only after that.
    layOutAnswerText(drawing, row.text);
    placeButtons(drawing, row);
}

// Brings the document to the given text, which must begin with the part already committed. Closed
// blocks are laid out once and stay; the open rest after tailStart is removed and laid out again
// on each call.
void ChatRowDelegate::layOutAnswerText(ChatRowDrawing &drawing, const QString &text) const
{
    QTextDocument &document = *drawing.document;
    const bool dark = m_state.look == ChatListLook::Drawer;
    // The open last block of the text laid out before goes; the closed ones stay.
    QTextCursor cursor(&document);
    cursor.setPosition(drawing.tailStart);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // Codes from the open rest go with it, and their numbers are given out again. With one
    // committed box, code 0 stays and 1 and above are dropped.
    for (auto it = drawing.codes.begin(); it != drawing.codes.end();)
        it = it.key() >= drawing.committedCodes ? drawing.codes.erase(it) : std::next(it);
    int number = drawing.committedCodes;
    bool afterFrame = drawing.tailAfterFrame;
    // The open rest went into an empty block (the first one, or the one a box or table leaves):
    // what it made of that block goes with it.
    if (cursor.block().length() == 1) {
        if (QTextList *list = cursor.block().textList())
            list->remove(cursor.block());
        cursor.setBlockFormat(QTextBlockFormat());
        cursor.setBlockCharFormat(QTextCharFormat());
    }
    const auto append = [&](const QString &markdown) {
        for (const AnswerPart &part : AnswerPart::split(markdown)) {
            cursor.movePosition(QTextCursor::End);
            if (part.isCode) {
                drawing.codes.insert(number, part.text);
                // The number rises only after the code is stored and its link written, so both
                // carry the same one.
                appendCode(cursor, part, number++, dark);
                afterFrame = true;
                continue;
            }
            if (part.text.trimmed().isEmpty())
                continue;
            // A table leaves an empty block after it, where the next text goes, as after a box.
            const QTextBlock last = cursor.block();
            const bool afterTable = last.text().isEmpty() && last.previous().isValid() &&
                                    QTextCursor(last.previous()).currentTable() != nullptr;
            // Two texts in a row need a block between them. At the start of the document, or after
            // a box or table, an empty block is already there, and another would show as a blank
            // line.
            if (!document.isEmpty() && !afterFrame && !afterTable)
                cursor.insertBlock();
            afterFrame = false;
            const int start = cursor.position();
            cursor.insertMarkdown(m_transform ? m_transform(part.text) : part.text,
                                  QTextDocument::MarkdownDialectGitHub);
            // Starts where this part was inserted, so tables of earlier parts are not walked
            // again.
            frameTables(document, start);
        }
        cursor.movePosition(QTextCursor::End);
    };
    // Block by block, so that an answer laid out piece by piece ends as one laid out at once.
    for (qsizetype closed = closedBlockEnd(text, drawing.committed); closed > drawing.committed;
         closed = closedBlockEnd(text, drawing.committed)) {
        append(text.sliced(drawing.committed, closed - drawing.committed));
        drawing.committed = closed;
        drawing.committedCodes = number;
        // Marks the end of the closed text. A block break added before the next part comes after
        // this place, so it is removed together with the open rest.
        drawing.tailStart = cursor.position();
        drawing.tailAfterFrame = afterFrame;
    }
    // Shown but not committed: the next piece may still change how this text reads, as when a
    // second line turns a paragraph into a table.
    append(text.sliced(drawing.committed));
    // The empty blocks a box leaves before it at the top and after it at the end take no room.
    QTextBlockFormat none;
    none.setLineHeight(0, QTextBlockFormat::FixedHeight);
    // The next piece will write into this very block, and the format reset near the top of this
    // method gives it its line height back.
    if (afterFrame)
        cursor.setBlockFormat(none);
    // A table counts as a frame here as well. When the answer starts with text, the first block is
    // not empty and keeps its height.
    const QTextBlock first = document.begin();
    if (first.length() == 1 && first.next().isValid() &&
        QTextCursor(first.next()).currentFrame() != document.rootFrame())
        QTextCursor(first).setBlockFormat(none);
    // The padding is read back from the drawing, 12 in the drawer and 0 elsewhere, so that a
    // streamed piece needs no knowledge of how the box was built.
    const int padding = drawing.documentAt.x() - drawing.box.left();
    drawing.box.setHeight(int(std::ceil(document.size().height())) + 2 * padding);
}

// Expects an empty button list and a box with its final height. Stacks the source pills and then
// the actions below the box, and sets the row's height from the lowest of them, or from the box
// when there are none.
void ChatRowDelegate::placeButtons(ChatRowDrawing &drawing, const ConversationRow &row) const
{
    const bool page = m_state.look == ChatListLook::Page;
    const int left = drawing.box.left();
    const int answerWidth = drawing.box.width();

    QList<ChatRowDrawing::Button> pills;
    for (const ConversationRow::SourceLink &source : row.sources) {
        switch (source.source) {
        case ConversationRow::Source::Notes:
            pills.append({ChatRowDrawing::Part::NotesPill, {}, ChatIcon::Note, source.label, theme::blue});
            break;
        case ConversationRow::Source::Urls:
            pills.append({ChatRowDrawing::Part::UrlsPill, {}, ChatIcon::Globe, source.label, theme::blue});
            break;
        case ConversationRow::Source::Chunks:
            pills.append({ChatRowDrawing::Part::ChunksPill, {}, ChatIcon::Pdf, source.label, theme::pdfChunk});
            break;
        }
    }
    // A QRect's bottom is its last row of pixels, one less than top plus height, so 1 is added to
    // get the first free one, here and below.
    int bottom = drawing.box.bottom() + 1;
    if (page) {
        // One under the other: the referenced notes as a link, the web sources as a pill.
        int y = bottom + 8;
        for (ChatRowDrawing::Button &pill : pills) {
            QSize size = SourcePill::sizeFor(pill.label);
            // The page paints this one as bare text in the application's font, so it is measured
            // with that font rather than as a pill. Both places must use the same font, or the
            // label is cut.
            if (pill.part == ChatRowDrawing::Part::NotesPill) {
                const QFontMetrics metrics(QGuiApplication::font());
                size = QSize(metrics.horizontalAdvance(pill.label) + 4, metrics.height() + 12);
                pill.colour = theme::accent;
            }
            pill.rect = QRect(QPoint(left, y), size);
            y += size.height() + 4;
            bottom = pill.rect.bottom() + 1;
            drawing.buttons.append(pill);
        }
    } else if (!pills.isEmpty()) {
        // Side by side, wrapping at the answer's width.
        int x = left;
        int y = bottom + 12;
        for (ChatRowDrawing::Button &pill : pills) {
            const QSize size = SourcePill::sizeFor(pill.label);
            // At an answer width of 200, pills of 120 and 100 do not fit side by side: the second
            // would start at 128 and end at 228, so it moves to a new line. The first test keeps a
            // pill wider than the answer from leaving an empty line before it.
            if (x > left && x + size.width() > left + answerWidth) {
                x = left;
                y += size.height() + 8;
            }
            pill.rect = QRect(QPoint(x, y), size);
            x += size.width() + 8;
            bottom = pill.rect.bottom() + 1;
            drawing.buttons.append(pill);
        }
    }
    if (showsActions(row, m_state)) {
        const int y = bottom + (page ? 4 : 8);
        drawing.buttons.append({ChatRowDrawing::Part::CopyAnswer, QRect(left, y, actionSize, actionSize),
                                ChatIcon::Copy, QStringLiteral("복사하기"), theme::grey});
        drawing.buttons.append({ChatRowDrawing::Part::MindMap,
                                QRect(left + actionSize + 4, y, actionSize, actionSize), ChatIcon::Tree,
                                QStringLiteral("마인드맵으로 보기"), theme::grey, m_state.isGeneratingMindMap});
        bottom = y + actionSize;
    }
    drawing.height = bottom + (page ? pageMarginY : 0);
}

void ChatRowDelegate::paintButton(QPainter &painter, const ChatRowDrawing::Button &button) const
{
    switch (button.part) {
    case ChatRowDrawing::Part::CopyAnswer:
    case ChatRowDrawing::Part::MindMap: {
        // Centres the icon: in a 24 pixel button, center() lies 11 from the left, and 7 less gives
        // 4, which leaves 4 pixels free on either side of the 16 pixel icon.
        const QRect icon = QRect(QPoint(), QSize(actionIconSize, actionIconSize))
                               .translated(button.rect.center() - QPoint(actionIconSize / 2 - 1, actionIconSize / 2 - 1));
        // At work, the list places its spinner there instead.
        if (!button.busy)
            chatIcon(button.icon, button.colour).paint(&painter, icon);
        return;
    }
    case ChatRowDrawing::Part::NotesPill:
        if (m_state.look == ChatListLook::Page) {
            painter.setFont(QGuiApplication::font());
            painter.setPen(button.colour);
            painter.drawText(button.rect, Qt::AlignLeft | Qt::AlignVCenter, button.label);
            return;
        }
        break;
    case ChatRowDrawing::Part::UrlsPill:
    case ChatRowDrawing::Part::ChunksPill:
    case ChatRowDrawing::Part::None:
        break;
    }
    SourcePill::paintPill(painter, button.rect, button.colour, button.icon, button.label);
}

void ChatRowDelegate::paintRow(QPainter &painter, const QRect &rect, const ConversationRow &row,
                               std::optional<std::pair<int, int>> selection) const
{
    // Goes through the same cache as measuring, so the row is painted as it was measured as long
    // as the width is the same.
    const ChatRowDrawing &shown = drawing(row, rect.width());
    const bool page = m_state.look == ChatListLook::Page;
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    QColor textColour = theme::text;
    switch (row.kind) {
    case ConversationRow::Kind::Question:
        painter.setPen(Qt::NoPen);
        if (page) {
            // A soft edge a pixel below the card: rings of faint shadow, widest the faintest.
            const QRectF card = QRectF(shown.box).translated(0, 1);
            // The alphas are 6, 9 and 12 from the outermost ring inwards. The rings overlap, so
            // the shadow adds up towards the card, which is painted last and covers their middle.
            for (int ring = 2; ring >= 0; --ring) {
                QColor shadow = theme::strongText;
                shadow.setAlpha(12 - 3 * ring);
                painter.setBrush(shadow);
                painter.drawRoundedRect(card.adjusted(-ring, -ring, ring, ring), pageQuestionRadius + ring,
                                        pageQuestionRadius + ring);
            }
            painter.setBrush(theme::quietFill);
            painter.drawRoundedRect(shown.box, pageQuestionRadius, pageQuestionRadius);
            textColour = theme::strongText;
        } else {
            painter.setBrush(theme::neutralFill);
            painter.drawRoundedRect(shown.box, 16, 16);
        }
        break;
    case ConversationRow::Kind::Notice:
        painter.setPen(QPen(theme::blue, 1));
        painter.setBrush(theme::rowChosenOnDark);
        // Moved in by half a pixel so that the one pixel border falls on whole pixels;
        // antialiasing would otherwise smear it over two.
        painter.drawRoundedRect(QRectF(shown.box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        textColour = theme::textOnDark;
        break;
    case ConversationRow::Kind::Answer:
        // A waiting answer has no document, so it gets neither the card nor the avatar.
        if (m_state.look == ChatListLook::Drawer && shown.document) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme::darkCard);
            painter.drawRoundedRect(shown.box, 12, 12);
            textColour = theme::textOnDark;
        } else if (page && shown.document) {
            const QRect avatar(pageMarginX, pageMarginY, avatarSize, avatarSize);
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme::neutralBadge);
            painter.drawEllipse(avatar);
            QFont letter = QGuiApplication::font();
            letter.setBold(true);
            letter.setPixelSize(12);
            painter.setFont(letter);
            painter.setPen(theme::textOnDark);
            painter.drawText(avatar, Qt::AlignCenter, avatarLetter());
            textColour = theme::readingText;
        }
        break;
    }
    if (shown.document) {
        painter.save();
        painter.translate(shown.documentAt);
        // The layout draws a task's box with the painter's brush: none of the row's fills.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(textColour);
        QAbstractTextDocumentLayout::PaintContext context;
        // With a clip the layout can skip the text outside it, which matters for an answer much
        // taller than the view.
        if (painter.hasClipping())
            context.clip = painter.clipBoundingRect();
        context.palette.setColor(QPalette::Text, textColour);
        context.palette.setColor(QPalette::Link, theme::blue);
        // The pair holds positions in the row's document. Equal ends select nothing and add no
        // highlight.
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
    for (const ChatRowDrawing::Button &button : shown.buttons)
        paintButton(painter, button);
    painter.restore();
}

void ChatRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // An index without a conversation row under the role is left unpainted, and sizeHint gives an
    // invalid size for it. This route through the item view interface has no selection to show.
    const QVariant row = index.data(ConversationRow::role);
    if (row.canConvert<ConversationRow>())
        paintRow(*painter, option.rect, row.value<ConversationRow>(), std::nullopt);
}

QSize ChatRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant row = index.data(ConversationRow::role);
    if (!row.canConvert<ConversationRow>())
        return {};
    // Asking for the size builds and keeps the drawing, so a paint at the same width that follows
    // finds it ready.
    return {option.rect.width(), drawing(row.value<ConversationRow>(), option.rect.width()).height};
}

} // namespace hl

#include "moc_chat_row_delegate.cpp"
