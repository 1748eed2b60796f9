/*
 * Checks the character diff and the steps it is built from: the merging and semantic clean-ups,
 * the overlap and half-match searches, and the coding of lines as symbols. Tables give runs as
 * signed strings, which the notation helpers turn into diffs and back. The lower steps work on
 * symbols, one per code point, so the tests convert with toSymbols() on the way in and with
 * fromSymbols() on the way out. Clean-ups change the list they are given, which is why each test
 * builds a fresh one per row.
 */
#include "diff_notation.h"
#include "document/diff/diff_cleanup.h"
#include "document/diff/diff_common.h"
#include "document/diff/diff_lines.h"
#include "document/diff/diff_match_patch.h"
#include "document/diff/half_match.h"
#include "document/diff/symbols.h"
#include "support/test_registry.h"

#include <QTest>

using hl::document::diff::DiffMatchPatch;
using hl::document::diff::fromSymbols;
using hl::document::diff::SymbolDiffs;
using hl::document::diff::toSymbols;
using hl::test::diffsOf;
using hl::test::runsOf;
using hl::test::symbolDiffsOf;

namespace {

const QString kGrin = QStringLiteral("\U0001F600");    // two UTF-16 units: D83D DE00
const QString kBeaming = QStringLiteral("\U0001F601"); // D83D DE01: the same high surrogate

} // namespace

class DiffMatchPatchTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void diffMain_data();
    void diffMain();
    void lineModeGivesAValidDiffOfLongTexts();
    void cleanupMerge_data();
    void cleanupMerge();
    void cleanupSemantic_data();
    void cleanupSemantic();
    void cleanupSemanticLossless_data();
    void cleanupSemanticLossless();
    void commonOverlap_data();
    void commonOverlap();
    void halfMatch_data();
    void halfMatch();
    void linesToChars();
    void symbolsKeepLoneSurrogates();
};

