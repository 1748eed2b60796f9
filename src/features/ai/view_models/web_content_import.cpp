/*
 * Takes web search results into a page's own list and then fetches their pages into the shared web
 * content store. The two functions are independent: listWebResults compares against the list it is
 * given, extractAndAddWebContents against the store. The second is a coroutine that suspends at
 * each page, so it checks after each wait that the container still exists. The addresses it
 * returns can go to extractionFailureText for the message to the user.
 */
#include "features/ai/view_models/web_content_import.h"

#include "base/error/error_text.h"
#include "base/log/console.h"
#include "base/state/provider_container.h"
#include "features/ai/view_models/web_content_notifier.h"
#include "websearch/web_page_content.h"
#include "websearch/web_search_service.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <algorithm>
#include <exception>

namespace hl {

void listWebResults(QList<WebSearchResult> &listed, const QList<WebSearchResult> &results)
{
    printLine(QStringLiteral("🔍 웹 검색 결과 받음: %1개").arg(results.size()));
    for (const WebSearchResult &result : results) {
        printLine(QStringLiteral("  - URL: ") + result.url);
        if (result.url.isEmpty())
            continue;
        // The search covers entries appended earlier in this loop too: with a listed and results
        // a, b, b, the list ends as a, b.
        const bool known = std::any_of(listed.cbegin(), listed.cend(),
                                       [&](const WebSearchResult &entry) { return entry.url == result.url; });
        if (known) {
            printLine(QStringLiteral("    ❌ 이미 존재함"));
            continue;
        }
        listed.append(result);
        printLine(QStringLiteral("    ✅ 추가됨"));
    }
    printLine(QStringLiteral("📊 현재 총 %1개 결과").arg(listed.size()));
}

QCoro::Task<QStringList> extractAndAddWebContents(ProviderContainer &providers,
                                                  QList<WebSearchResult> results)
{
    QStringList failed;
    // The reference cannot tell when the container is destroyed, but the QPointer turns null, so
    // it is tested before providers is used again after a wait.
    const QPointer<ProviderContainer> alive(&providers);
    printLine(QStringLiteral("🔄 _extractAndAddWebContents 시작: %1개 결과 처리").arg(results.size()));
    WebSearchService service(providers);
    QSet<QString> known;
    for (const WebPageContent &page : providers.read(webContentProvider))
        known.insert(page.url);
    printLine(QStringLiteral("📋 기존 URL 개수: %1").arg(known.size()));
    for (const WebSearchResult &result : std::as_const(results)) {
        // The container may go while a page is fetched (the app quitting): nothing is left to add to.
        if (!alive)
            co_return failed;
        printLine(QStringLiteral("🌐 처리 중인 URL: ") + result.url);
        if (result.url.isEmpty() || known.contains(result.url)) {
            printLine(QStringLiteral("⏭️ URL 스킵됨 (비어있음 또는 이미 존재): ") +
                      result.url);
            continue;
        }
        try {
            printLine(QStringLiteral("📥 웹 콘텐츠 추출 시작: ") + result.url);
            const WebPageContent page = co_await service.extractWebPageContent(result.url);
            // The container may have gone during the await, and the lines below would use it.
            if (!alive)
                co_return failed;
            printLine(QStringLiteral("✅ 웹 콘텐츠 추출 성공: ") + page.title);
            providers.notifier(webContentProvider)->addWebContent(page);
            printLine(QStringLiteral("💾 Provider에 콘텐츠 추가 완료"));
        } catch (...) {
            // The exception can be read only inside this handler. The loop then goes on with the
            // next result.
            printWarning(QStringLiteral("❌ 웹 콘텐츠 추출 실패: %1, 오류: %2")
                             .arg(result.url, errorText(std::current_exception())));
            failed.append(result.url);
        }
    }
    // A failed last page goes through the catch and skips the check after the await, so the
    // container is tested once more before the store is read.
    if (!alive)
        co_return failed;
    printLine(
        QStringLiteral("🏁 최종 Provider 콘텐츠 개수: %1").arg(providers.read(webContentProvider).size()));
    co_return failed;
}

QString extractionFailureText(const QStringList &failedUrls)
{
    // For the addresses a and b this gives "웹 페이지 2개를 가져오지 못했습니다: a, b". An empty list would still
    // give a sentence, with 0.
    return QStringLiteral("웹 페이지 %1개를 가져오지 못했습니다: ").arg(failedUrls.size()) +
           failedUrls.join(QStringLiteral(", "));
}

} // namespace hl
