/*
 * Holds the gathered web pages as a list that is copied, changed and assigned back through
 * setState.
 */
#include "features/ai/view_models/web_content_notifier.h"

namespace hl {

QList<WebPageContent> WebContentNotifier::build()
{
    return {};
}

void WebContentNotifier::addWebContent(const WebPageContent &content)
{
    QList<WebPageContent> contents = state();
    // No URL is compared here, so a page added twice has two entries, and removal by its URL takes
    // out both.
    contents.append(content);
    setState(std::move(contents));
}

void WebContentNotifier::removeWebContentByUrl(const QString &url)
{
    QList<WebPageContent> contents = state();
    contents.removeIf([&url](const WebPageContent &content) { return content.url == url; });
    setState(std::move(contents));
}

void WebContentNotifier::clearWebContents()
{
    setState({});
}

const NotifierProvider<WebContentNotifier> webContentProvider;

} // namespace hl

#include "moc_web_content_notifier.cpp"