void DiffMatchPatchTest::diffMain_data()
{
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QStringList>("runs");

    QTest::addRow("both empty") << QString() << QString() << QStringList{};
    QTest::addRow("first empty") << QString() << QStringLiteral("abc") << QStringList{u"+abc"_qs};
    QTest::addRow("second empty") << QStringLiteral("abc") << QString() << QStringList{u"-abc"_qs};
    QTest::addRow("equal") << QStringLiteral("abc") << QStringLiteral("abc") << QStringList{u"=abc"_qs};
    QTest::addRow("insert at end") << u"abc"_qs << u"abcd"_qs << QStringList{u"=abc"_qs, u"+d"_qs};
    QTest::addRow("insert at start") << u"abc"_qs << u"xabc"_qs << QStringList{u"+x"_qs, u"=abc"_qs};
    QTest::addRow("delete at end") << u"abcd"_qs << u"abc"_qs << QStringList{u"=abc"_qs, u"-d"_qs};
    QTest::addRow("delete at start") << u"xabc"_qs << u"abc"_qs << QStringList{u"-x"_qs, u"=abc"_qs};
    // "Hel" and the newline are shared, so "lo" against "p" remains; a removed run is listed
    // before the added one.
    QTest::addRow("Hello to Help") << u"Hello\n"_qs << u"Help\n"_qs
                                   << QStringList{u"=Hel"_qs, u"-lo"_qs, u"+p"_qs, u"=\n"_qs};
    QTest::addRow("nothing in common") << u"a"_qs << u"b"_qs << QStringList{u"-a"_qs, u"+b"_qs};
    QTest::addRow("insert in the middle")
        << u"abc"_qs << u"ab123c"_qs << QStringList{u"=ab"_qs, u"+123"_qs, u"=c"_qs};
    QTest::addRow("two inserts") << u"abc"_qs << u"a123b456c"_qs
                                 << QStringList{u"=a"_qs, u"+123"_qs, u"=b"_qs, u"+456"_qs, u"=c"_qs};
    QTest::addRow("two deletes") << u"a123b456c"_qs << u"abc"_qs
                                 << QStringList{u"=a"_qs, u"-123"_qs, u"=b"_qs, u"-456"_qs, u"=c"_qs};
    // The single kept "x" stays a run of its own, because no semantic clean-up is applied at this
    // level. The second text ends in a NUL character, which must count as an ordinary symbol and
    // not as an end of text.
    QTest::addRow("replacements around a kept letter")
        << u"ax\t"_qs << QString(u"\u0680x"_qs + QChar(u'\0'))
        << QStringList{u"-a"_qs, u"+\u0680"_qs, u"=x"_qs, u"-\t"_qs, QStringLiteral("+") + QChar(u'\0')};
    // Whole syllables are compared, not the letters they are made of: "하" and "히" share a first
    // consonant and still count as different.
    QTest::addRow("Korean") << u"안녕하세요"_qs << u"안녕히 가세요"_qs
                            << QStringList{u"=안녕"_qs, u"-하"_qs, u"+히 가"_qs, u"=세요"_qs};
    QTest::addRow("CJK line") << u"我们去公园\n"_qs << u"我们去学校\n"_qs
                              << QStringList{u"=我们去"_qs, u"-公园"_qs, u"+学校"_qs, u"=\n"_qs};
    // A diff over UTF-16 units would keep the shared high surrogate as "equal" and cut both pairs.
    QTest::addRow("emoji sharing a high surrogate")
        << QString(u"a"_qs + kGrin + u"b"_qs) << QString(u"a"_qs + kBeaming + u"b"_qs)
        << QStringList{u"=a"_qs, QStringLiteral("-") + kGrin, QStringLiteral("+") + kBeaming, u"=b"_qs};
    // Either emoji could be the added one; the start is matched first, so the new one comes after
    // the equal run.
    QTest::addRow("emoji repeated") << kGrin << QString(kGrin + kGrin)
                                    << QStringList{QStringLiteral("=") + kGrin, QStringLiteral("+") + kGrin};
    // The second emoji pair is equal and must stay joined to the "y" before it.
    QTest::addRow("emoji against its neighbour in a word")
        << QString(u"x"_qs + kGrin + u"y"_qs + kGrin) << QString(u"x"_qs + kBeaming + u"y"_qs + kGrin)
        << QStringList{u"=x"_qs, QStringLiteral("-") + kGrin, QStringLiteral("+") + kBeaming,
                       QStringLiteral("=y") + kGrin};
    // A high surrogate with no low one after it is a symbol by itself, so it can be deleted
    // without touching the "b".
    QTest::addRow("lone surrogate deleted")
        << QString(u"a"_qs + QChar(0xD800) + u"b"_qs) << u"ab"_qs
        << QStringList{u"=a"_qs, QString(u"-"_qs + QChar(0xD800)), u"=b"_qs};
}

void DiffMatchPatchTest::diffMain()
{
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(QStringList, runs);
    // A limit of zero means that the search has no deadline. Each row must give the same runs with
    // the default limit as with none, and with the third argument, the line mode, switched off.
    const DiffMatchPatch unlimited(std::chrono::milliseconds(0));
    QCOMPARE(runsOf(DiffMatchPatch{}.diffMain(text1, text2)), runs);
    QCOMPARE(runsOf(unlimited.diffMain(text1, text2, false)), runs);
}

