#include "document/diff/line_merge.h"

#include "document/diff/diff_engine.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hl::document::diff {

namespace {

using Line = QList<DeltaOperation>;

// Each alignment of one edit against the base may search this long; a coarser one only makes more
// changes look like they overlap.
constexpr std::chrono::milliseconds mergeTimeBudget{1000};

// The document cut after every line break. An operation holding several lines becomes one piece per
// line, each with the operation's format; an operation of one line stays as it is.
QList<Line> linesOf(const QList<DeltaOperation> &operations)
{
    QList<Line> lines;
    Line current;
    for (const DeltaOperation &operation : operations) {
        const QString text = operation.isText() ? operation.insertText() : QString();
        const qsizetype firstBreak = text.indexOf(u'\n');
        if (firstBreak < 0) {
            current.append(operation);
            continue;
        }
        if (firstBreak == text.size() - 1) {
            current.append(operation);
            lines.append(std::exchange(current, {}));
            continue;
        }
        qsizetype start = 0;
        while (start < text.size()) {
            const qsizetype lineBreak = text.indexOf(u'\n', start);
            const qsizetype stop = lineBreak < 0 ? text.size() : lineBreak + 1;
            current.append(DeltaOperation::text(text.sliced(start, stop - start), operation.attributes()));
            if (lineBreak >= 0)
                lines.append(std::exchange(current, {}));
            start = stop;
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

// What makes two lines the same: their text with its formats, their embeds and the line's own
// format. Neighbouring text of one format is one run, however the operations cut it.
QByteArray lineKey(const Line &line)
{
    QJsonArray runs;
    QString text;
    QJsonObject format;
    const auto closeText = [&] {
        if (text.isEmpty())
            return;
        runs.append(QJsonObject{{QStringLiteral("text"), text}, {QStringLiteral("format"), format}});
        text.clear();
    };
    for (const DeltaOperation &operation : line) {
        if (operation.isText()) {
            if (!text.isEmpty() && operation.attributes() != format)
                closeText();
            if (text.isEmpty())
                format = operation.attributes();
            text += operation.insertText();
            continue;
        }
        closeText();
        if (operation.isEmbed())
            runs.append(QJsonObject{{QStringLiteral("embed"), operation.insertEmbed().toJson()},
                                    {QStringLiteral("format"), operation.attributes()}});
        else
            runs.append(QJsonObject{{QStringLiteral("other"), operation.toJson()}});
    }
    closeText();
    return QJsonDocument(runs).toJson(QJsonDocument::Compact);
}

// Every distinct line as one symbol, the same symbol in each document it appears in.
class MergeLineSymbols
{
public:
    std::u32string encode(const QList<Line> &lines)
    {
        std::u32string symbols;
        symbols.reserve(size_t(lines.size()));
        for (const Line &line : lines) {
            const QByteArray key = lineKey(line);
            auto found = m_numbers.constFind(key);
            if (found == m_numbers.constEnd())
                found = m_numbers.insert(key, char32_t(m_numbers.size() + 1));
            symbols.push_back(*found);
        }
        return symbols;
    }

private:
    QHash<QByteArray, char32_t> m_numbers;
};

// One place where an edit differs from the base: base lines [baseStart, baseEnd) became the edit's
// lines [start, end). A hunk with no base lines adds lines before base line `baseStart`.
struct Hunk
{
    size_t baseStart = 0;
    size_t baseEnd = 0;
    size_t start = 0;
    size_t end = 0;

    bool addsOnly() const { return baseStart == baseEnd; }
};

// The hunks of `edit` against `base`, in order.
std::vector<Hunk> hunksOf(const std::u32string &base, const std::u32string &edit)
{
    const DiffEngine engine(DiffEngine::Clock::now() + mergeTimeBudget);
    std::vector<Hunk> hunks;
    Hunk open;
    bool opened = false;
    size_t b = 0;
    size_t e = 0;
    const auto close = [&] {
        if (opened)
            hunks.push_back(open);
        opened = false;
    };
    for (const SymbolDiff &run : engine.diff(base, edit, false)) {
        const size_t count = run.text.size();
        if (run.operation == DiffOperation::Equal) {
            close();
            b += count;
            e += count;
            continue;
        }
        if (!opened)
            open = Hunk{b, b, e, e};
        opened = true;
        if (run.operation == DiffOperation::Delete)
            b += count;
        else
            e += count;
        open.baseEnd = b;
        open.end = e;
    }
    close();
    return hunks;
}

class ThreeWay
{
public:
    ThreeWay(const QList<DeltaOperation> &base, const QList<DeltaOperation> &ours,
             const QList<DeltaOperation> &theirs)
        : m_ourLines(linesOf(ours)), m_theirLines(linesOf(theirs))
    {
        MergeLineSymbols symbols;
        m_base = symbols.encode(linesOf(base));
        m_ours = symbols.encode(m_ourLines);
        m_theirs = symbols.encode(m_theirLines);
    }

    bool oursUnchanged() const { return m_ours == m_base; }
    bool theirsAddNothing() const { return m_theirs == m_base || m_theirs == m_ours; }

    // The merged lines, or none when both edits changed the same base lines, or one added lines
    // inside lines the other changed.
    std::optional<QList<DeltaOperation>> merge()
    {
        const std::vector<Hunk> ours = hunksOf(m_base, m_ours);
        const std::vector<Hunk> theirs = hunksOf(m_base, m_theirs);
        mapUntouchedLines(ours);
        size_t o = 0;
        size_t t = 0;
        while (o < ours.size() || t < theirs.size()) {
            const Hunk *our = o < ours.size() ? &ours[o] : nullptr;
            const Hunk *their = t < theirs.size() ? &theirs[t] : nullptr;
            if (our && their && our->baseStart == their->baseStart) {
                if (!mergeTiedHunks(*our, *their))
                    return std::nullopt;
                // Lines added before changed ones go first; the change is the next turn.
                if (our->addsOnly() == their->addsOnly() || our->addsOnly())
                    ++o;
                if (our->addsOnly() == their->addsOnly() || their->addsOnly())
                    ++t;
                continue;
            }
            const bool oursFirst = !their || (our && our->baseStart < their->baseStart);
            const Hunk &next = oursFirst ? *our : *their;
            const Hunk *other = oursFirst ? their : our;
            if (other && other->baseStart < next.baseEnd)
                return std::nullopt;
            copyBase(next.baseStart);
            take(oursFirst ? m_ourLines : m_theirLines, next.start, next.end);
            m_copied = next.baseEnd;
            ++(oursFirst ? o : t);
        }
        copyBase(m_base.size());
        return m_merged;
    }

private:
    // Where ours has each base line that it kept.
    void mapUntouchedLines(const std::vector<Hunk> &ours)
    {
        m_ourLineOfBase.assign(m_base.size(), 0);
        size_t b = 0;
        size_t e = 0;
        for (const Hunk &hunk : ours) {
            while (b < hunk.baseStart)
                m_ourLineOfBase[b++] = e++;
            b = hunk.baseEnd;
            e = hunk.end;
        }
        while (b < m_base.size())
            m_ourLineOfBase[b++] = e++;
    }

    // Two hunks at the same base line: the same change once, lines both added all kept (a shared
    // beginning once), lines added before the other's change first. Two different changes of the
    // same lines cannot be merged.
    bool mergeTiedHunks(const Hunk &our, const Hunk &their)
    {
        const std::u32string_view ourLines = part(m_ours, our.start, our.end);
        const std::u32string_view theirLines = part(m_theirs, their.start, their.end);
        copyBase(our.baseStart);
        if (our.baseEnd == their.baseEnd && ourLines == theirLines) {
            take(m_ourLines, our.start, our.end);
            m_copied = our.baseEnd;
            return true;
        }
        if (our.addsOnly() && their.addsOnly()) {
            size_t shared = 0;
            while (shared < ourLines.size() && shared < theirLines.size() &&
                   ourLines[shared] == theirLines[shared])
                ++shared;
            take(m_ourLines, our.start, our.end);
            take(m_theirLines, their.start + shared, their.end);
            return true;
        }
        if (our.addsOnly()) {
            take(m_ourLines, our.start, our.end);
            return true;
        }
        if (their.addsOnly()) {
            take(m_theirLines, their.start, their.end);
            return true;
        }
        return false;
    }

    // The base lines neither edit touched up to `baseEnd`, as ours has them.
    void copyBase(size_t baseEnd)
    {
        for (size_t b = m_copied; b < baseEnd; ++b)
            m_merged.append(m_ourLines.at(qsizetype(m_ourLineOfBase[b])));
        m_copied = std::max(m_copied, baseEnd);
    }

    static std::u32string_view part(const std::u32string &symbols, size_t start, size_t end)
    {
        return std::u32string_view(symbols).substr(start, end - start);
    }

    void take(const QList<Line> &lines, size_t start, size_t end)
    {
        for (size_t i = start; i < end; ++i)
            m_merged.append(lines.at(qsizetype(i)));
    }

    QList<Line> m_ourLines;
    QList<Line> m_theirLines;
    std::u32string m_base;
    std::u32string m_ours;
    std::u32string m_theirs;
    std::vector<size_t> m_ourLineOfBase;
    QList<DeltaOperation> m_merged;
    // Base lines before this one are in the result or were replaced.
    size_t m_copied = 0;
};

} // namespace

LineMerge mergeLines(const QList<DeltaOperation> &base, const QList<DeltaOperation> &ours,
                     const QList<DeltaOperation> &theirs)
{
    ThreeWay threeWay(base, ours, theirs);
    if (threeWay.oursUnchanged())
        return LineMerge{.merged = theirs, .conflict = false};
    if (threeWay.theirsAddNothing())
        return LineMerge{.merged = ours, .conflict = false};
    std::optional<QList<DeltaOperation>> merged = threeWay.merge();
    if (!merged)
        return LineMerge{.merged = {}, .conflict = true};
    return LineMerge{.merged = std::move(*merged), .conflict = false};
}

bool sameLines(const QList<DeltaOperation> &a, const QList<DeltaOperation> &b)
{
    MergeLineSymbols symbols;
    return symbols.encode(linesOf(a)) == symbols.encode(linesOf(b));
}

} // namespace hl::document::diff
