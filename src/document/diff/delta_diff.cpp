#include "document/diff/delta_diff.h"

#include "document/diff/diff_engine.h"
#include "document/diff/diff_match_patch.h"

#include <QHash>

#include <algorithm>

namespace hl::document::diff {

namespace {

const QString kNewline = QStringLiteral("\n");
const QString kColor = QStringLiteral("color");
const QString kBackground = QStringLiteral("background");
const QString kStrike = QStringLiteral("strike");

// Each line alignment, like each character diff, may search this long before settling.
constexpr std::chrono::milliseconds kTimeBudget{1000};

enum class Change { Added, Removed };

QJsonObject colored(QJsonObject attributes, Change change)
{
    if (change == Change::Added) {
        attributes.insert(kColor, QStringLiteral("#008000"));
        attributes.insert(kBackground, QStringLiteral("#EAFFEA"));
    } else {
        attributes.insert(kColor, QStringLiteral("#FF0000"));
        attributes.insert(kBackground, QStringLiteral("#FFECEC"));
        attributes.insert(kStrike, true);
    }
    return attributes;
}

// A whole line added or removed: its text coloured with its own formatting kept, its embeds as they
// are.
void appendWholeLine(QList<DeltaOperation> &result, const DeltaDiff::Line &line, Change change)
{
    for (const DeltaOperation &operation : line) {
        if (operation.isText())
            result.append(
                DeltaOperation::text(operation.insertText(), colored(operation.attributes(), change)));
        else
            result.append(operation);
    }
}

bool closesHeaderLine(const DeltaOperation &operation)
{
    const QJsonValue header = operation.attributes().value(QStringLiteral("header"));
    return !header.isUndefined() && !header.isNull();
}

// Each distinct line text as one symbol, so the line lists can be diffed like two texts.
struct LineSymbols
{
    std::u32string previous;
    std::u32string forked;
};

LineSymbols lineSymbols(const QList<DeltaDiff::Line> &previous, const QList<DeltaDiff::Line> &forked)
{
    QHash<QString, char32_t> numbers;
    const auto encode = [&numbers](const QList<DeltaDiff::Line> &lines) {
        std::u32string symbols;
        symbols.reserve(static_cast<size_t>(lines.size()));
        for (const DeltaDiff::Line &line : lines) {
            const QString text = DeltaDiff::extractText(line);
            auto it = numbers.constFind(text);
            if (it == numbers.constEnd())
                it = numbers.insert(text, static_cast<char32_t>(numbers.size() + 1));
            symbols.push_back(*it);
        }
        return symbols;
    };
    LineSymbols symbols;
    symbols.previous = encode(previous);
    symbols.forked = encode(forked);
    return symbols;
}

} // namespace

QList<DeltaOperation> DeltaDiff::compareDeltaContents(const QList<DeltaOperation> &previous,
                                                      const QList<DeltaOperation> &forked)
{
    const QList<Line> previousLines = splitIntoLines(previous);
    const QList<Line> forkedLines = splitIntoLines(forked);

    const LineSymbols symbols = lineSymbols(previousLines, forkedLines);
    // Out of time, the lines not yet aligned form one block, which pairs them by position.
    const DiffEngine engine(DiffEngine::Clock::now() + kTimeBudget);
    const SymbolDiffs alignment = engine.diff(symbols.previous, symbols.forked, false);

    QList<DeltaOperation> result;
    qsizetype p = 0; // next previous line
    qsizetype f = 0; // next forked line
    qsizetype removed = 0;
    qsizetype added = 0;
    // A block of removed lines followed by added ones: the first ones pair up as changed lines,
    // the rest are whole removed or added lines.
    const auto flushBlock = [&] {
        const qsizetype paired = std::min(removed, added);
        for (qsizetype i = 0; i < paired; ++i)
            result.append(compareLines(previousLines.at(p + i), forkedLines.at(f + i)));
        for (qsizetype i = paired; i < removed; ++i)
            appendWholeLine(result, previousLines.at(p + i), Change::Removed);
        for (qsizetype i = paired; i < added; ++i)
            appendWholeLine(result, forkedLines.at(f + i), Change::Added);
        p += removed;
        f += added;
        removed = 0;
        added = 0;
    };
    for (const SymbolDiff &run : alignment) {
        const auto count = static_cast<qsizetype>(run.text.size());
        switch (run.operation) {
        case DiffOperation::Delete:
            removed += count;
            break;
        case DiffOperation::Insert:
            added += count;
            break;
        case DiffOperation::Equal:
            flushBlock();
            for (qsizetype i = 0; i < count; ++i)
                result.append(forkedLines.at(f + i));
            p += count;
            f += count;
            break;
        }
    }
    flushBlock();
    return result;
}

QList<DeltaDiff::Line> DeltaDiff::splitIntoLines(const QList<DeltaOperation> &operations)
{
    QList<Line> lines;
    Line current;
    const auto close = [&] {
        lines.append(current);
        current.clear();
    };
    for (const DeltaOperation &operation : operations) {
        if (!operation.isText()) {
            current.append(operation);
            continue;
        }
        const QString text = operation.insertText();
        if (closesHeaderLine(operation)) {
            current.append(operation);
            if (text.endsWith(kNewline))
                close();
        } else if (text == kNewline) {
            current.append(operation);
            close();
        } else if (text.endsWith(kNewline)) {
            // The closing newline becomes an operation of its own, carrying the line's format.
            if (text.size() > 1)
                current.append(DeltaOperation::text(text.chopped(1), operation.attributes()));
            current.append(DeltaOperation::text(kNewline, operation.attributes()));
            close();
        } else {
            current.append(operation);
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

QList<DeltaOperation> DeltaDiff::compareLines(const Line &previousLine, const Line &forkedLine)
{
    const QString previousText = extractText(previousLine);
    const QString forkedText = extractText(forkedLine);
    if (previousText == forkedText)
        return forkedLine;

    const Diffs diffs = DiffMatchPatch{}.diffMain(previousText, forkedText);
    // Coloured runs keep the format of the line's last operation (its closing newline holds the
    // line's heading or list format).
    const QJsonObject forkedFormat = forkedLine.isEmpty() ? QJsonObject() : forkedLine.last().attributes();
    const QJsonObject previousFormat =
        previousLine.isEmpty() ? QJsonObject() : previousLine.last().attributes();
    QList<DeltaOperation> result;
    result.reserve(diffs.size());
    for (const Diff &run : diffs) {
        switch (run.operation) {
        case DiffOperation::Insert:
            result.append(DeltaOperation::text(run.text, colored(forkedFormat, Change::Added)));
            break;
        case DiffOperation::Delete:
            result.append(DeltaOperation::text(run.text, colored(previousFormat, Change::Removed)));
            break;
        case DiffOperation::Equal:
            result.append(
                findMatchingOperation(run.text, forkedLine).value_or(DeltaOperation::text(run.text)));
            break;
        }
    }
    return result;
}

QString DeltaDiff::extractText(const Line &line)
{
    QString text;
    for (const DeltaOperation &operation : line) {
        if (operation.isText())
            text += operation.insertText();
    }
    return text;
}

std::optional<DeltaOperation> DeltaDiff::findMatchingOperation(const QString &text, const Line &forkedLine)
{
    for (const DeltaOperation &operation : forkedLine) {
        if (operation.isText() && operation.insertText() == text)
            return DeltaOperation::text(operation.insertText(), operation.attributes());
    }
    return std::nullopt;
}

} // namespace hl::document::diff
