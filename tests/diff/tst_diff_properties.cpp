#include "document/diff/diff_match_patch.h"
#include "support/test_registry.h"

#include <QRandomGenerator>
#include <QTest>

#include <vector>

using hl::document::diff::Diff;
using hl::document::diff::DiffMatchPatch;
using hl::document::diff::DiffOperation;
using hl::document::diff::Diffs;

namespace {

// Letters, spaces, line breaks, Hangul, CJK and emoji, so that random texts share runs, lines and
// surrogate pairs.
const QStringList kPieces{u"a"_qs,  u"b"_qs,  u"c"_qs,  u" "_qs,          u"\n"_qs,
                          u"한"_qs, u"글"_qs, u"中"_qs, u"\U0001F600"_qs, u"\U0001F601"_qs};

QString randomText(QRandomGenerator &random, int pieces)
{
    QString text;
    for (int i = 0; i < pieces; ++i)
        text += kPieces.at(random.bounded(static_cast<int>(kPieces.size())));
    return text;
}

// A text and an edited copy of it: a few random deletions, insertions and replacements.
std::pair<QString, QString> randomPair(QRandomGenerator &random, int pieces)
{
    const QString text1 = randomText(random, pieces);
    QString text2 = text1;
    const int edits = random.bounded(1, 6);
    for (int e = 0; e < edits; ++e) {
        // Cut only between whole pieces: never inside a surrogate pair.
        qsizetype at = random.bounded(static_cast<int>(text2.size()) + 1);
        if (at > 0 && at < text2.size() && text2.at(at).isLowSurrogate())
            --at;
        qsizetype end = std::min<qsizetype>(text2.size(), at + random.bounded(4));
        if (end < text2.size() && text2.at(end).isLowSurrogate())
            ++end;
        text2.replace(at, end - at, randomText(random, random.bounded(4)));
    }
    return {text1, text2};
}

// Length of the longest common subsequence of code points, by the textbook table.
qsizetype lcsLength(const QString &a, const QString &b)
{
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    std::vector<qsizetype> row(static_cast<size_t>(y.size() + 1), 0);
    for (const uint cx : x) {
        qsizetype diagonal = 0;
        for (qsizetype j = 1; j <= y.size(); ++j) {
            const qsizetype above = row[static_cast<size_t>(j)];
            row[static_cast<size_t>(j)] =
                cx == y[j - 1] ? diagonal + 1 : std::max(above, row[static_cast<size_t>(j - 1)]);
            diagonal = above;
        }
    }
    return row.back();
}

qsizetype codePoints(const QString &text)
{
    return text.toUcs4().size();
}

enum class Merged { Yes, No };

// What every diff owes its caller: equal+delete runs give text 1, equal+insert runs text 2, applying
// the runs to text 1 gives text 2, no run is empty and no run starts or ends inside a surrogate pair.
// A merged diff also has no two neighbours of one kind (the semantic clean-up may leave some).
void verifyDiff(const QString &text1, const QString &text2, const Diffs &diffs, Merged merged = Merged::Yes)
{
    QCOMPARE(DiffMatchPatch::text1(diffs), text1);
    QCOMPARE(DiffMatchPatch::text2(diffs), text2);
    QString applied = text1;
    qsizetype position = 0;
    for (qsizetype i = 0; i < diffs.size(); ++i) {
        const Diff &diff = diffs.at(i);
        QVERIFY2(!diff.text.isEmpty(), "empty run");
        QVERIFY(!diff.text.front().isLowSurrogate());
        QVERIFY(!diff.text.back().isHighSurrogate());
        if (i > 0 && merged == Merged::Yes)
            QVERIFY(diffs.at(i - 1).operation != diff.operation);
        switch (diff.operation) {
        case DiffOperation::Equal:
            QCOMPARE(applied.mid(position, diff.text.size()), diff.text);
            position += diff.text.size();
            break;
        case DiffOperation::Delete:
            QCOMPARE(applied.mid(position, diff.text.size()), diff.text);
            applied.remove(position, diff.text.size());
            break;
        case DiffOperation::Insert:
            applied.insert(position, diff.text);
            position += diff.text.size();
            break;
        }
    }
    QCOMPARE(applied, text2);
}

qsizetype changedCodePoints(const Diffs &diffs)
{
    qsizetype changed = 0;
    for (const Diff &diff : diffs) {
        if (diff.operation != DiffOperation::Equal)
            changed += codePoints(diff.text);
    }
    return changed;
}

} // namespace

class DiffPropertiesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void randomPairsGiveValidDiffs_data();
    void randomPairsGiveValidDiffs();
    void unlimitedCharacterDiffIsShortest();
    void semanticCleanupKeepsTheTexts();
    void exhaustedBudgetStillGivesAValidDiff();
};

void DiffPropertiesTest::randomPairsGiveValidDiffs_data()
{
    QTest::addColumn<int>("pieces");
    QTest::addColumn<bool>("lineMode");
    QTest::addRow("short") << 12 << false;
    QTest::addRow("long, by characters") << 400 << false;
    QTest::addRow("long, line mode") << 400 << true;
}

void DiffPropertiesTest::randomPairsGiveValidDiffs()
{
    QFETCH(int, pieces);
    QFETCH(bool, lineMode);
    QRandomGenerator random(20261215);
    for (int round = 0; round < 300; ++round) {
        // Unrelated texts half of the time, an edited copy the other half.
        const auto [text1, text2] =
            round % 2 == 0 ? std::pair{randomText(random, pieces), randomText(random, pieces / 2 + round % 7)}
                           : randomPair(random, pieces);
        verifyDiff(text1, text2, DiffMatchPatch{}.diffMain(text1, text2, lineMode));
        if (QTest::currentTestFailed()) {
            qWarning() << "round" << round << text1 << text2;
            return;
        }
    }
}

// Without a time budget and without line mode the search is exact: the changed code points are
// those outside one longest common subsequence.
void DiffPropertiesTest::unlimitedCharacterDiffIsShortest()
{
    QRandomGenerator random(1215);
    const DiffMatchPatch unlimited(std::chrono::milliseconds(0));
    for (int round = 0; round < 300; ++round) {
        const auto [text1, text2] = round % 2 == 0 ? std::pair{randomText(random, 30), randomText(random, 25)}
                                                   : randomPair(random, 40);
        const Diffs diffs = unlimited.diffMain(text1, text2, false);
        verifyDiff(text1, text2, diffs);
        QCOMPARE(changedCodePoints(diffs),
                 codePoints(text1) + codePoints(text2) - 2 * lcsLength(text1, text2));
        if (QTest::currentTestFailed()) {
            qWarning() << "round" << round << text1 << text2;
            return;
        }
    }
}

void DiffPropertiesTest::semanticCleanupKeepsTheTexts()
{
    QRandomGenerator random(42);
    for (int round = 0; round < 300; ++round) {
        const auto [text1, text2] = randomPair(random, 60);
        Diffs diffs = DiffMatchPatch{}.diffMain(text1, text2, false);
        DiffMatchPatch::cleanupSemantic(diffs);
        verifyDiff(text1, text2, diffs, Merged::No);
        if (QTest::currentTestFailed()) {
            qWarning() << "round" << round << text1 << text2;
            return;
        }
    }
}

// Two long unrelated texts cannot be diffed exactly in a millisecond; what comes back must still be
// a diff of exactly these texts.
void DiffPropertiesTest::exhaustedBudgetStillGivesAValidDiff()
{
    QRandomGenerator random(7);
    const QString text1 = randomText(random, 30000);
    const QString text2 = randomText(random, 30000);
    const DiffMatchPatch hurried(std::chrono::milliseconds(1));
    for (const bool lineMode : {false, true})
        verifyDiff(text1, text2, hurried.diffMain(text1, text2, lineMode));
}

HL_REGISTER_TEST(DiffPropertiesTest);
#include "tst_diff_properties.moc"
