/*
 * Turns the signed strings of the test tables into diff runs and back, for runs of QString text
 * and of symbols alike. The first character gives the operation and the rest is the text, so a
 * string written from a run reads back as the same run.
 */
#include "diff_notation.h"

#include "document/diff/symbols.h"

namespace hl::test {

using document::diff::Diff;
using document::diff::DiffOperation;
using document::diff::Diffs;
using document::diff::SymbolDiff;
using document::diff::SymbolDiffs;

namespace {

DiffOperation operationOf(QChar sign)
{
    if (sign == u'-')
        return DiffOperation::Delete;
    if (sign == u'+')
        return DiffOperation::Insert;
    // Every sign other than '-' and '+' counts as equal.
    return DiffOperation::Equal;
}

QChar signOf(DiffOperation operation)
{
    switch (operation) {
    case DiffOperation::Delete:
        return u'-';
    case DiffOperation::Insert:
        return u'+';
    case DiffOperation::Equal:
        break;
    }
    return u'=';
}

} // namespace

// Each string needs at least its sign, because at(0) requires a character; "=" alone gives an
// equal run with empty text.
Diffs diffsOf(const QStringList &runs)
{
    Diffs diffs;
    for (const QString &run : runs)
        diffs.append({operationOf(run.at(0)), run.mid(1)});
    return diffs;
}

QStringList runsOf(const Diffs &diffs)
{
    QStringList runs;
    for (const Diff &diff : diffs)
        runs.append(signOf(diff.operation) + diff.text);
    return runs;
}

QStringList runsOf(const SymbolDiffs &diffs)
{
    QStringList runs;
    for (const SymbolDiff &diff : diffs)
        runs.append(signOf(diff.operation) + document::diff::fromSymbols(diff.text));
    return runs;
}

SymbolDiffs symbolDiffsOf(const QStringList &runs)
{
    SymbolDiffs diffs;
    for (const QString &run : runs)
        diffs.append({operationOf(run.at(0)), document::diff::toSymbols(run.mid(1))});
    return diffs;
}

} // namespace hl::test
