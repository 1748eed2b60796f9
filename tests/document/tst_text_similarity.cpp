/*
 * Cuts texts into counted words and scores pairs of them, comparing both results with tables of
 * expected values. The first table fixes what counts as a word and in which order words are kept;
 * the second fixes the cosine of two count vectors, rounded to two decimals. The scores rest on
 * the word rules: a text with no word characters still yields one empty word, which is why two
 * different Hangul sentences score 1.0. A change to the splitting therefore shows up in both
 * tables.
 */
#include "document/similarity/simple_text_processor.h"
#include "document/similarity/text_similarity.h"
#include "support/test_registry.h"

#include <QTest>

using hl::SimpleTextProcessor;
using hl::TextSimilarity;

namespace {

// n distinct words, "w0 w1 …", for vectors of a chosen length.
QString distinctWords(int n, QChar prefix = u'w')
{
    // The vector of n distinct words, each counted once, has length √n, so 4 words give 2 and 16
    // give 4. Whole lengths like these let a cosine land exactly on a rounding boundary.
    QStringList words;
    for (int i = 0; i < n; ++i)
        words.append(prefix + QString::number(i));
    return words.join(u' ');
}

// A list of pairs rather than a map, so that comparing it checks the order of the words as well as
// their counts.
QList<std::pair<QString, qint64>> countsOf(const QString &text)
{
    const auto counts = SimpleTextProcessor().processText(text);
    QList<std::pair<QString, qint64>> result;
    for (const QString &word : counts.words())
        result.append({word, counts.count(word)});
    return result;
}

using Counts = QList<std::pair<QString, qint64>>;

} // namespace

// Qt Test runs each private slot as a test and fills its rows from the slot of the same name
// ending in _data. The column names and types there must match the QFETCH lines.
class TextSimilarityTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void splitsIntoCountedWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Counts>("expected");

        QTest::newRow("first-occurrence order")
            << QStringLiteral("b a b c a b") << Counts{{"b", 3}, {"a", 2}, {"c", 1}};
        QTest::newRow("punctuation removed before splitting")
            << QStringLiteral("Hello, World! it's e-mail")
            << Counts{{"hello", 1}, {"world", 1}, {"its", 1}, {"email", 1}};
        QTest::newRow("underscore and digits are word characters")
            << QStringLiteral("snake_case 42") << Counts{{"snake_case", 1}, {"42", 1}};
        QTest::newRow("empty text is one empty word") << QString() << Counts{{"", 1}};
        QTest::newRow("only symbols is one empty word") << QStringLiteral("?!…") << Counts{{"", 1}};
        // Dropping the Hangul leaves " hi", and the blank in front of "hi" then has an empty word
        // on its left.
        QTest::newRow("hangul removed") << QStringLiteral("안녕 hi") << Counts{{"", 1}, {"hi", 1}};
        // The blanks at both ends each leave an empty piece, so the empty word is counted twice.
        QTest::newRow("leading and trailing blanks") << QStringLiteral(" a ") << Counts{{"", 2}, {"a", 1}};
        // The three blanks are one separator with an empty piece on either side, hence 2 and not
        // 4.
        QTest::newRow("blanks only") << QStringLiteral("   ") << Counts{{"", 2}};
        QTest::newRow("a run of mixed white space splits once")
            << QStringLiteral("a \t\n\u00A0\u3000\u2028\uFEFF b") << Counts{{"a", 1}, {"b", 1}};
        QTest::newRow("a blank between dropped symbols still splits")
            << QStringLiteral("a , b") << Counts{{"a", 1}, {"b", 1}};
        // QChar::isSpace accepts U+0085 but not U+FEFF, the reverse of what this row and the mixed
        // run above expect, so it cannot stand in for the splitter's white space.
        QTest::newRow("next line is not white space") << QStringLiteral("a\u0085b") << Counts{{"ab", 1}};
        // Lower-casing has to come before non-ASCII characters are dropped; the other way round
        // this sign would vanish and leave an empty word.
        QTest::newRow("Kelvin sign lower-cases to k") << QStringLiteral("\u212A") << Counts{{"k", 1}};
        QTest::newRow("dotted capital I keeps its i")
            << QStringLiteral("\u0130stanbul") << Counts{{"istanbul", 1}};
        QTest::newRow("non-ASCII letters and astral symbols dropped")
            << QStringLiteral("café 😀x") << Counts{{"caf", 1}, {"x", 1}};
    }
    void splitsIntoCountedWords()
    {
        QFETCH(QString, text);
        QFETCH(Counts, expected);
        QCOMPARE(countsOf(text), expected);
    }

    void checksRoundedCosine_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("expected");

        QTest::newRow("identical") << QStringLiteral("the quick brown fox")
                                   << QStringLiteral("the quick brown fox") << 1.0;
        QTest::newRow("no common word")
            << QStringLiteral("apples pears") << QStringLiteral("cars trains") << 0.0;
        QTest::newRow("case and punctuation ignored")
            << QStringLiteral("hello world again") << QStringLiteral("Hello, WORLD! again!!") << 1.0;
        QTest::newRow("two different hangul sentences")
            << QStringLiteral("오늘날씨가좋다") << QStringLiteral("내일은비가온다") << 1.0;
        QTest::newRow("hangul against an English word")
            << QStringLiteral("오늘날씨가좋다") << QStringLiteral("hello") << 0.0;
        QTest::newRow("two empty texts") << QString() << QString() << 1.0;
        QTest::newRow("empty against a word") << QString() << QStringLiteral("word") << 0.0;
        QTest::newRow("word against empty") << QStringLiteral("word") << QString() << 0.0;
        // The counts are {"": 1, "note": 1} and {"note": 1}: 1 / (√2 × 1) = 0.707, rounded to
        // 0.71.
        QTest::newRow("leading blank adds an empty word")
            << QStringLiteral(" note") << QStringLiteral("note") << 0.71;
        // (2, 1) against (1, 1) gives 3 / (√5 × √2) = 0.949, rounded to 0.95.
        QTest::newRow("repeated words weigh by count")
            << QStringLiteral("x x y") << QStringLiteral("x y") << 0.95;
        QTest::newRow("order does not count") << QStringLiteral("b a") << QStringLiteral("a b") << 1.0;
        // One common word gives 1 / (√2 × √3) = 0.408, rounded to 0.41.
        QTest::newRow("one shared word of two and three")
            << QStringLiteral("a b") << QStringLiteral("a c d") << 0.41;
        // 1 / (2 × 4) = 0.125 exactly: halfway rounds up, not to even.
        QTest::newRow("exact half rounds up")
            << distinctWords(4) << distinctWords(1) + u' ' + distinctWords(15, u'v') << 0.13;
        // 3 / (2 × 4) = 0.375 exactly.
        QTest::newRow("exact 0.375 rounds up")
            << distinctWords(4) << distinctWords(3) + u' ' + distinctWords(13, u'v') << 0.38;
    }
    void checksRoundedCosine()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, expected);
        const TextSimilarity measure;
        const double similarity = measure.check(a, b).similarity;
        // QCOMPARE allows doubles a tiny relative difference, which shrinks to nothing at zero, so
        // the rows expecting 0.0 need exactly 0.
        QCOMPARE(similarity, expected);
        QCOMPARE(measure.check(b, a).similarity, similarity);
        // Texts split once beforehand score the same.
        QCOMPARE(measure.check(measure.wordsOf(a), measure.wordsOf(b)).similarity, similarity);
    }
};

HL_REGISTER_TEST(TextSimilarityTest);
#include "tst_text_similarity.moc"
