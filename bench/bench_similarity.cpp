// The keyword note search scores every candidate note against the user's question; this measures one
// question against 10,000 note texts of about a paragraph each (mixed English, Korean, punctuation).
#include "document/similarity/text_similarity.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Also the factor for items processed, so items per second reads as notes scored per second in
// both benchmarks.
constexpr int noteCount = 10000;

QStringList noteTexts()
{
    const QStringList vocabulary{
        QStringLiteral("budget"),   QStringLiteral("meeting"), QStringLiteral("Plan,"),
        QStringLiteral("team"),     QStringLiteral("project"), QStringLiteral("회의"),
        QStringLiteral("notes!"),   QStringLiteral("release"), QStringLiteral("Q4"),
        QStringLiteral("예산"),     QStringLiteral("review"),  QStringLiteral("design_doc"),
        QStringLiteral("customer"), QStringLiteral("the"),     QStringLiteral("and"),
        QStringLiteral("of"),
    };
    // The fixed seed gives both benchmarks the same texts although each builds its own list, so
    // their times can be compared.
    std::mt19937 random(42);
    // Both ends of the range are inclusive, hence the minus one: picking the size itself would
    // read past the vocabulary.
    std::uniform_int_distribution<qsizetype> pick(0, vocabulary.size() - 1);
    std::uniform_int_distribution<int> length(40, 120);
    QStringList texts;
    texts.reserve(noteCount);
    for (int i = 0; i < noteCount; ++i) {
        QStringList words;
        const int n = length(random);
        // The digit after each word follows its position, 0 to 6 and round again, so the 16
        // vocabulary entries give up to 112 different words.
        for (int w = 0; w < n; ++w)
            words.append(vocabulary.at(pick(random)) + QString::number(w % 7));
        texts.append(words.join(u' '));
    }
    return texts;
}

void scoreOneQuestionAgainstAllNotes(benchmark::State &state)
{
    const QStringList texts = noteTexts();
    const QString question = QStringLiteral("What did the team decide about the Q4 budget in the meeting?");
    const hl::TextSimilarity similarity;
    for (auto _ : state) {
        double total = 0.0;
        for (const QString &text : texts)
            total += similarity.check(text, question).similarity;
        // The sum uses every score, and this keeps the compiler from dropping the sum and the
        // scoring with it.
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * noteCount);
}

// The same scores as a search makes them: the question split into words once, each note once.
void scoreOneSplitQuestionAgainstAllNotes(benchmark::State &state)
{
    const QStringList texts = noteTexts();
    const QString question = QStringLiteral("What did the team decide about the Q4 budget in the meeting?");
    const hl::TextSimilarity similarity;
    for (auto _ : state) {
        // Split inside the timed loop, so each pass pays for the question once, as a search does,
        // and not once per note.
        const hl::WordCounts questionWords = similarity.wordsOf(question);
        double total = 0.0;
        for (const QString &text : texts)
            total += similarity.check(similarity.wordsOf(text), questionWords).similarity;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * noteCount);
}

} // namespace

BENCHMARK(scoreOneQuestionAgainstAllNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(scoreOneSplitQuestionAgainstAllNotes)->Unit(benchmark::kMillisecond);
