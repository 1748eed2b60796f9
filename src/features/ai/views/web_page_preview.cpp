/*
 * Shows one page in a two-page stack, rendered Markdown at index 0 and plain text at index 1. The
 * buttons report clicks through signals and leave the body as it is; the owner keeps the chosen
 * mode and the shown page, and calls showPage again to make a change visible. A Markdown request
 * that renders nothing ends on the text page, with a warning label above the text.
 */
#include "features/ai/views/web_page_preview.h"

#include "ui/markdown_view.h"
#include "ui/theme_colors.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace hl {

WebPagePreview::WebPagePreview(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_url(new QLabel(this))
    , m_markdownButton(new QPushButton(QStringLiteral("MD"), this))
    , m_textButton(new QPushButton(QStringLiteral("TXT"), this))
    , m_body(new QStackedWidget(this))
    , m_markdown(new MarkdownView(this))
    , m_markdownWarning(
          new QLabel(QStringLiteral("마크다운 렌더링에 실패했습니다. 텍스트 모드로 표시됩니다."), this))
    , m_text(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("previewPane"));
    m_title->setObjectName(QStringLiteral("previewTitle"));
    m_title->setWordWrap(true);
    // Titles come from web pages, so markup in them is shown as typed and not interpreted.
    m_title->setTextFormat(Qt::PlainText);
    // Room for two text lines and 2 pixels more, so a long title can't push the page body down.
    m_title->setMaximumHeight(m_title->fontMetrics().lineSpacing() * 2 + 2);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_url->setObjectName(QStringLiteral("previewUrl"));
    m_url->setTextFormat(Qt::PlainText);
    m_url->setStyleSheet(QStringLiteral("color: %1;").arg(theme::hint.name()));

    m_markdownButton->setObjectName(QStringLiteral("markdownToggle"));
    m_textButton->setObjectName(QStringLiteral("textToggle"));
    // A button group is exclusive by default, so checking one mode unchecks the other.
    auto *modes = new QButtonGroup(this);
    for (QPushButton *button : {m_markdownButton, m_textButton}) {
        button->setCheckable(true);
        modes->addButton(button);
    }
    // clicked fires for user clicks but not for setChecked, so showPage can set the buttons
    // without emitting again the signal that led to it.
    connect(m_markdownButton, &QPushButton::clicked, this, [this] { Q_EMIT showMarkdownChanged(true); });
    connect(m_textButton, &QPushButton::clicked, this, [this] { Q_EMIT showMarkdownChanged(false); });
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("previewClose"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &WebPagePreview::closeRequested);

    m_markdown->setObjectName(QStringLiteral("previewMarkdown"));
    m_text->setObjectName(QStringLiteral("previewText"));
    m_markdownWarning->setObjectName(QStringLiteral("markdownWarning"));
    m_markdownWarning->setStyleSheet(QStringLiteral("color: %1;").arg(theme::messageOrange.name()));
    m_markdownWarning->setWordWrap(true);
    auto *textPage = new QWidget(this);
    auto *textLayout = new QVBoxLayout(textPage);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->addWidget(m_markdownWarning);
    textLayout->addWidget(m_text, 1);
    // Insertion order gives the indexes that showPage and its Markdown helper switch to.
    m_body->addWidget(m_markdown);
    m_body->addWidget(textPage);

    auto *header = new QHBoxLayout;
    header->addWidget(m_title, 1);
    header->addWidget(m_markdownButton);
    header->addWidget(m_textButton);
    header->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(m_url);
    layout->addWidget(m_body, 1);
}

void WebPagePreview::showPage(const WebPageContent &page, bool showMarkdown)
{
    m_title->setText(page.title);
    m_url->setText(page.url);
    m_markdownButton->setChecked(showMarkdown);
    m_textButton->setChecked(!showMarkdown);
    // Filled in both modes, because the Markdown path may fall back to this text.
    m_text->setPlainText(page.content);
    // Clears a warning left by an earlier page; a failed render shows it again.
    m_markdownWarning->hide();
    if (showMarkdown)
        _buildSafeMarkdownWrapper(page);
    else
        m_body->setCurrentIndex(1);
}

void WebPagePreview::_buildSafeMarkdownWrapper(const WebPageContent &page)
{
    // rendered() is asked after the new text is set, so that its answer concerns this page. The MD
    // button stays checked in the fallback, as it marks the requested mode.
    m_markdown->setMarkdownText(page.markdown);
    if (m_markdown->rendered()) {
        m_body->setCurrentIndex(0);
        return;
    }
    m_markdownWarning->show();
    m_body->setCurrentIndex(1);
}

} // namespace hl

#include "moc_web_page_preview.cpp"
