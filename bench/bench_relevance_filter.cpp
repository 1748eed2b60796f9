// The web context of one chat question is filtered from the pages the user added: this measures both
// ways over 150,000 characters of mixed Korean and English Markdown (15 pages of 10,000, a heading
// about every 600 characters).
#include "websearch/web_content_filter_service.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Times two routes from the same question and pages to one context string. Both benchmarks build
// their input before the timed loop, so generating text is not measured, and each hands only the
// length of the result to the benchmark library. One route picks sections and then joins them in a
// second call, the other does its work in a single call.
constexpr int pageCount = 15;
constexpr qsizetype pageLength = 10000;

QList<hl::WebPageContent> pages()
{
    const QStringList vocabulary{
        QStringLiteral("서울의"),      QStringLiteral("날씨는"), QStringLiteral("weather"),
        QStringLiteral("forecast"),    QStringLiteral("기온이"), QStringLiteral("오늘"),
        QStringLiteral("rain"),        QStringLiteral("맑음"),   QStringLiteral("부산에서"),
        QStringLiteral("temperature"), QStringLiteral("the"),    QStringLiteral("and"),
        QStringLiteral("여행"),        QStringLiteral("guide"),  QStringLiteral("湿度"),
        QStringLiteral("바람이"),
    };
    // The generator starts from the same seed on every call, so both benchmarks get identical
    // pages.
    std::mt19937 random(7);
    std::uniform_int_distribution<qsizetype> pick(0, vocabulary.size() - 1);
    QList<hl::WebPageContent> result;
    for (int p = 0; p < pageCount; ++p) {
        QString markdown;
        int section = 0;
        while (markdown.size() < pageLength) {
            markdown += u"## " + vocabulary.at(pick(random)) + u' ' + QString::number(++section) + u'\n';
            QString paragraph;
            // Stops at the first length of 580 or more; with the longest word at 11 characters
            // plus a space, a paragraph ends at 591 at most.
            while (paragraph.size() < 580)
                paragraph += vocabulary.at(pick(random)) + u' ';
            markdown += paragraph + u"\n\n";
        }
        // Whole sections overshoot the limit, so the 17th is cut short; the byte count in
        // sectionFilter relies on this exact length.
        markdown.truncate(pageLength);
        hl::WebPageContent page;
        page.url = u"https://example.com/" + QString::number(p);
        page.title = vocabulary.at(pick(random)) + u' ' + vocabulary.at(pick(random));
        page.content = markdown;
        page.markdown = markdown;
        result.append(page);
    }
    return result;
}

// All words but one also occur in the vocabulary, so matches are spread over the pages.
const QString question = QStringLiteral("오늘 서울의 날씨는 어때? weather forecast");

void sectionFilter(benchmark::State &state)
{
    const QList<hl::WebPageContent> input = pages();
    for (auto _ : state) {
        const QString context = hl::WebContentFilterService::sectionsToContext(
            hl::WebContentFilterService::filterWebContents(question, input));
        benchmark::DoNotOptimize(context.size());
    }
    // 15 pages of 10,000 two-byte characters give 300,000 bytes per iteration; titles and the
    // second copy of the text are not counted.
    state.SetBytesProcessed(state.iterations() * pageCount * pageLength * qsizetype(sizeof(QChar)));
}

void wholeDocuments(benchmark::State &state)
{
    const QList<hl::WebPageContent> input = pages();
    for (auto _ : state) {
        const QString context = hl::WebContentFilterService::filterAndCombineFullDocuments(question, input);
        benchmark::DoNotOptimize(context.size());
    }
}

} // namespace

BENCHMARK(sectionFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(wholeDocuments)->Unit(benchmark::kMillisecond);
