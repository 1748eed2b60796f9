/*
 * Feeds the static functions of WebContentFilterService small Korean and English inputs whose
 * results can be worked out by hand. The tests go from the inner steps outwards: normalising text,
 * extracting keywords, splitting markdown and scoring sections, then the two functions that turn
 * whole pages into kept sections or one context string. Small builders make the pages and
 * sections, and the tests of page choice read the URLs back out of the generated text. The class
 * has no fields, so no test depends on another.
 */
#include "support/test_registry.h"
#include "websearch/web_content_filter_service.h"

#include <QTest>

using hl::MarkdownSection;
using hl::WebContentFilterService;
using hl::WebPageContent;

namespace {

using Sections = QList<MarkdownSection>;
using Pages = QList<WebPageContent>;

// Puts the same text into content and markdown, so a result does not depend on which of the two
// the service reads.
WebPageContent page(const QString &url, const QString &title, const QString &markdown)
{
    WebPageContent result;
    result.url = url;
    result.title = title;
    result.content = markdown;
    result.markdown = markdown;
    return result;
}

MarkdownSection section(const QString &title, const QString &content, const QString &url = QString())
{
    return MarkdownSection{title, content, url};
}

QStringList titlesOf(const Sections &sections)
{
    QStringList titles;
    for (const MarkdownSection &s : sections)
        titles.append(s.title);
    return titles;
}

// Finds the sources in the order they were written, repeats included. The prefix is 8 UTF-16 units
// long (2 asterisks, 2 syllables, 2 asterisks, colon, space), so mid(8) leaves the bare URL;
// change both together.
QStringList urlsOf(const QString &context)
{
    QStringList urls;
    for (const QString &line : context.split(u'\n')) {
        if (line.startsWith(u"**출처**: "))
            urls.append(line.mid(8));
    }
    return urls;
}

} // namespace

namespace QTest {
// QCOMPARE calls this to print the values when a comparison fails. Qt Test frees the result with
// delete[], so it must be a qstrdup() copy and not a pointer into the temporary byte array.
template<>
char *toString(const MarkdownSection &s)
{
    return qstrdup(QStringLiteral("{%1 | %2 | %3}").arg(s.title, s.content, s.url).toUtf8().constData());
}
} // namespace QTest

