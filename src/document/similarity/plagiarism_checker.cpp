#include "document/similarity/plagiarism_checker.h"

#include <cmath>

namespace hl {

PlagiarismChecker::PlagiarismChecker() : _cosineSimilarity(m_processor)
{
}

PlagiarismResult PlagiarismChecker::checkPlagiarism(const QString &a, const QString &b) const
{
    return {roundToHundredths(_cosineSimilarity.calculate(a, b))};
}

PlagiarismResult PlagiarismChecker::checkPlagiarism(const WordCounts &a, const WordCounts &b) const
{
    return {roundToHundredths(CosineSimilarity::calculate(a, b))};
}

double roundToHundredths(double value)
{
    if (!std::isfinite(value))
        return value;
    // value × 100 = scaled + error exactly, so the halfway case is decided on the exact product rather
    // than on a rounded one (0.125 × 100 must round up, 0.145 × 100 = 14.4999… must not).
    const double scaled = value * 100.0;
    const double error = std::fma(value, 100.0, -scaled);
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    const bool up = fraction > 0.5 || (fraction == 0.5 && error >= 0.0);
    // The quotient of two exact doubles is the double nearest the decimal hundredth, the same value as
    // reading its two-decimal text back.
    return (whole + (up ? 1.0 : 0.0)) / 100.0;
}

} // namespace hl
