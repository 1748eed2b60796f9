/*
 * Builds a column of source cards once, in the constructor, from its own copy of the answer's
 * data. Each non-empty group of sources gets a heading and its cards; sources that fail isShown
 * yield no card. A click on a card starts a coroutine that opens the address, and a failure there
 * is thrown as an exception and reported through spawn. Closing is left to the callback handed in.
 */
#include "features/chat/views/url_references_panel.h"

#include "base/error/app_exception.h"
#include "features/chat/views/clickable_card.h"
#include "features/chat/views/elided_lines.h"
#include "features/chat/views/external_link.h"
#include "features/chat/views/reference_panel_frame.h"
#include "ui/spawn_shown.h"
#include "ui/theme_style.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace hl {

namespace {

constexpr int snippetLines = 3;
// Used for the card's margins and again for the width its snippet is cut to, so the two stay in
// step.
constexpr int cardPadding = 12;

// Matches the whole text in any case: "Error" counts, "Error 404" does not.
bool saysError(const QString &text)
{
    return text.toLower() == u"error";
}

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("urlSectionTitle"));
    QFont font = label->font();
    font.setPixelSize(13);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::excerptText}));
    return label;
}

} // namespace

UrlReferencesPanel::UrlReferencesPanel(ChatResponse urlData, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_urlData(std::move(urlData)), m_onClose(std::move(onClose))
{
    setFixedWidth(panelWidth);
    QVBoxLayout *list = buildReferencePanelFrame(
        this, QStringLiteral("urlReferencesPanel"), QStringLiteral("참고문헌"),
        [this] {
            if (m_onClose)
                m_onClose();
        },
        QStringLiteral("urlCards"));
    if (!m_urlData.referencedUrls.isEmpty()) {
        addSection(list, QStringLiteral("인용된 출처"), m_urlData.referencedUrls);
        list->addSpacing(24);
    }
    if (!m_urlData.searchResultUrls.isEmpty())
        addSection(list, QStringLiteral("검색 결과"), m_urlData.searchResultUrls);
    // The stretch takes the spare height, so the cards stay together at the top.
    list->addStretch(1);
}

bool UrlReferencesPanel::isShown(const UrlInfo &source)
{
    return !source.title.isEmpty() && !saysError(source.title) && !source.url.isEmpty();
}

void UrlReferencesPanel::addSection(QVBoxLayout *list, const QString &title, const QList<UrlInfo> &sources)
{
    list->addWidget(sectionTitle(title, list->parentWidget()));
    for (const UrlInfo &source : sources) {
        if (QWidget *card = _buildUrlCard(source))
            list->addWidget(card);
    }
}

QWidget *UrlReferencesPanel::_buildUrlCard(const UrlInfo &source)
{
    // Null tells addSection to leave this source out.
    if (!isShown(source))
        return nullptr;
    auto *card = new ClickableCard(this);
    card->setProperty("url", source.url);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(cardPadding, 10, cardPadding, 10);
    column->setSpacing(4);
    auto *title = new QLabel(source.title, card);
    title->setObjectName(QStringLiteral("urlTitle"));
    title->setWordWrap(true);
    QFont bold = title->font();
    bold.setPixelSize(14);
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    if (!source.snippet.isEmpty() && !saysError(source.snippet)) {
        auto *snippet = new QLabel(card);
        snippet->setObjectName(QStringLiteral("urlSnippet"));
        QFont small = snippet->font();
        small.setPixelSize(12);
        snippet->setFont(small);
        snippet->setStyleSheet(theme::styleSheet(QStringLiteral("color: %1;"), {theme::excerptText}));
        // The text is cut beforehand to three lines at the width the card leaves it: 300 less 24
        // of padding and 4 to spare is 272, less the list's margin on both sides. The cut uses the
        // same font as the label, or the lines would break elsewhere.
        snippet->setText(elidedLines(source.snippet, small,
                                     panelWidth - 2 * referenceCardsMargin - 2 * cardPadding - 4,
                                     snippetLines));
        column->addWidget(snippet);
    }
    // The address is copied into the handler, so a click does not rely on the reference `source`.
    // The QPointer turns null if the panel is deleted while the task is pending.
    connect(card, &ClickableCard::clicked, this, [url = source.url, shownIn = QPointer<QWidget>(this)] {
        spawn(shownIn, _launchUrl(url), QStringLiteral("Error launching URL: "),
              QStringLiteral("링크를 열지 못했습니다. 다시 시도해 주세요."));
    });
    return card;
}

// Takes the address by value because a coroutine keeps a reference parameter only as a reference.
// Being static, it does not touch the panel, which may be gone. The exception travels in the task,
// not out of the call itself.
QCoro::Task<void> UrlReferencesPanel::_launchUrl(QString url)
{
    if (!openExternalLink(QUrl(url)))
        throw AppException(QStringLiteral("Could not launch ") + url);
    co_return;
}

} // namespace hl

#include "moc_url_references_panel.cpp"