// A slot ending in _data only fills the table for the slot of the same name, which Qt Test then
// runs once per row. QFETCH looks columns up by name and type at run time, so the two functions
// have to be changed together.
class WebContentFilterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows also fix the order of the steps: a question word at the start and one ending at the
    // end are matched on the untrimmed text, and trimming comes after. Were the text trimmed
    // first, 서울의 with a line feed would become 서울, and 왜 그래 with a leading blank would become 그래.
    void normalisesKoreanText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("particle 로") << QStringLiteral("서울로") << QStringLiteral("서울");
        QTest::newRow("particle with 서") << QStringLiteral("서울에서") << QStringLiteral("서울");
        QTest::newRow("particle with 까지") << QStringLiteral("서울에까지") << QStringLiteral("서울");
        QTest::newRow("까지 without a particle loses only 지")
            << QStringLiteral("부산까지") << QStringLiteral("부산까");
        QTest::newRow("으로 loses only its 로") << QStringLiteral("서울으로") << QStringLiteral("서울으");
        QTest::newRow("one ending only") << QStringLiteral("날씨는 어때요") << QStringLiteral("날씨는 어때");
        QTest::newRow("only the last word loses its particle")
            << QStringLiteral("서울의 날씨는") << QStringLiteral("서울의 날씨");
        QTest::newRow("particle before a final line feed stays")
            << QStringLiteral("서울의\n") << QStringLiteral("서울의");
        QTest::newRow("question word and mixed script")
            << QStringLiteral("누구 Hello WORLD는") << QStringLiteral("hello world");
        QTest::newRow("question word then ideographic space")
            << QStringLiteral("어떻게\u3000해") << QStringLiteral("해");
        QTest::newRow("leading blank keeps the question word")
            << QStringLiteral(" 왜 그래") << QStringLiteral("왜 그래");
        QTest::newRow("trailing no-break space trimmed")
            << QStringLiteral("Hello\u00A0") << QStringLiteral("hello");
        QTest::newRow("non-ASCII capitals lower-cased") << QStringLiteral("ÀBC가") << QStringLiteral("àbc");
        QTest::newRow("emoji before the particle") << QStringLiteral("x😀의") << QStringLiteral("x😀");
        QTest::newRow("empty") << QString() << QString();
    }
    void normalisesKoreanText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(WebContentFilterService::preprocessKoreanText(text), expected);
    }

    // Keywords come first from the normalised query, then from the lower-cased raw query, with
    // repeats left out. For "서울의 날씨는" the first pass gives 서울의 and 날씨; the second repeats 서울의 and
    // adds 날씨는.
    void extractsKeywords_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("normalised words first")
            << QStringLiteral("서울의 날씨는") << QStringList{"서울의", "날씨", "날씨는"};
        QTest::newRow("one-character words dropped")
            << QStringLiteral("GPT-4 모델은 뭐야") << QStringList{"gpt-4", "모델은", "뭐야"};
        QTest::newRow("repeats kept once") << QStringLiteral("C++ 기초  기초") << QStringList{"c++", "기초"};
        QTest::newRow("tab and ideographic space split")
            << QStringLiteral("ab\tcd\u3000ef") << QStringList{"ab", "cd", "ef"};
        QTest::newRow("only short words") << QStringLiteral("a b 가") << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void extractsKeywords()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QCOMPARE(WebContentFilterService::extractKoreanKeywords(query), expected);
    }

    void splitsIntoSections_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<Sections>("expected");

        const QString u = QStringLiteral("https://a.example");
        QTest::newRow("no heading") << QStringLiteral("plain\nmore\n")
                                    << Sections{section("(도입부)", "plain\nmore", u)};
        // Even a single blank line before the first heading opens an intro section, whose content
        // is then trimmed to nothing. A heading on the first line gives no such section.
        QTest::newRow("blank line before the first heading")
            << QStringLiteral("\n# Title\nbody")
            << Sections{section("(도입부)", "", u), section("Title", "# Title\nbody", u)};
        QTest::newRow("hash inside a heading")
            << QStringLiteral("## C# 기초\n내용") << Sections{section("C 기초", "## C# 기초\n내용", u)};
        QTest::newRow("no space after the hash")
            << QStringLiteral("#Tight") << Sections{section("Tight", "#Tight", u)};
        QTest::newRow("indented heading keeps its line")
            << QStringLiteral("  # In  \nx") << Sections{section("In", "# In  \nx", u)};
        QTest::newRow("comment in a fence is a heading")
            << QStringLiteral("```\n# comment\n```")
            << Sections{section("(도입부)", "```", u), section("comment", "# comment\n```", u)};
        // Without title text the hashes cannot start a named section, so their line stays as
        // content under the intro title.
        QTest::newRow("hashes only give an untitled section")
            << QStringLiteral("###\na\n# B")
            << Sections{section("(도입부)", "###\na", u), section("B", "# B", u)};
        QTest::newRow("empty") << QString() << Sections{};
    }
    void splitsIntoSections()
    {
        QFETCH(QString, markdown);
        QFETCH(Sections, expected);
        QCOMPARE(WebContentFilterService::splitIntoSections(markdown, QStringLiteral("https://a.example")),
                 expected);
    }

    // A keyword earns 10 + 8 when the title holds it, 5 for each occurrence in the content and 3
    // for each in the normalised content. Each of its two-character windows adds 1 if the title
    // holds it and 0.5 if the content does, however often it occurs.
    void scoresSections_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<MarkdownSection>("section");
        QTest::addColumn<double>("expected");

        // 10 + 8 title, 2 × 5 + 2 × 3 content, window in title 1 and content 0.5.
        QTest::newRow("every row") << QStringLiteral("서울") << section("서울 여행", "서울은 크다. 서울")
                                   << 35.5;
        // "aaa" holds one non-overlapping "aa", not two.
        QTest::newRow("non-overlapping count") << QStringLiteral("aa") << section("x", "aaa") << 8.5;
        // 서울: 5 + 3 + 0.5; 서울로: 5 + 0.5 + 0.5 (the normalised content lost its 로).
        QTest::newRow("particle counted in the normalised content")
            << QStringLiteral("서울로") << section("부산", "서울로") << 14.5;
        QTest::newRow("title compared lower-cased")
            << QStringLiteral("Qt") << section("QT Guide", "") << 19.0;
        QTest::newRow("no keywords") << QStringLiteral("a b") << section("a b", "a b") << 0.0;
    }
    void scoresSections()
    {
        QFETCH(QString, query);
        // The fetched variable hides the section() helper inside this function.
        QFETCH(MarkdownSection, section);
        QFETCH(double, expected);
        QCOMPARE(WebContentFilterService::calculateKeywordScore(query, section), expected);
    }

    // The keyword abcdefg never occurs whole in these texts, so nothing but its windows earns
    // points. The two rows lie one window apart, which pins the threshold at 3.0, inclusive.
    void keepsSectionsFromThreePoints_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<bool>("kept");

        // Six of the keyword's two-character windows in the content give 3.0, five give 2.5.
        QTest::newRow("exactly 3.0") << QStringLiteral("ab bc cd de ef fg") << true;
        QTest::newRow("2.5") << QStringLiteral("ab bc cd de ef") << false;
    }
    void keepsSectionsFromThreePoints()
    {
        QFETCH(QString, markdown);
        QFETCH(bool, kept);
        const Sections result =
            WebContentFilterService::filterWebContents(QStringLiteral("abcdefg"), {page("u", "t", markdown)});
        QCOMPARE(result.size(), kept ? 1 : 0);
    }

    // Section number i holds kw i times and scores 8 × i + 0.5. Even s1, at 8.5, is above the
    // threshold of 3.0, so it is the limit of ten that drops it. The sections are written in
    // ascending order of score, so the expected list also checks the sorting.
    void keepsTheTenBestSections()
    {
        QString markdown;
        for (int i = 1; i <= 11; ++i)
            markdown += u"# s" + QString::number(i) + u'\n' + QStringLiteral("kw ").repeated(i) + u'\n';
        const Sections result =
            WebContentFilterService::filterWebContents(QStringLiteral("kw"), {page("u", "t", markdown)});
        QCOMPARE(titlesOf(result),
                 (QStringList{"s11", "s10", "s9", "s8", "s7", "s6", "s5", "s4", "s3", "s2"}));
    }

    void writesSourcesAtEachChangeOfPage_data()
    {
        QTest::addColumn<Sections>("sections");
        QTest::addColumn<QStringList>("sources");

        QTest::newRow("same page twice")
            << Sections{section("A", "# A", "u1"), section("B", "# B", "u1")} << QStringList{"u1"};
        // A source line is written when the URL differs from that of the section before, so u1
        // comes back after u2.
        QTest::newRow("pages alternating")
            << Sections{section("A", "# A", "u1"), section("B", "# B", "u2"), section("C", "# C", "u1")}
            << QStringList{"u1", "u2", "u1"};
        QTest::newRow("empty url writes no source") << Sections{section("A", "x", "")} << QStringList{};
    }
    void writesSourcesAtEachChangeOfPage()
    {
        QFETCH(Sections, sections);
        QFETCH(QStringList, sources);
        QCOMPARE(urlsOf(WebContentFilterService::sectionsToContext(sections)), sources);
    }

    void writesTheSectionContext()
    {
        QCOMPARE(WebContentFilterService::sectionsToContext({}), QString());
        const QString context = WebContentFilterService::sectionsToContext(
            {section("서울", "## 서울\n맑음", "https://w.example"),
             section("부산", "## 부산\n흐림", "https://w.example")});
        QCOMPARE(context, QStringLiteral("## 🌐 웹에서 가져온 관련 정보\n\n"
                                         "**출처**: https://w.example\n\n"
                                         "### 서울\n## 서울\n맑음\n\n"
                                         "### 부산\n## 부산\n흐림\n\n"));
    }

    // Pages are taken in order of title score while the sum of their lengths stays within 150,000.
    // The bodies are runs of x, which match no keyword, so the titles alone decide the ranking.
    void choosesWholeDocumentsWithinTheBudget_data()
    {
        // A title window weighs 2 in this ranking, not 1: guide scores 18 + 4 × 2 = 26, and 문서
        // adds 18 + 2 = 20, which makes 46 for the first title.
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<int>>("lengths");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("chosen");

        // For "guide 문서" these titles score 46, 26 and 4 (two windows of "guide").
        const QStringList guides{"guide 문서", "guide", "gui"};
        const QStringList others{"alpha", "beta", "gamma"};
        QTest::newRow("130,000 in all fits") << guides << QList<int>{60000, 60000, 10000}
                                             << QStringLiteral("guide 문서") << QStringList{"u1", "u2", "u3"};
        // 60,000 + 100,000 passes the limit and ends the walk. The third page would have fitted,
        // at 70,000 in all, but is not tried.
        QTest::newRow("the walk stops at the first page too long")
            << guides << QList<int>{60000, 100000, 10000} << QStringLiteral("guide 문서")
            << QStringList{"u1"};
        QTest::newRow("exactly 150,000")
            << guides << QList<int>{150000, 1, 1} << QStringLiteral("guide 문서") << QStringList{"u1"};
        QTest::newRow("best title first")
            << QStringList{"beta", "alpha 문서", "gamma"} << QList<int>{10, 10, 10} << QStringLiteral("문서")
            << QStringList{"u2"};
        QTest::newRow("no page reaches 3.0: the first alone")
            << others << QList<int>{100, 100, 100} << QStringLiteral("문서") << QStringList{"u1"};
        // The fallback considers the first page alone: it is one character over the limit, and the
        // short pages behind it do not take its place.
        QTest::newRow("the page alone is too long")
            << others << QList<int>{150001, 100, 100} << QStringLiteral("문서") << QStringList{};
        QTest::newRow("no keywords") << guides << QList<int>{10, 10, 10} << QStringLiteral("a b")
                                     << QStringList{"u1"};
    }
    void choosesWholeDocumentsWithinTheBudget()
    {
        QFETCH(QStringList, titles);
        QFETCH(QList<int>, lengths);
        QFETCH(QString, query);
        QFETCH(QStringList, chosen);
        Pages pages;
        for (int i = 0; i < 3; ++i)
            pages.append(page(u"u" + QString::number(i + 1), titles.at(i), QString(lengths.at(i), u'x')));
        QCOMPARE(urlsOf(WebContentFilterService::filterAndCombineFullDocuments(query, pages)), chosen);
    }

    // The matching page is second in the input yet is headed 문서 1, because the number counts the
    // pages written. The page titled 부산 earns no points and is left out.
    void writesTheDocumentContext()
    {
        QCOMPARE(WebContentFilterService::filterAndCombineFullDocuments(QStringLiteral("x"), {}), QString());
        const QString context = WebContentFilterService::filterAndCombineFullDocuments(
            QStringLiteral("날씨"),
            {page("https://b.example", "부산", "흐림"), page("https://a.example", "서울 날씨", "맑음")});
        QCOMPARE(context,
                 QStringLiteral("## 🌐 웹에서 가져온 관련 문서\n\n"
                                "### 📄 문서 1: 서울 날씨\n**출처**: https://a.example\n\n맑음\n\n---\n\n"));
    }
};

HL_REGISTER_TEST(WebContentFilterTest);
#include "tst_web_content_filter.moc"