// Line mode diffs the lines, then each replaced block of lines character by character: the result
// rebuilds both texts and shows changed lines as the few characters that changed.
void DiffMatchPatchTest::lineModeGivesAValidDiffOfLongTexts()
{
    QString text1;
    QString text2;
    for (int i = 0; i < 300; ++i) {
        const QString line = QStringLiteral("line %1 of the note\n").arg(i);
        text1 += line;
        if (i == 50)
            text2 += QStringLiteral("line 50 of the old note\n");
        else if (i == 250)
            text2 += QStringLiteral("line 250 of a note\n");
        else if (i != 100)
            text2 += line;
    }
    const auto changesOf = [&](const DiffMatchPatch &dmp) {
        const auto diffs = dmp.diffMain(text1, text2, true);
        // QCOMPARE() returns without a value and so does not fit a lambda that returns a list. A
        // text that is not rebuilt is reported as a list entry, which then fails the comparison
        // outside.
        if (DiffMatchPatch::text1(diffs) != text1 || DiffMatchPatch::text2(diffs) != text2)
            return QStringList{u"texts not rebuilt"_qs};
        QStringList changes;
        for (const auto &diff : diffs) {
            // Equal runs are left out, since the check above has already covered them along with
            // the rest of the text.
            if (diff.operation != hl::document::diff::DiffOperation::Equal)
                changes.append(runsOf({diff}));
        }
        return changes;
    };
    const DiffMatchPatch unlimited(
        std::chrono::milliseconds(0)); // no half-match shortcut, so the texts go through line mode
    QCOMPARE(changesOf(unlimited),
             (QStringList{u"+old "_qs, u"-line 100 of the note\n"_qs, u"-the"_qs, u"+a"_qs}));
    // The half-match shortcut may place the removed line's run differently, never make it longer.
    QStringList changes = changesOf(DiffMatchPatch{});
    // Where a removed line starts can shift when its neighbours look alike, so the count and the
    // total length are compared, not the texts. The four runs with their signs come to 5 + 22 + 4
    // + 2 = 33 characters.
    QCOMPARE(changes.size(), 4);
    QCOMPARE(changes.join(QString()).size(), u"+old -line 100 of the note\n-the+a"_qs.size());
}

void DiffMatchPatchTest::cleanupMerge_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("nothing") << QStringList{} << QStringList{};
    QTest::addRow("already merged") << QStringList{u"=a"_qs, u"-b"_qs, u"+c"_qs}
                                    << QStringList{u"=a"_qs, u"-b"_qs, u"+c"_qs};
    QTest::addRow("equalities") << QStringList{u"=a"_qs, u"=b"_qs, u"=c"_qs} << QStringList{u"=abc"_qs};
    QTest::addRow("deletions") << QStringList{u"-a"_qs, u"-b"_qs, u"-c"_qs} << QStringList{u"-abc"_qs};
    QTest::addRow("insertions") << QStringList{u"+a"_qs, u"+b"_qs, u"+c"_qs} << QStringList{u"+abc"_qs};
    // Between two equalities all deletions are gathered in front of all insertions, each kind in
    // its own order, so "a" and "c" become "-ac" before "+bd".
    QTest::addRow("interleaved") << QStringList{u"-a"_qs, u"+b"_qs, u"-c"_qs, u"+d"_qs, u"=e"_qs, u"=f"_qs}
                                 << QStringList{u"-ac"_qs, u"+bd"_qs, u"=ef"_qs};
    // The deletions join to "adc" against the insertion "abc". The shared "a" in front and "c"
    // behind become equalities, which leaves "d" against "b".
    QTest::addRow("common start and end factored out") << QStringList{u"-a"_qs, u"+abc"_qs, u"-dc"_qs}
                                                       << QStringList{u"=a"_qs, u"-d"_qs, u"+b"_qs, u"=c"_qs};
    // The same edit with neighbours: the shared "a" joins the "x" before it and the "c" joins the
    // "y" after it, so no new runs appear.
    QTest::addRow("factored into the equalities around")
        << QStringList{u"=x"_qs, u"-a"_qs, u"+abc"_qs, u"-dc"_qs, u"=y"_qs}
        << QStringList{u"=xa"_qs, u"-d"_qs, u"+b"_qs, u"=cy"_qs};
    // The insertion "ba" ends with the equality before it, so it can move in front as "ab". The
    // second text reads "abac" either way, with one run fewer.
    QTest::addRow("edit slides left")
        << QStringList{u"=a"_qs, u"+ba"_qs, u"=c"_qs} << QStringList{u"+ab"_qs, u"=ac"_qs};
    // Here the insertion "ab" starts with the equality after it, so it moves behind as "ba", and
    // the second text stays "caba".
    QTest::addRow("edit slides right")
        << QStringList{u"=c"_qs, u"+ab"_qs, u"=a"_qs} << QStringList{u"=ca"_qs, u"+ba"_qs};
    // "-ac" ends with the "c" before it and slides left to join "-b" as "-bca". That run ends with
    // the "a" in front and slides once more, giving "-abc" before "=acx", so one pass over the
    // list is not enough.
    QTest::addRow("edit slides left twice") << QStringList{u"=a"_qs, u"-b"_qs, u"=c"_qs, u"-ac"_qs, u"=x"_qs}
                                            << QStringList{u"-abc"_qs, u"=acx"_qs};
    // The shared end "b" moves into the equality, which leaves nothing of the deletion, and an
    // empty run must not stay in the list.
    QTest::addRow("deletion emptied by the factoring")
        << QStringList{u"-b"_qs, u"+ab"_qs, u"=c"_qs} << QStringList{u"+a"_qs, u"=bc"_qs};
    QTest::addRow("empty equality") << QStringList{u"="_qs, u"+a"_qs, u"=b"_qs}
                                    << QStringList{u"+a"_qs, u"=b"_qs};
}

