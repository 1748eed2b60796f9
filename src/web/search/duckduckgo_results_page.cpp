/*
 * Turns the HTML of a results page into a list of hits and the form fields that lead to the next
 * page. parse() takes each result block, unwraps its link and only then tests for ads, because
 * part of that test looks at the unwrapped address. The next-page form is looked up separately,
 * over the whole document.
 */
#include "web/search/duckduckgo_results_page.h"

#include "web/html/html_document.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace hl::web {

namespace {

QString squeezed(const QString &text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QString out = text;
    out.replace(whitespace, QStringLiteral(" "));
    return out.trimmed();
}

// Either sign is enough: the class of the result block, or a target that starts with one of the
// two listed addresses.
bool isAd(const HtmlNode &result, const QString &href)
{
    return result.className().contains(QLatin1String("result--ad")) ||
           href.startsWith(QLatin1String("https://duckduckgo.com/y.js")) ||
           href.startsWith(QLatin1String("http://www.google.com/search?q="));
}

// Takes the first navigation form whose submit button reads "next" in any letter case, which
// passes over a form for going back. No such form gives an empty list.
QList<std::pair<QString, QString>> findNextPageForm(const HtmlDocument &document)
{
    for (const HtmlNode &form : document.querySelectorAll(QStringLiteral(".nav-link form"))) {
        const HtmlNode submit = form.querySelector(QStringLiteral("input[type=\"submit\"]"));
        if (submit.isNull() ||
            submit.attribute(QStringLiteral("value")).value_or(QString()).toLower() != u"next")
            continue;
        QList<std::pair<QString, QString>> fields;
        // Only inputs with a name are selected, which is what makes dereferencing the name valid.
        // A missing value is kept as an empty one.
        for (const HtmlNode &input : form.querySelectorAll(QStringLiteral("input[name]")))
            fields.append({*input.attribute(QStringLiteral("name")),
                           input.attribute(QStringLiteral("value")).value_or(QString())});
        return fields;
    }
    return {};
}

} // namespace

QString DuckDuckGoResultsPage::unwrapRedirect(const QString &href)
{
    const QUrl url = QUrl(href.startsWith(QLatin1String("//")) ? u"https:" + href : href);
    if (url.host().endsWith(QLatin1String("duckduckgo.com")) && url.path() == u"/l/") {
        const QString target = QUrlQuery(url).queryItemValue(QStringLiteral("uddg"), QUrl::FullyDecoded);
        if (!target.isEmpty())
            return target;
    }
    return href.startsWith(QLatin1String("//")) ? u"https:" + href : href;
}

DuckDuckGoResultsPage DuckDuckGoResultsPage::parse(const QString &html)
{
    const HtmlDocument document = HtmlDocument::parse(html);
    DuckDuckGoResultsPage page;
    for (const HtmlNode &result : document.querySelectorAll(QStringLiteral("div.result"))) {
        const HtmlNode link = result.querySelector(QStringLiteral("a.result__a"));
        if (link.isNull())
            continue;
        const QString href =
            unwrapRedirect(link.attribute(QStringLiteral("href")).value_or(QString()).trimmed());
        if (href.isEmpty() || isAd(result, href))
            continue;
        // A hit without a snippet is kept, with an empty body.
        const HtmlNode snippet = result.querySelector(QStringLiteral(".result__snippet"));
        page.hits.append(
            {squeezed(link.text()), href, snippet.isNull() ? QString() : squeezed(snippet.text())});
    }
    page.nextPageForm = findNextPageForm(document);
    return page;
}

} // namespace hl::web
