/*
 * Picks the parts of fetched pages that fit a query and joins them into Markdown text. There are
 * two paths: filterWebContents() scores heading sections by title and text, and
 * sectionsToContext() writes out the chosen ones, while filterAndCombineFullDocuments() scores
 * whole pages by title alone and writes them itself. Both take their keywords from
 * extractKoreanKeywords(), sort by score with ties left in input order, and apply the same minimum
 * score.
 */
#include "websearch/web_content_filter_service.h"

#include "base/log/console.h"
#include "base/text/pattern_text.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringView>

#include <algorithm>

namespace hl {

namespace {

// A whole keyword found once in a section's text (5.0) passes. Letter pairs alone need more: two
// pairs, each in both title and content, give 2 × (1.0 + 0.5) = 3.0, which just passes.
constexpr double minimumScore = 3.0;
constexpr qsizetype maximumSections = 10;
// Counted in UTF-16 units of the pages' Markdown; the headings and separators added around them
// are not included.
constexpr qsizetype documentBudget = 150000;

const QString introductionTitle = QStringLiteral("(도입부)");

struct _SectionWithScore
{
    MarkdownSection section;
    double score;
};

struct _DocumentWithScore
{
    WebPageContent page;
    double score;
};

// Trimming drops the Unicode white space and the byte order mark at both ends.
bool isTrimmedAway(QChar c)
{
    return c.isSpace() || c.unicode() == 0xFEFF;
}

QString trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmedAway(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmedAway(text.at(end - 1)))
        --end;
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

QStringList wordsOfTwoOrMore(const QString &text)
{
    QStringList words;
    qsizetype start = 0;
    // The loop runs one step past the end so that the last word is closed like the others. "a bc"
    // gives only "bc".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !pattern_text::isWhiteSpace(text.at(i)))
            continue;
        if (i - start >= 2)
            words.append(text.mid(start, i - start));
        start = i + 1;
    }
    return words;
}

// The endings match only at the very end of the whole text, and none is longer than three units, so
// only the tail is searched; the search must not start inside a surrogate pair.
void removeTrailing(QString &text, const QRegularExpression &ending)
{
    qsizetype from = std::max<qsizetype>(0, text.size() - 3);
    if (from > 0 && text.at(from).isLowSurrogate())
        --from;
    const QRegularExpressionMatch match = ending.match(text, from);
    if (match.hasMatch())
        text.truncate(match.capturedStart());
}

// Non-overlapping occurrences, as a left-to-right scan finds them.
qsizetype occurrences(const QString &text, const QString &word)
{
    // `word` must not be empty, or the scan would never advance; keywords have at least two units.
    qsizetype count = 0;
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + word.size()))
        ++count;
    return count;
}

QString scoreText(double points)
{
    return u"(+" + QString::number(points, 'f', 1) + u')';
}

} // namespace

// Works on the text as a whole: endings go only from its very end and a question word only from
// its start, not from each word. Each step sees the result of the one before and removes at most
// one match. "파이썬으로는" first loses "는", then "으로", leaving "파이썬"; "어디 맛집을" becomes "맛집".
QString WebContentFilterService::preprocessKoreanText(const QString &text)
{
    // `\z`, not `$`: `$` would also match before a final line feed.
    static const QRegularExpression particle(QStringLiteral("[이가을를에와과의은는도로](서|부터|까지)?\\z"));
    static const QRegularExpression euro(QStringLiteral("으로\\z"));
    static const QRegularExpression ending(QStringLiteral("[야어아지다니까야요]\\z"));
    static const QRegularExpression questionWord(QStringLiteral(
        "^(누구|뭐|어떤|왜|언제|어디|어떻게)"
        "[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}"
        "\\x{3000}\\x{FEFF}]*"));

    QString result = text.toLower();
    removeTrailing(result, particle);
    removeTrailing(result, euro);
    removeTrailing(result, ending);
    const QRegularExpressionMatch leading = questionWord.match(result);
    if (leading.hasMatch())
        result.remove(0, leading.capturedLength());
    return trimmed(result);
}

