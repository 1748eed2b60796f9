#pragma once

#include "websearch/web_page_content.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTextBrowser;

namespace hl {

class MarkdownView;

// The web search dialog's preview of one extracted page: title, "MD"/"TXT" toggle, close button and
// address over the page as rendered Markdown or as plain text.
class WebPagePreview : public QWidget
{
    Q_OBJECT
public:
    explicit WebPagePreview(QWidget *parent = nullptr);

    void showPage(const WebPageContent &page, bool showMarkdown);

Q_SIGNALS:
    void showMarkdownChanged(bool showMarkdown);
    void closeRequested();

private:
    // Falls back to the plain text, under a warning, when the Markdown gives nothing to show.
    void _buildSafeMarkdownWrapper(const WebPageContent &page);

    QLabel *m_title;
    QLabel *m_url;
    QPushButton *m_markdownButton;
    QPushButton *m_textButton;
    QStackedWidget *m_body;
    MarkdownView *m_markdown;
    QLabel *m_markdownWarning;
    QTextBrowser *m_text;
};

} // namespace hl