void DiffMatchPatchTest::cleanupMerge()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);
    SymbolDiffs diffs = symbolDiffsOf(input);
    hl::document::diff::cleanupMerge(diffs);
    QCOMPARE(runsOf(diffs), expected);
}

void DiffMatchPatchTest::cleanupSemantic_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("nothing") << QStringList{} << QStringList{};
    // "12" is no longer than the edits before it but longer than the single symbol deleted after
    // it. An equality has to be short against both sides to be given up.
    QTest::addRow("equality longer than the edits") << QStringList{u"-ab"_qs, u"+cd"_qs, u"=12"_qs, u"-e"_qs}
                                                    << QStringList{u"-ab"_qs, u"+cd"_qs, u"=12"_qs, u"-e"_qs};
    // The kept "b" is no longer than the edits around it, so it is written as both deleted and
    // inserted; the texts are still "abc" and "b".
    QTest::addRow("short equality absorbed")
        << QStringList{u"-a"_qs, u"=b"_qs, u"-c"_qs} << QStringList{u"-abc"_qs, u"+b"_qs};
    // "f" goes first, being as short as "e" and "g". The edits after "cd" have then grown to "ef"
    // and "fg", two symbols each, so "cd" is absorbed as well, which takes a step back in the
    // list.
    QTest::addRow("equalities absorbed in turn")
        << QStringList{u"-ab"_qs, u"=cd"_qs, u"-e"_qs, u"=f"_qs, u"+g"_qs}
        << QStringList{u"-abcdef"_qs, u"+cdfg"_qs};
    // The deletion ends with the three symbols the insertion starts with, half the length of each,
    // and that is enough to keep them as an equality.
    QTest::addRow("overlap kept as equality")
        << QStringList{u"-abcxxx"_qs, u"+xxxdef"_qs} << QStringList{u"-abc"_qs, u"=xxx"_qs, u"+def"_qs};
    // Here the deletion starts with what the insertion ends with, so the insertion has to come
    // first for both texts to read on correctly.
    QTest::addRow("reverse overlap kept as equality")
        << QStringList{u"-xxxabc"_qs, u"+defxxx"_qs} << QStringList{u"+def"_qs, u"=xxx"_qs, u"-abc"_qs};
    // Two shared symbols out of five are less than half, so the edit stays as it is.
    QTest::addRow("small overlap left alone")
        << QStringList{u"-abcxx"_qs, u"+xxdef"_qs} << QStringList{u"-abcxx"_qs, u"+xxdef"_qs};
    // The edit moves one symbol to the left, so that it starts and ends after a blank and whole
    // words are marked.
    QTest::addRow("edit moved to word boundary")
        << QStringList{u"=The c"_qs, u"+ow and the c"_qs, u"=at."_qs}
        << QStringList{u"=The "_qs, u"+cow and the "_qs, u"=cat."_qs};
}

void DiffMatchPatchTest::cleanupSemantic()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);
    SymbolDiffs diffs = symbolDiffsOf(input);
    hl::document::diff::cleanupSemantic(diffs);
    QCOMPARE(runsOf(diffs), expected);
    // The same table goes through the function for QString runs, which must agree with the one for
    // symbols.
    auto qstringDiffs = diffsOf(input);
    DiffMatchPatch::cleanupSemantic(qstringDiffs);
    QCOMPARE(runsOf(qstringDiffs), expected);
}