// Joins the words of the stripped query with those of the plain one, so that a page can match
// either form. "왜 서울의 맛집을" gives "서울의", "맛집" and "맛집을": "왜" is too short, and the second "서울의" is
// dropped. The stripped forms come first.
QStringList WebContentFilterService::extractKoreanKeywords(const QString &query)
{
    QStringList keywords;
    QSet<QString> seen;
    const QStringList pieces =
        wordsOfTwoOrMore(preprocessKoreanText(query)) + wordsOfTwoOrMore(query.toLower());
    for (const QString &piece : pieces) {
        if (!seen.contains(piece)) {
            seen.insert(piece);
            keywords.append(piece);
        }
    }
    return keywords;
}

// A heading line closes the section before it and is also the first line of its own content.
// "intro\n# A\ntext" gives the introduction with "intro", then "A" with "# A\ntext".
QList<MarkdownSection> WebContentFilterService::splitIntoSections(const QString &markdown, const QString &url)
{
    QList<MarkdownSection> sections;
    if (markdown.isEmpty())
        return sections;

    QString title;
    QStringList lines;
    // Only appends; the caller sets the next title and lines. A heading made of hashes alone has
    // an empty title and is therefore given the introduction's title.
    const auto close = [&] {
        sections.append(
            MarkdownSection{title.isEmpty() ? introductionTitle : title, trimmed(lines.join(u'\n')), url});
    };
    for (const QString &line : markdown.split(u'\n')) {
        const QString bare = trimmed(line);
        // Any line starting with a hash counts, with or without a space after it, even inside a fence.
        if (bare.startsWith(u'#')) {
            // Keeps a text that opens with a heading from producing an empty introduction.
            if (!title.isEmpty() || !lines.isEmpty())
                close();
            title = trimmed(QString(bare).remove(u'#'));
            lines = QStringList{line};
        } else {
            lines.append(line);
        }
    }
    if (!title.isEmpty() || !lines.isEmpty())
        close();
    return sections;
}

// Adds up points for each keyword. For the query "서울" and a section titled "서울" with the content
// "# 서울\n여행", the title gives 10.0 + 8.0, the one occurrence in the content 5.0 + 3.0, and the
// letter pair 1.0 + 0.5, in all 27.5. The heading line is part of the content, so a heading word
// earns points there too.
double WebContentFilterService::calculateKeywordScore(const QString &query, const MarkdownSection &section)
{
    const QStringList keywords = extractKoreanKeywords(query);
    const QString title = section.title.toLower();
    const QString content = section.content.toLower();
    const QString normalisedTitle = preprocessKoreanText(section.title);
    // Stripping touches only the two ends of the text, so a keyword in the middle is counted in
    // both versions and earns 8.0 each time.
    const QString normalisedContent = preprocessKoreanText(section.content);

    double score = 0.0;
    for (const QString &keyword : keywords) {
        if (title.contains(keyword))
            score += 10.0;
        if (normalisedTitle.contains(keyword))
            score += 8.0;
        if (const qsizetype n = occurrences(content, keyword); n > 0)
            score += 5.0 * double(n);
        if (const qsizetype m = occurrences(normalisedContent, keyword); m > 0)
            score += 3.0 * double(m);
        // A keyword of n units has n - 1 overlapping pairs, which lets partly matching words earn
        // a little. A pair counts once for each text, however often it occurs there.
        for (qsizetype i = 0; i + 1 < keyword.size(); ++i) {
            const QStringView window = QStringView(keyword).mid(i, 2);
            if (title.contains(window))
                score += 1.0;
            if (content.contains(window))
                score += 0.5;
        }
    }
    return score;
}

QList<MarkdownSection> WebContentFilterService::filterWebContents(const QString &query,
                                                                  const QList<WebPageContent> &pages)
{
    QList<_SectionWithScore> scored;
    for (const WebPageContent &page : pages) {
        // The returned list lives as long as the loop, so its sections can be moved out; the score
        // is taken before the move.
        for (MarkdownSection &section : splitIntoSections(page.markdown, page.url)) {
            const double score = calculateKeywordScore(query, section);
            scored.append(_SectionWithScore{std::move(section), score});
        }
    }
    // A stable sort keeps equally scored sections in page order, and in reading order within a
    // page.
    std::stable_sort(
        scored.begin(), scored.end(),
        [](const _SectionWithScore &a, const _SectionWithScore &b) { return a.score > b.score; });

    QList<MarkdownSection> chosen;
    for (const _SectionWithScore &entry : scored) {
        // The list is sorted, so the first score below the minimum ends the choice.
        if (entry.score < minimumScore || chosen.size() == maximumSections)
            break;
        printLine(u"웹 섹션 선택: " + entry.section.title + u' ' + scoreText(entry.score));
        chosen.append(entry.section);
    }
    printLine(u"웹 섹션 필터: " + QString::number(scored.size()) + u"개 중 " +
              QString::number(chosen.size()) + u"개 선택");
    return chosen;
}

