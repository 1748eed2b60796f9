/*
 * Assembles a results page from string templates: an ad, the organic hits, then the paging forms,
 * wrapped in the page frame. Whether each part appears depends on the offset, the hits and the
 * next-page flag. Queries are HTML-escaped wherever they are inserted, while hit titles and
 * snippets go in as ready markup.
 */
#include "support/web_fakes/duckduckgo_page_html.h"

#include <QUrl>

namespace hl::test {

namespace {

QString redirectLink(const QString &url)
{
    return u"//duckduckgo.com/l/?uddg=" + QString::fromLatin1(QUrl::toPercentEncoding(url)) +
           u"&amp;rut=4f1b0c5d";
}

// The first arg() call fills label and query together; the next two fill the lowest markers left,
// so an offset of 10 gives s=10 and dc=11.
QString pagingForm(const QString &label, const QString &query, int offset)
{
    return QStringLiteral(R"(<div class="nav-link">
<form action="/html/" method="post">
<input type="submit" class='btn btn--alt' value="%1" />
<input type="hidden" name="q" value="%2" />
<input type="hidden" name="s" value="%3" />
<input type="hidden" name="nextParams" value="" />
<input type="hidden" name="v" value="l" />
<input type="hidden" name="o" value="json" />
<input type="hidden" name="dc" value="%4" />
<input type="hidden" name="api" value="d.js" />
<input type="hidden" name="vqd" value="4-203948572093847520938475" />
<input name="kl" value="wt-wt" type="hidden" />
</form>
</div>
)")
        .arg(label, query.toHtmlEscaped())
        .arg(offset)
        .arg(offset + 1);
}

// All four values go through one arg() call, which does not rescan inserted text. With chained
// calls, the "%3A" of an encoded link would be taken for marker %3.
QString result(const FakeSearchHit &hit)
{
    const QString link = redirectLink(hit.url);
    return QStringLiteral(R"(<div class="result results_links results_links_deep web-result ">
  <div class="links_main links_deep result__body">
    <h2 class="result__title">
      <a rel="nofollow" class="result__a" href="%1">%2</a>
    </h2>
    <div class="result__extras">
      <div class="result__extras__url">
        <span class="result__icon"><a rel="nofollow" href="%1"><img class="result__icon__img" width="16" height="16" alt="" src="//external-content.duckduckgo.com/ip3/example.ico" name="i15" /></a></span>
        <a class="result__url" href="%1">%3</a>
      </div>
    </div>
    <a class="result__snippet" href="%1">%4</a>
    <div class="clear"></div>
  </div>
</div>
)")
        .arg(link, hit.titleHtml, QUrl(hit.url).host(), hit.snippetHtml);
}

// Shares the title and snippet classes with organic hits; what sets it apart is the result--ad
// class and links to y.js instead of the redirect.
const QString adResult = QStringLiteral(R"(<div class="result results_links results_links_deep result--ad ">
  <div class="links_main links_deep result__body">
    <h2 class="result__title">
      <a rel="nofollow" class="result__a" href="https://duckduckgo.com/y.js?ad_domain=shop.example&amp;ad_provider=bingv7aa&amp;u3=x">Sponsored: buy it</a>
    </h2>
    <a class="result__snippet" href="https://duckduckgo.com/y.js?ad_domain=shop.example">Best prices</a>
  </div>
</div>
)");

} // namespace

QString duckDuckGoResultsPage(const QString &query, const QList<FakeSearchHit> &hits, int offset,
                              bool hasNextPage)
{
    QString body;
    // An empty first page gets no ad, only the "No results." note.
    if (offset == 0 && !hits.isEmpty())
        body += adResult;
    for (const FakeSearchHit &hit : hits)
        body += result(hit);
    if (hits.isEmpty())
        body += QStringLiteral("<div class=\"no-results\">No results.</div>\n");
    // Steps back 10 hits but not below zero: offset 20 leads to 10, and offset 5 to 0.
    if (offset > 0)
        body += pagingForm(QStringLiteral("Previous"), query, std::max(0, offset - 10));
    // Continues after the hits shown, leaving the ad out of the count: offset 10 with 10 hits
    // leads to 20.
    if (hasNextPage)
        body += pagingForm(QStringLiteral("Next"), query, offset + int(hits.size()));
    return u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\">\n<html>\n<head>\n"
           u"<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">\n<title>" +
           query.toHtmlEscaped() +
           u" at DuckDuckGo</title>\n</head>\n<body>\n<div class=\"serp__results\">\n<div id=\"links\" "
           u"class=\"results\">\n" +
           body + u"</div>\n</div>\n</body>\n</html>\n";
}

} // namespace hl::test