void DiffMatchPatchTest::cleanupSemanticLossless_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("nothing") << QStringList{} << QStringList{};
    // The edit moves left over "BBB" and then starts and ends after a blank line, which is
    // preferred to the plain line break it touched before.
    QTest::addRow("to a blank line") << QStringList{u"=AAA\r\n\r\nBBB"_qs, u"+\r\nDDD\r\n\r\nBBB"_qs,
                                                    u"=\r\nEEE"_qs}
                                     << QStringList{u"=AAA\r\n\r\n"_qs, u"+BBB\r\nDDD\r\n\r\n"_qs,
                                                    u"=BBB\r\nEEE"_qs};
    // With no blank line in reach, the edit settles right after a line break, although a place
    // before a blank would do as a word boundary.
    QTest::addRow("to a line break") << QStringList{u"=AAA\r\nBBB"_qs, u"+ DDD\r\nBBB"_qs, u"= EEE"_qs}
                                     << QStringList{u"=AAA\r\n"_qs, u"+BBB DDD\r\n"_qs, u"=BBB EEE"_qs};
    QTest::addRow("to a word") << QStringList{u"=The c"_qs, u"+ow and the c"_qs, u"=at."_qs}
                               << QStringList{u"=The "_qs, u"+cow and the "_qs, u"=cat."_qs};
    // Without blanks or line breaks the hyphen is the best boundary in reach.
    QTest::addRow("to punctuation") << QStringList{u"=The-c"_qs, u"+ow-and-the-c"_qs, u"=at."_qs}
                                    << QStringList{u"=The-"_qs, u"+cow-and-the-"_qs, u"=cat."_qs};
    // The edge of the text is the best place of all. The equality before the edit becomes empty by
    // the move and is taken out of the list; the next row does the same at the other end.
    QTest::addRow("to the start") << QStringList{u"=a"_qs, u"-a"_qs, u"=ax"_qs}
                                  << QStringList{u"-a"_qs, u"=aax"_qs};
    QTest::addRow("to the end") << QStringList{u"=xa"_qs, u"-a"_qs, u"=a"_qs}
                                << QStringList{u"=xaa"_qs, u"-a"_qs};
}

void DiffMatchPatchTest::cleanupSemanticLossless()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, expected);
    SymbolDiffs diffs = symbolDiffsOf(input);
    hl::document::diff::cleanupSemanticLossless(diffs);
    QCOMPARE(runsOf(diffs), expected);
}

void DiffMatchPatchTest::commonOverlap_data()
{
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<int>("overlap");

    // The overlap is measured from the end of the first text to the start of the second, so
    // swapping the two gives other results.
    QTest::addRow("empty") << QString() << u"abcd"_qs << 0;
    QTest::addRow("whole") << u"abc"_qs << u"abcd"_qs << 3;
    QTest::addRow("none") << u"123456"_qs << u"abcd"_qs << 0;
    QTest::addRow("some") << u"123456xxx"_qs << u"xxxabcd"_qs << 3;
    // The end "a" already matches the start, and "xa" does not, yet "axa" does. The search must go
    // on past the first match and past the gap.
    QTest::addRow("longest of several") << u"xaxa"_qs << u"axaxb"_qs << 3;
    // A ligature is not the letters it looks like.
    QTest::addRow("no unicode folding") << u"fi"_qs << u"\ufb01i"_qs << 0;
}

void DiffMatchPatchTest::commonOverlap()
{
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(int, overlap);
    QCOMPARE(hl::document::diff::commonOverlap(toSymbols(text1), toSymbols(text2)), size_t(overlap));
}