QString WebContentFilterService::sectionsToContext(const QList<MarkdownSection> &sections)
{
    if (sections.isEmpty())
        return QString();

    QString context = QStringLiteral("## 🌐 웹에서 가져온 관련 정보\n\n");
    QString lastUrl;
    for (const MarkdownSection &section : sections) {
        // Sections arrive by score, not grouped by page, so the source is written whenever the URL
        // changes; the order A, B, A names A twice.
        if (section.url != lastUrl) {
            context += u"**출처**: " + section.url + u"\n\n";
            lastUrl = section.url;
        }
        context += u"### " + section.title + u'\n' + section.content + u"\n\n";
    }
    return context;
}

// The text of a page does not affect its score, only whether it fits the budget. One two-letter
// keyword found in both forms of the title gives 10.0 + 8.0 + 2.0 = 20.0.
QString WebContentFilterService::filterAndCombineFullDocuments(const QString &query,
                                                               const QList<WebPageContent> &pages)
{
    if (pages.isEmpty())
        return QString();

    const QStringList keywords = extractKoreanKeywords(query);
    QList<_DocumentWithScore> scored;
    for (const WebPageContent &page : pages) {
        const QString title = page.title.toLower();
        const QString normalisedTitle = preprocessKoreanText(page.title);
        double score = 0.0;
        for (const QString &keyword : keywords) {
            if (title.contains(keyword))
                score += 10.0;
            if (normalisedTitle.contains(keyword))
                score += 8.0;
            for (qsizetype i = 0; i + 1 < keyword.size(); ++i) {
                if (title.contains(QStringView(keyword).mid(i, 2)))
                    score += 2.0;
            }
        }
        scored.append(_DocumentWithScore{page, score});
    }
    std::stable_sort(
        scored.begin(), scored.end(),
        [](const _DocumentWithScore &a, const _DocumentWithScore &b) { return a.score > b.score; });

    QList<WebPageContent> chosen;
    qsizetype total = 0;
    for (const _DocumentWithScore &entry : scored) {
        if (entry.score < minimumScore) {
            printLine(u"웹 문서 제외: " + entry.page.title + u' ' + scoreText(entry.score));
            // Going on rather than stopping lets each remaining low-scoring page be logged as left
            // out.
            continue;
        }
        // The walk ends at the first page that no longer fits; shorter pages after it are not tried.
        if (total + entry.page.markdown.size() > documentBudget) {
            printLine(u"웹 문서 길이 한도 도달: " + entry.page.title);
            break;
        }
        printLine(u"웹 문서 선택: " + entry.page.title + u' ' + scoreText(entry.score));
        chosen.append(entry.page);
        total += entry.page.markdown.size();
    }
    // With nothing chosen, the best page is used however low its score, provided it fits the
    // budget; if all scores are equal, that is the first page given. `scored` has an entry here
    // because an empty `pages` returned earlier.
    if (chosen.isEmpty() && scored.first().page.markdown.size() <= documentBudget) {
        printLine(u"웹 문서 기본 선택: " + scored.first().page.title);
        chosen.append(scored.first().page);
    }
    if (chosen.isEmpty())
        return QString();

    QString context = QStringLiteral("## 🌐 웹에서 가져온 관련 문서\n\n");
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        const WebPageContent &page = chosen.at(i);
        context += u"### 📄 문서 " + QString::number(i + 1) + u": " + page.title + u"\n**출처**: " + page.url +
                   u"\n\n" + page.markdown + u"\n\n---\n\n";
    }
    return context;
}

} // namespace hl
