/*
 * Answers one question in a fixed sequence: make the model, search, read the first pages, narrow
 * them to what fits the question, stream the model's reply, then list the sources. Progress and
 * text go out through the events as they come, while the result gathers the same answer for the
 * caller to store. A failure that ends the work early sends an error event and returns nothing.
 */
#include "webchat/web_search_answer.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "llm/messages/prompt_value.h"
#include "llm/providers/llm_endpoints.h"
#include "llm/providers/provider_model_factory.h"
#include "websearch/web_content_filter_service.h"
#include "websearch/web_search_service.h"

#include <QJsonObject>
#include <QSet>

#include <QCoroAsyncGenerator>

namespace hl::localbackend {

namespace {

// Pages read for one answer, and how much of a page stands in when no part matches the question.
constexpr int pagesRead = 3;
constexpr int unfilteredPageCharacters = 4000;

const QString systemPrompt = QStringLiteral(
    "You answer the user's question from the web pages below. Use only what they say, cite the pages you "
    "rely on by their title, and say so when they do not answer the question. Answer in the language of the "
    "question, in Markdown.");

QJsonObject urlInfo(const QString &title, const QString &url, const QString &snippet)
{
    return {
        {QStringLiteral("title"), title}, {QStringLiteral("url"), url}, {QStringLiteral("snippet"), snippet}};
}

// The parts of the pages that match the question; whole pages, cut short, when none does.
QString pageContext(const QString &question, const QList<WebPageContent> &pages, QSet<QString> &usedUrls)
{
    // usedUrls is filled alongside the context, with the addresses of just those pages whose text
    // goes into the prompt.
    const QList<MarkdownSection> sections = WebContentFilterService::filterWebContents(question, pages);
    if (!sections.isEmpty()) {
        for (const MarkdownSection &section : sections)
            usedUrls.insert(section.url);
        return WebContentFilterService::sectionsToContext(sections);
    }
    QStringList parts;
    for (const WebPageContent &page : pages) {
        usedUrls.insert(page.url);
        // Each page is headed by its title, which the system prompt asks the model to cite, and
        // its address.
        parts << u"## " + page.title + u"\n" + page.url + u"\n\n" +
                     page.markdown.left(unfilteredPageCharacters);
    }
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace

// The events are held by reference across every wait, so the caller must keep them alive until
// this coroutine has finished.
QCoro::Task<std::optional<WebSearchAnswerResult>> answerFromTheWeb(WebChatRequest request,
                                                                   WebChatEvents &events)
{
    const llm::ChatModelOptions options{request.modelName, 0.3};
    // The model services' addresses as this process is configured (its environment and `.env`).
    const llm::LlmEndpoints endpoints;
    // Made before the search, so that an unknown provider is refused without any web traffic.
    const std::unique_ptr<llm::ChatModel> model =
        llm::chatModelForProvider(endpoints, request.provider, request.apiKey, options);
    if (!model) {
        events.error(u"Unsupported provider: " + request.provider);
        co_return std::nullopt;
    }

    events.progress(1, QStringLiteral("web_search"), QStringLiteral("웹에서 검색하는 중"),
                    {{QStringLiteral("queries"), QJsonArray{request.message}}});
    // No backend client here: the search goes without the proxy the app's backend would hand out.
    ProviderContainer providers;
    WebSearchService search(providers);
    QList<WebSearchResult> hits;
    try {
        const QString query = request.message.trimmed();
        hits = co_await search.performWebSearch(query);
    } catch (...) {
        events.error(errorText(std::current_exception()));
        co_return std::nullopt;
    }

    QJsonArray toRead;
    for (const WebSearchResult &hit : std::as_const(hits)) {
        // Only the first hits are read, and a page that fails is not replaced: with eight hits and
        // the second unreadable, the answer rests on the first and third.
        if (toRead.size() < pagesRead)
            toRead.append(hit.url);
    }
    events.progress(2, QStringLiteral("extract_content"), QStringLiteral("웹 페이지를 읽는 중"),
                    {{QStringLiteral("urls"), toRead}});
    QList<WebPageContent> pages;
    for (const QJsonValue &url : std::as_const(toRead)) {
        try {
            const QString address = url.toString();
            const WebPageContent page = co_await search.extractWebPageContent(address);
            pages.append(page);
        } catch (...) {
            // A page that cannot be read leaves the others to answer from.
            printWarning(u"Web chat: skipped " + url.toString() + u": " +
                         errorText(std::current_exception()));
        }
    }

    QSet<QString> usedUrls;
    // Outside the try blocks of this function: an exception here reaches the caller, which reports
    // it as an error event.
    const QString context = pageContext(request.message, pages, usedUrls);
    const llm::PromptValue prompt{llm::ChatMessage::system(systemPrompt + u"\n\n" + context),
                                  llm::ChatMessage::human(request.message)};
    WebSearchAnswerResult result;
    try {
        QCoro::AsyncGenerator<QString> pieces = model->stream(prompt);
        QCORO_FOREACH(const QString &piece, pieces)
        {
            // Each piece is both kept and sent, so the stored answer equals the text events joined
            // in order.
            result.answer += piece;
            events.text(piece);
        }
    } catch (...) {
        // Pieces already sent stay with the reader, but the partial answer is dropped and no
        // source list follows.
        events.error(errorText(std::current_exception()));
        co_return std::nullopt;
    }

    for (const WebSearchResult &hit : std::as_const(hits)) {
        const QJsonObject source = urlInfo(hit.title, hit.url, hit.snippet);
        result.searchResultUrls.append(source);
        // Referenced means that the page's text was given to the model, not that the reply cites
        // it. The addresses are compared as exact text, and the sources keep the order of the
        // search hits.
        if (usedUrls.contains(hit.url))
            result.referencedUrls.append(source);
    }
    events.urls({{QStringLiteral("referenced_urls"), result.referencedUrls},
                 {QStringLiteral("search_result_urls"), result.searchResultUrls}});
    co_return result;
}

} // namespace hl::localbackend
