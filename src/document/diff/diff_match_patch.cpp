/*
 * Wraps the symbol-based diff code for callers that hold QString. Every operation converts its
 * input to symbols, runs the engine or a cleanup on them and converts the runs back. The only
 * state is the timeout, which each diff turns into a fresh deadline.
 */
#include "document/diff/diff_match_patch.h"

#include "document/diff/diff_cleanup.h"
#include "document/diff/diff_engine.h"
#include "document/diff/symbols.h"

namespace hl::document::diff {

namespace {

Diffs toDiffs(const SymbolDiffs &symbolDiffs)
{
    Diffs diffs;
    diffs.reserve(symbolDiffs.size());
    for (const SymbolDiff &diff : symbolDiffs)
        diffs.append({diff.operation, fromSymbols(diff.text)});
    return diffs;
}

SymbolDiffs toSymbolDiffs(const Diffs &diffs)
{
    SymbolDiffs symbolDiffs;
    symbolDiffs.reserve(diffs.size());
    for (const Diff &diff : diffs)
        symbolDiffs.append({diff.operation, toSymbols(diff.text)});
    return symbolDiffs;
}

// Converts the whole list both ways on each call and then replaces the caller's list, so
// references to its old runs do not survive.
template<typename Cleanup>
void cleanUp(Diffs &diffs, Cleanup cleanup)
{
    SymbolDiffs symbolDiffs = toSymbolDiffs(diffs);
    cleanup(symbolDiffs);
    diffs = toDiffs(symbolDiffs);
}

// For equal "a", delete "b", insert "c", skipping insertions gives "ab" and skipping deletions
// gives "ac".
QString joined(const Diffs &diffs, DiffOperation skipped)
{
    QString text;
    for (const Diff &diff : diffs) {
        if (diff.operation != skipped)
            text += diff.text;
    }
    return text;
}

} // namespace

DiffMatchPatch::DiffMatchPatch(std::chrono::milliseconds timeout) : m_timeout(timeout)
{
}

Diffs DiffMatchPatch::diffMain(const QString &text1, const QString &text2, bool lineMode) const
{
    // The clock starts before the texts are converted, so that time counts against the limit too.
    const DiffEngine engine =
        m_timeout.count() > 0 ? DiffEngine(DiffEngine::Clock::now() + m_timeout) : DiffEngine();
    return toDiffs(engine.diff(toSymbols(text1), toSymbols(text2), lineMode));
}

void DiffMatchPatch::cleanupMerge(Diffs &diffs)
{
    // The qualifier is needed: inside the class the plain name finds the member, which takes
    // Diffs.
    cleanUp(diffs, [](SymbolDiffs &d) { diff::cleanupMerge(d); });
}

void DiffMatchPatch::cleanupSemantic(Diffs &diffs)
{
    cleanUp(diffs, [](SymbolDiffs &d) { diff::cleanupSemantic(d); });
}

void DiffMatchPatch::cleanupSemanticLossless(Diffs &diffs)
{
    cleanUp(diffs, [](SymbolDiffs &d) { diff::cleanupSemanticLossless(d); });
}

QString DiffMatchPatch::text1(const Diffs &diffs)
{
    return joined(diffs, DiffOperation::Insert);
}

QString DiffMatchPatch::text2(const Diffs &diffs)
{
    return joined(diffs, DiffOperation::Delete);
}

} // namespace hl::document::diff
