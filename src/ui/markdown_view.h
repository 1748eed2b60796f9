#pragma once

#include <QHash>
#include <QTextBrowser>

#include <functional>


namespace hl {

class CodeHighlighter;
class MarkdownImages;

// Read-only Markdown (GitHub dialect: tables, task lists, fenced code) in a scrolling view. Links open
// in the browser only when they are http, https or mailto addresses; anything else in a document is
// not followed. Images are fetched only from http and https addresses (never a local file), shown 0.7
// of the window wide and at most 500 high, with a progress box while they load and an error box when
// they cannot. Fenced code is coloured in the Atom One Light scheme, and a block that names its
// language gets a header with the label and a copy link.
class MarkdownView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit MarkdownView(QWidget *parent = nullptr);
    ~MarkdownView() override;

    void setMarkdownText(const QString &markdown);
    // Rewrites the Markdown before it is laid out.
    void setBlockTransform(std::function<QString(const QString &)> transform)
    {
        m_transform = std::move(transform);
    }
    // Takes over the links of the text (not the code blocks' copy links): the handler decides how a
    // tapped link opens and what the user is told when it cannot.
    void setLinkHandler(std::function<void(const QUrl &)> handler) { m_linkHandler = std::move(handler); }
    // False when the text gave an empty document although it was not blank.
    bool rendered() const { return m_rendered; }

    // Grows with its document instead of scrolling (for views inside a scrolling list).
    void setFitsContent(bool fits);

    QSize sizeHint() const override;

    MarkdownImages *images() const { return m_images; }

Q_SIGNALS:
    // The code of a block was put on the clipboard by its header's copy link.
    void codeCopied(const QString &code);

protected:
    // Documents come from outside: an image path in one must never read a local file, so images come
    // from the web only.
    QVariant loadResource(int type, const QUrl &name) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow(const QUrl &url);
    // Frames the tables and code blocks, and heads the labelled code blocks.
    void decorate();
    void addCodeHeader(int position, const QString &language);
    void clearDocument();
    void fitToContent();
    int imageWidth() const;
    void showPicture(const QUrl &url);

    bool m_rendered = true;
    bool m_fitsContent = false;
    std::function<QString(const QString &)> m_transform;
    std::function<void(const QUrl &)> m_linkHandler;
    CodeHighlighter *m_highlighter;
    MarkdownImages *m_images;
    // The code of each copy link, by the link's number.
    QHash<int, QString> m_codes;
    int m_nextCode = 0;
};

} // namespace hl
