// The merge review pane diffs the previous and the proposed version of a note. This measures two
// notes of 10,000 lines (about 1 MB each) that differ in 1 % of their lines: once with every line
// its own operation (formatted lines), once as one unformatted operation (the editor joins
// consecutive plain lines, so the whole note is one diff line), and the bare character diff.
#include "document/diff/delta_diff.h"
#include "document/diff/diff_match_patch.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int lineCount = 10000;

struct Versions
{
    QStringList previous;
    QStringList forked;
};

Versions versions()
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> word(0, 9999);
    Versions v;
    for (int i = 0; i < lineCount; ++i) {
        QString line =
            QStringLiteral("%1번째 줄: 회의 메모와 할 일, budget %2, review %3, plan %4 and notes ")
                .arg(i)
                .arg(word(random))
                .arg(word(random))
                .arg(word(random));
        line += QString(100 - line.size() % 100, u'.');
        v.previous.append(line);
        v.forked.append(i % 100 == 37 ? line.left(30) + QStringLiteral("변경된 내용 ") + line.mid(30) : line);
    }
    return v;
}

QList<hl::document::DeltaOperation> linePerOperation(const QStringList &lines)
{
    QList<hl::document::DeltaOperation> operations;
    for (const QString &line : lines) {
        operations.append(hl::document::DeltaOperation::text(line, {{QStringLiteral("bold"), true}}));
        operations.append(hl::document::DeltaOperation::text(QStringLiteral("\n")));
    }
    return operations;
}

QList<hl::document::DeltaOperation> oneOperation(const QStringList &lines)
{
    return {hl::document::DeltaOperation::text(lines.join(u'\n') + u'\n')};
}

void compareNotes(benchmark::State &state, bool splitLines)
{
    const Versions v = versions();
    const auto previous = splitLines ? linePerOperation(v.previous) : oneOperation(v.previous);
    const auto forked = splitLines ? linePerOperation(v.forked) : oneOperation(v.forked);
    for (auto _ : state)
        benchmark::DoNotOptimize(hl::document::diff::DeltaDiff::compareDeltaContents(previous, forked));
}

void compareNotesLinePerOperation(benchmark::State &state)
{
    compareNotes(state, true);
}

void compareNotesOneOperation(benchmark::State &state)
{
    compareNotes(state, false);
}

void characterDiffOfWholeNotes(benchmark::State &state)
{
    const Versions v = versions();
    const QString previous = v.previous.join(u'\n');
    const QString forked = v.forked.join(u'\n');
    const hl::document::diff::DiffMatchPatch dmp;
    for (auto _ : state)
        benchmark::DoNotOptimize(dmp.diffMain(previous, forked));
}

} // namespace

BENCHMARK(compareNotesLinePerOperation)->Unit(benchmark::kMillisecond);
BENCHMARK(compareNotesOneOperation)->Unit(benchmark::kMillisecond);
BENCHMARK(characterDiffOfWholeNotes)->Unit(benchmark::kMillisecond);
