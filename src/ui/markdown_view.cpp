/*
 * Shows Markdown in a text browser, with headers over code blocks, framed tables and downloaded
 * pictures. setMarkdownText clears the old document, has Qt parse the new text, decorates the
 * result and then fits the height, in that order, since decorating adds lines. Pictures arrive
 * later: loadResource hands out whatever MarkdownImages has at the moment, and showPicture
 * replaces it on each change. The copy link in a code header carries a number, under which follow
 * finds the code in m_codes.
 */
#include "ui/markdown_view.h"

#include "ui/code_highlighter.h"
#include "ui/markdown_images.h"
#include "ui/markdown_table_frame.h"
#include "ui/theme_colors.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>


namespace hl {

namespace {

const QString copyScheme = QStringLiteral("hl-copy-code");

} // namespace

MarkdownView::MarkdownView(QWidget *parent)
    : QTextBrowser(parent)
    , m_highlighter(new CodeHighlighter(document()))
    , m_images(new MarkdownImages(this))
{
    // Left to itself the browser would load a clicked link in place of the text. anchorClicked is
    // still emitted, and follow decides what happens.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    document()->setUndoRedoEnabled(false);
    connect(this, &QTextBrowser::anchorClicked, this, &MarkdownView::follow);
    connect(m_images, &MarkdownImages::pictureChanged, this, &MarkdownView::showPicture);
}

MarkdownView::~MarkdownView() = default;

void MarkdownView::setMarkdownText(const QString &markdown)
{
    clearDocument();
    document()->setMarkdown(m_transform ? m_transform(markdown) : markdown,
                            QTextDocument::MarkdownDialectGitHub);
    decorate();
    // False only when Markdown that is not blank left a document with no text; blank input counts
    // as rendered.
    m_rendered = markdown.trimmed().isEmpty() || !document()->toPlainText().trimmed().isEmpty();
    fitToContent();
}

void MarkdownView::clearDocument()
{
    document()->clear();
    m_codes.clear();
    // Numbering starts again only together with the emptied m_codes, so a number stands for one
    // code at a time.
    m_nextCode = 0;
}

// Walks the blocks once, styling code and tables on the way, and only notes where headers belong.
// Inserting them during the walk would add blocks to the document being walked. As the headers are
// then added from the end, the last code block gets number 0; the order does not matter, since a
// number only has to match its link.
void MarkdownView::decorate()
{
    QList<QPair<int, QString>> labelledCode;
    QTextBlock previous;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (CodeHighlighter::isCode(block)) {
            QTextBlockFormat format = block.blockFormat();
            format.setBackground(theme::markdownCode);
            format.setLeftMargin(12);
            format.setRightMargin(12);
            QTextCursor(block).setBlockFormat(format);
            const QString language = format.stringProperty(QTextFormat::BlockCodeLanguage);
            // Each line of code is a block of its own. One opens a new piece of code when the
            // block before it is not code or has another language; code without a language gets no
            // header and so no copy link.
            const bool opens =
                !previous.isValid() || !CodeHighlighter::isCode(previous) ||
                previous.blockFormat().stringProperty(QTextFormat::BlockCodeLanguage) != language;
            if (opens && !language.isEmpty())
                labelledCode.append({block.position(), language});
        }
        // A table is met again for each block in its cells. frameMarkdownTable sets the border to
        // 1, so it is framed only the first time.
        if (QTextTable *table = QTextCursor(block).currentTable(); table && table->format().border() != 1)
            frameMarkdownTable(table);
        previous = block;
    }
    // From the last one back, so the positions of the others stay right.
    for (qsizetype i = labelledCode.size() - 1; i >= 0; --i)
        addCodeHeader(labelledCode.at(i).first, labelledCode.at(i).second);
}

