#pragma once

#include <QTextBrowser>

namespace hl {

// Read-only Markdown (GitHub dialect) in a scrolling view. Links open in the browser only when they
// are http, https or mailto addresses; anything else in a document is not followed, and no resource
// (image) is loaded.
class MarkdownView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit MarkdownView(QWidget *parent = nullptr);

    void setMarkdownText(const QString &markdown);
    // False when the text gave an empty document although it was not blank.
    bool rendered() const { return m_rendered; }

protected:
    // Documents come from outside: an image path in one must never read a local file.
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void follow(const QUrl &url);

    bool m_rendered = true;
};

} // namespace hl
