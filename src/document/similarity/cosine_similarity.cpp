#include "document/similarity/cosine_similarity.h"

#include <cmath>

namespace hl {

namespace {

double norm(const WordCounts &counts)
{
    qint64 sumOfSquares = 0;
    for (const QString &word : counts.words()) {
        const qint64 count = counts.count(word);
        sumOfSquares += count * count;
    }
    return std::sqrt(static_cast<double>(sumOfSquares));
}

} // namespace

CosineSimilarity::CosineSimilarity(SimpleTextProcessor processor) : m_processor(processor)
{
}

double CosineSimilarity::calculate(const QString &a, const QString &b) const
{
    return calculate(m_processor.processText(a), m_processor.processText(b));
}

double CosineSimilarity::calculate(const WordCounts &va, const WordCounts &vb)
{
    // Words of only one side add nothing to the dot product, so walking one side's words covers the
    // union of both.
    double dot = 0.0;
    for (const QString &word : va.words())
        dot += static_cast<double>(va.count(word) * vb.count(word));

    const double normA = norm(va);
    const double normB = norm(vb);
    if (normA == 0.0 || normB == 0.0)
        return 0.0;
    return dot / (normA * normB);
}

} // namespace hl
