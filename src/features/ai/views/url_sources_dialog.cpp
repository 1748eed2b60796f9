/*
 * Lists a web answer's pages as cards in a scrolling column, cited pages first and search results
 * after, leaving out a section whose list is empty. Titles and snippets are cut to a line limit
 * before they reach their labels, because the labels themselves just wrap. A click on a card
 * passes its address to openLink, which hands it to the desktop or reports it in a message bar.
 */
#include "features/ai/views/url_sources_dialog.h"

#include "features/ai/view_models/answer_links.h"
#include "features/ai/views/source_card.h"
#include "ui/message_bar.h"
#include "ui/theme_colors.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace hl {

namespace {

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(15);
    font.setBold(true);
    label->setFont(font);
    return label;
}

// At most `lines` lines of `text` at `width`, the last one ending in an ellipsis when cut.
QString clipped(const QString &text, const QFontMetrics &metrics, int width, int lines)
{
    // The height of 100000 is just room to lay the text out, so the returned height tells how much
    // the wrapped text needs.
    const QRect all = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
    if (all.height() <= metrics.lineSpacing() * lines)
        return text;
    QString cut = text;
    // Drops about a twentieth of the text per pass, and at least one character: 200 characters
    // lose 10, 30 lose 1. The minimum keeps short texts shrinking, so the loop ends even when
    // nothing fits, leaving the ellipsis alone.
    while (!cut.isEmpty() &&
           metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, cut + u'…').height() >
               metrics.lineSpacing() * lines)
        cut.chop(std::max<qsizetype>(1, cut.size() / 20));
    return cut + u'…';
}

} // namespace

UrlSourcesDialog::UrlSourcesDialog(const ChatResponse &urlData, QWidget *parent)
    : SourceDialog(QStringLiteral("Web Search Sources"), ChatIcon::Globe, theme::webSearchMode,
                   QSize(500, 600), parent)
{
    QVBoxLayout *column = addScrollingColumn(8);
    if (!urlData.referencedUrls.isEmpty()) {
        column->addWidget(heading(QStringLiteral("📝 Referenced URLs"), this));
        for (const UrlInfo &url : urlData.referencedUrls)
            column->addWidget(_buildUrlCard(url));
        column->addSpacing(24);
    }
    if (!urlData.searchResultUrls.isEmpty()) {
        column->addWidget(heading(QStringLiteral("🔍 Search Results"), this));
        for (const UrlInfo &url : urlData.searchResultUrls)
            column->addWidget(_buildUrlCard(url));
    }
    // Takes up the spare height so that a few cards stay together at the top.
    column->addStretch(1);
}

void UrlSourcesDialog::openLink(QWidget *context, const QString &url)
{
    // Strict parsing rejects malformed addresses instead of repairing them, so they end in the
    // first message.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) {
        showMessageBar(context, QStringLiteral("Invalid URL: ") + url);
        return;
    }
    // isOpenable comes first, so an address it refuses is not given to the desktop; a refusal and
    // a failed launch share one message.
    if (!AnswerLinks::isOpenable(parsed) || !QDesktopServices::openUrl(parsed))
        showMessageBar(context, QStringLiteral("Could not launch ") + url);
}

QWidget *UrlSourcesDialog::_buildUrlCard(const UrlInfo &url)
{
    const QString address = url.url;
    // The lambda keeps its own copy of the address, since the UrlInfo belongs to the response
    // given to the constructor and may be gone by the time of a click.
    auto *card = new SourceCard(theme::divider, [this, address] { openLink(this, address); });
    card->setObjectName(QStringLiteral("sourceCard"));
    card->setProperty("url", address);
    constexpr int textWidth = 400;

    auto *icon = new QLabel(card);
    icon->setPixmap(chatIcon(ChatIcon::Link, theme::blue).pixmap(16, 16));
    auto *title = new QLabel(card);
    title->setObjectName(QStringLiteral("urlTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme::blue.name()));
    const QString titleText = url.title.isEmpty() ? QStringLiteral("Untitled") : url.title;
    // Measured with the bold font the label was just given, as metrics of another font would put
    // the line breaks elsewhere.
    title->setText(clipped(titleText, QFontMetrics(bold), textWidth, 2));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(title, 1);
    card->column()->addLayout(row);

    if (!url.snippet.isEmpty()) {
        auto *snippet = new QLabel(card);
        snippet->setWordWrap(true);
        snippet->setText(clipped(url.snippet, snippet->fontMetrics(), textWidth, 3));
        card->column()->addWidget(snippet);
    }
    auto *domain = new QLabel(AnswerLinks::_extractDomain(url.url), card);
    domain->setObjectName(QStringLiteral("urlDomain"));
    QFont small = domain->font();
    small.setPixelSize(11);
    domain->setFont(small);
    domain->setStyleSheet(QStringLiteral("color: %1;").arg(theme::hint.name()));
    card->column()->addWidget(domain);
    return card;
}

} // namespace hl

#include "moc_url_sources_dialog.cpp"