// Puts a line with the language and a copy link above the code that starts at `position`. The code
// and its formats are read first, because the insertion changes the block they are read from.
void MarkdownView::addCodeHeader(int position, const QString &language)
{
    const QTextBlock first = document()->findBlock(position);
    QString code;
    // Two code blocks in a row touch; the language tells them apart.
    for (QTextBlock block = first;
         block.isValid() && CodeHighlighter::isCode(block) &&
         block.blockFormat().stringProperty(QTextFormat::BlockCodeLanguage) == language;
         block = block.next()) {
        if (!code.isEmpty())
            code += u'\n';
        code += block.text();
    }
    const int number = m_nextCode++;
    m_codes.insert(number, code);
    const QTextBlockFormat codeFormat = first.blockFormat();
    const QTextCharFormat codeChars = first.charFormat();

    // The header takes the code's first block; the code moves one block down.
    QTextCursor cursor(document());
    cursor.setPosition(position);
    QTextCharFormat label;
    label.setFontWeight(QFont::DemiBold);
    // A style sheet's font-size sizes the font in pixels and leaves it no point size.
    if (const QFont base = font(); base.pixelSize() > 0)
        label.setProperty(QTextFormat::FontPixelSize, qRound(base.pixelSize() * 0.85));
    else
        label.setFontPointSize(base.pointSizeF() * 0.85);
    label.setForeground(theme::lightCodeText);
    cursor.insertText(language + QStringLiteral("    "), label);
    QTextCharFormat copy;
    copy.setAnchor(true);
    // For number 3 the link is "hl-copy-code:3"; follow reads the 3 back as the path of the
    // address.
    copy.setAnchorHref(copyScheme + u':' + QString::number(number));
    copy.setToolTip(QStringLiteral("복사하기"));
    copy.setForeground(theme::secondaryText);
    cursor.insertText(QStringLiteral("복사"), copy);
    // Splits the block after the label, so the first line of code moves into a new block that gets
    // the code's format back.
    cursor.insertBlock(codeFormat, codeChars);
    QTextBlockFormat header;
    header.setBackground(theme::markdownHeader);
    header.setLeftMargin(12);
    header.setRightMargin(12);
    header.setTopMargin(8);
    // `position` now lies in the header line. Setting the block format replaces the old one whole,
    // which also takes the code language off this line.
    QTextCursor(document()->findBlock(position)).setBlockFormat(header);
}

void MarkdownView::setFitsContent(bool fits)
{
    m_fitsContent = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, fits ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    fitToContent();
}

QSize MarkdownView::sizeHint() const
{
    if (!m_fitsContent)
        return QTextBrowser::sizeHint();
    // Must stay the same sum as in fitToContent. A document 300.6 high in a frame of 1 gives 300 +
    // 2 + 2 = 304; the extra 2 more than covers the fraction cut off.
    return {QTextBrowser::sizeHint().width(), int(document()->size().height()) + 2 * frameWidth() + 2};
}

void MarkdownView::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    fitToContent();
}

void MarkdownView::fitToContent()
{
    if (!m_fitsContent)
        return;
    // A new text width lays the whole document out again, so it is set only when it changed.
    if (document()->textWidth() != viewport()->width())
        document()->setTextWidth(viewport()->width());
    const int height = int(document()->size().height()) + 2 * frameWidth() + 2;
    // A new height brings another resizeEvent, which calls this method again; the comparison ends
    // that round once the height is right.
    if (height != this->height())
        setFixedHeight(height);
}

QVariant MarkdownView::loadResource(int type, const QUrl &name)
{
    // Only images are served, and only through MarkdownImages, so an address that is not http or
    // https shows the failed box.
    if (type != QTextDocument::ImageResource)
        return {};
    return m_images->picture(name, imageWidth());
}

// A picture may take 70 % of the window's width, but no more than the text has: in a window 1000
// wide with 492 for the text, 700 becomes 492. A text width of 100 or less is ignored.
int MarkdownView::imageWidth() const
{
    int width = int(0.7 * window()->width());
    // Inside a narrower view the picture keeps to the text's width.
    const int textWidth = viewport()->width() - 2 * int(document()->documentMargin());
    if (textWidth > 100)
        width = std::min(width, textWidth);
    return width;
}

void MarkdownView::showPicture(const QUrl &url)
{
    document()->addResource(QTextDocument::ImageResource, url, m_images->picture(url, imageWidth()));
    // The new picture can differ in height from the box shown before, so the text is laid out
    // again before the view is fitted to it.
    document()->markContentsDirty(0, document()->characterCount());
    fitToContent();
    viewport()->update();
}

void MarkdownView::follow(const QUrl &url)
{
    const QString scheme = url.scheme();
    if (scheme == copyScheme) {
        const QString code = m_codes.value(url.path().toInt());
        QGuiApplication::clipboard()->setText(code);
        Q_EMIT codeCopied(code);
        return;
    }
    // A link handler, when set, gets every link but the copy ones, whatever the scheme. Without
    // one, web and mail addresses go to the desktop and other links do nothing.
    if (m_linkHandler)
        m_linkHandler(url);
    else if (scheme == u"http" || scheme == u"https" || scheme == u"mailto")
        QDesktopServices::openUrl(url);
}

} // namespace hl

#include "moc_markdown_view.cpp"