void DiffMatchPatchTest::halfMatch_data()
{
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QStringList>("parts"); // prefix1, suffix1, prefix2, suffix2, common; empty: none

    QTest::addRow("too short") << u"1234567890"_qs << u"abcdef"_qs << QStringList{};
    // The shared "23" is two of five symbols, less than half of the longer text, so it does not
    // count as a half match.
    QTest::addRow("short common part") << u"12345"_qs << u"23"_qs << QStringList{};
    // "345678" is six of ten symbols and so long enough; the rest of each text is returned as its
    // prefix and suffix.
    QTest::addRow("single match") << u"1234567890"_qs << u"a345678z"_qs
                                  << QStringList{u"12"_qs, u"90"_qs, u"a"_qs, u"z"_qs, u"345678"_qs};
    // The parts follow the order of the arguments and not the lengths of the texts, so they have
    // to be swapped back when the shorter text comes first.
    QTest::addRow("single match, shorter first")
        << u"a345678z"_qs << u"1234567890"_qs
        << QStringList{u"a"_qs, u"z"_qs, u"12"_qs, u"90"_qs, u"345678"_qs};
    // The repeated "1234" gives several places to start from. The longest common part has 13 of
    // the 24 symbols, just over half.
    QTest::addRow("longest of two seeds")
        << u"121231234123451234123121"_qs << u"a1234123451234z"_qs
        << QStringList{u"12123"_qs, u"123121"_qs, u"a"_qs, u"z"_qs, u"1234123451234"_qs};
}

void DiffMatchPatchTest::halfMatch()
{
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(QStringList, parts);
    const std::u32string symbols1 = toSymbols(text1);
    const std::u32string symbols2 = toSymbols(text2);
    const auto match = hl::document::diff::halfMatch(symbols1, symbols2);
    QCOMPARE(match.has_value(), !parts.isEmpty());
    // Both sides agree here that there is no match, and the parts of an empty optional must not be
    // read.
    if (!match)
        return;
    QCOMPARE(
        (QStringList{fromSymbols(match->prefix1), fromSymbols(match->suffix1), fromSymbols(match->prefix2),
                     fromSymbols(match->suffix2), fromSymbols(match->common)}),
        parts);
}

void DiffMatchPatchTest::linesToChars()
{
    const auto encoded = hl::document::diff::linesToChars(toSymbols(u"alpha\nbeta\nalpha\n"_qs),
                                                          toSymbols(u"beta\nalpha\nbeta\ntail"_qs));
    // Lines are numbered from 1 in the order in which they first appear, and both texts share the
    // numbering: alpha is 1, beta is 2 and tail is 3.
    QCOMPARE(encoded.symbols1, std::u32string({1, 2, 1}));
    QCOMPARE(encoded.symbols2, std::u32string({2, 1, 2, 3}));
    // Three different lines make four entries, because no line is given the number 0 and each
    // number is used directly as an index. The last line counts although it has no newline.
    QCOMPARE(encoded.lines.size(), size_t(4));
    QCOMPARE(fromSymbols(encoded.lines[3]), u"tail"_qs);

    SymbolDiffs diffs{{hl::document::diff::DiffOperation::Equal, encoded.symbols1},
                      {hl::document::diff::DiffOperation::Insert, encoded.symbols2}};
    // Each symbol is replaced by the line it stands for, in place, so the runs read as the
    // original texts again.
    hl::document::diff::charsToLines(diffs, encoded.lines);
    QCOMPARE(runsOf(diffs), (QStringList{u"=alpha\nbeta\nalpha\n"_qs, u"+beta\nalpha\nbeta\ntail"_qs}));
}

void DiffMatchPatchTest::symbolsKeepLoneSurrogates()
{
    // The lone low surrogate has no high one before it, and the lone high one ends the text.
    // Between them stands a real pair, the one place where two units become a single symbol, so
    // five units give four symbols.
    const QString text = u"a"_qs + QChar(0xDC00) + kGrin + QChar(0xD83D);
    const std::u32string symbols = toSymbols(text);
    QCOMPARE(symbols, std::u32string({U'a', 0xDC00, 0x1F600, 0xD83D}));
    // The way back must restore the lone halves unit for unit and not put a replacement character
    // in their place.
    QCOMPARE(fromSymbols(symbols), text);
}

HL_REGISTER_TEST(DiffMatchPatchTest);
#include "tst_diff_match_patch.moc"
