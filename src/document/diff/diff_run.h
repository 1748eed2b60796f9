#pragma once

#include <QList>
#include <QString>

#include <string>

namespace hl::document::diff {

enum class DiffOperation { Delete, Insert, Equal };

// One run of a diff over the editor's text: what happens to `text` going from the first text to the
// second.
struct Diff
{
    DiffOperation operation = DiffOperation::Equal;
    QString text;

    friend bool operator==(const Diff &, const Diff &) = default;
};

// The same over code points (or over line numbers in line mode), what the algorithm works on, so
// that a surrogate pair is one symbol and no run can cut it in half.
struct SymbolDiff
{
    DiffOperation operation = DiffOperation::Equal;
    std::u32string text;

    friend bool operator==(const SymbolDiff &, const SymbolDiff &) = default;
};

using Diffs = QList<Diff>;
using SymbolDiffs = QList<SymbolDiff>;

} // namespace hl::document::diff
