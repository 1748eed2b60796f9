#include "document/diff/delta_diff.h"

#include "document/diff/diff_engine.h"
#include "document/diff/symbols.h"

#include <QHash>

#include <algorithm>
#include <unordered_map>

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

// An operation shown as added or removed: text coloured with its own formatting kept, an embed
// marked the same way around it (a retain or other stray element as it is).
DeltaOperation marked(const DeltaOperation &operation, Change change)
{
    if (operation.isText())
        return DeltaOperation::text(operation.insertText(), colored(operation.attributes(), change));
    if (operation.isEmbed())
        return DeltaOperation::embed(operation.insertEmbed(), colored(operation.attributes(), change));
    return operation;
}

void appendWholeLine(QList<DeltaOperation> &result, const DeltaDiff::Line &line, Change change)
{
    for (const DeltaOperation &operation : line)
        result.append(marked(operation, change));
}

bool closesHeaderLine(const DeltaOperation &operation)
{
    const QJsonValue header = operation.attributes().value(QStringLiteral("header"));
    return !header.isUndefined() && !header.isNull();
}

// Lines as symbol texts, so that text and embeds are compared together: a character is its code
// point, an embed one symbol above every code point, the same for embeds of the same type and data
// (an image resized is the same image, a link to another name is another link).
class LineEncoder
{
public:
    std::u32string encode(const DeltaDiff::Line &line)
    {
        std::u32string symbols;
        for (const DeltaOperation &operation : line) {
            if (operation.isText())
                symbols += toSymbols(operation.insertText());
            else if (operation.isEmbed())
                symbols.push_back(embedSymbol(operation.insertEmbed()));
        }
        return symbols;
    }

    static bool isEmbed(char32_t symbol) { return symbol >= kFirstEmbed; }

private:
    static constexpr char32_t kFirstEmbed = 0x110000;

    char32_t embedSymbol(const Embed &embed)
    {
        const QJsonObject key = embed.toJson();
        auto it = m_embeds.constFind(key);
        if (it == m_embeds.constEnd())
            it = m_embeds.insert(key, kFirstEmbed + static_cast<char32_t>(m_embeds.size()));
        return *it;
    }

    QHash<QJsonObject, char32_t> m_embeds;
};

// The embed operations of a line, in order.
QList<DeltaOperation> embedsOf(const DeltaDiff::Line &line)
{
    QList<DeltaOperation> embeds;
    for (const DeltaOperation &operation : line) {
        if (operation.isEmbed())
            embeds.append(operation);
    }
    return embeds;
}

// Each distinct line (its text and embeds) as one symbol, so the line lists can be diffed like two
// texts.
struct LineSymbols
{
    std::u32string previous;
    std::u32string forked;
};

LineSymbols lineSymbols(const QList<DeltaDiff::Line> &previous, const QList<DeltaDiff::Line> &forked)
{
    LineEncoder encoder;
    std::unordered_map<std::u32string, char32_t> numbers;
    const auto encode = [&](const QList<DeltaDiff::Line> &lines) {
        std::u32string symbols;
        symbols.reserve(static_cast<size_t>(lines.size()));
        for (const DeltaDiff::Line &line : lines) {
            const auto [it, added] =
                numbers.try_emplace(encoder.encode(line), static_cast<char32_t>(numbers.size() + 1));
            symbols.push_back(it->second);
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
        const QString text = operation.isText() ? operation.insertText() : QString();
        if (!text.contains(kNewline)) {
            current.append(operation);
            continue;
        }
        // How text is cut into operations depends on the edits that made it (an accepted merge
        // stores many lines in one operation), so a line ends at every newline, wherever the
        // operation boundaries fall.
        const QJsonObject attributes = operation.attributes();
        const bool header = closesHeaderLine(operation);
        const auto piece = [&](qsizetype from, qsizetype length) {
            return length == text.size() ? operation
                                         : DeltaOperation::text(text.mid(from, length), attributes);
        };
        qsizetype start = 0;
        for (qsizetype newline = text.indexOf(kNewline); newline >= 0;
             start = newline + 1, newline = text.indexOf(kNewline, start)) {
            if (header) {
                // A heading's text stays with its newline, which carries the heading format.
                current.append(piece(start, newline + 1 - start));
            } else {
                // The closing newline becomes an operation of its own, carrying the line's format.
                if (newline > start)
                    current.append(piece(start, newline - start));
                current.append(piece(newline, 1));
            }
            close();
        }
        if (start < text.size())
            current.append(piece(start, text.size() - start));
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

QList<DeltaOperation> DeltaDiff::compareLines(const Line &previousLine, const Line &forkedLine)
{
    LineEncoder encoder;
    const std::u32string previousSymbols = encoder.encode(previousLine);
    const std::u32string forkedSymbols = encoder.encode(forkedLine);
    if (previousSymbols == forkedSymbols)
        return forkedLine;

    const DiffEngine engine(DiffEngine::Clock::now() + kTimeBudget);
    const SymbolDiffs diffs = engine.diff(previousSymbols, forkedSymbols, true);
    // Coloured runs keep the format of the line's last operation (its closing newline holds the
    // line's heading or list format).
    const QJsonObject forkedFormat = forkedLine.isEmpty() ? QJsonObject() : forkedLine.last().attributes();
    const QJsonObject previousFormat =
        previousLine.isEmpty() ? QJsonObject() : previousLine.last().attributes();
    const QList<DeltaOperation> previousEmbeds = embedsOf(previousLine);
    const QList<DeltaOperation> forkedEmbeds = embedsOf(forkedLine);
    qsizetype previousEmbed = 0;
    qsizetype forkedEmbed = 0;
    QList<DeltaOperation> result;
    result.reserve(diffs.size());
    const auto appendText = [&](DiffOperation operation, const QString &text) {
        switch (operation) {
        case DiffOperation::Insert:
            result.append(DeltaOperation::text(text, colored(forkedFormat, Change::Added)));
            break;
        case DiffOperation::Delete:
            result.append(DeltaOperation::text(text, colored(previousFormat, Change::Removed)));
            break;
        case DiffOperation::Equal:
            result.append(findMatchingOperation(text, forkedLine).value_or(DeltaOperation::text(text)));
            break;
        }
    };
    const auto appendEmbed = [&](DiffOperation operation) {
        switch (operation) {
        case DiffOperation::Insert:
            result.append(marked(forkedEmbeds.at(forkedEmbed++), Change::Added));
            break;
        case DiffOperation::Delete:
            result.append(marked(previousEmbeds.at(previousEmbed++), Change::Removed));
            break;
        case DiffOperation::Equal:
            // The same embed in both: shown as the forked version has it (an image at its new size).
            result.append(forkedEmbeds.at(forkedEmbed++));
            ++previousEmbed;
            break;
        }
    };
    for (const SymbolDiff &run : diffs) {
        // The text between a run's embeds goes as one operation, each embed as one of its own.
        const std::u32string_view symbols = run.text;
        size_t start = 0;
        for (size_t i = 0; i <= symbols.size(); ++i) {
            if (i < symbols.size() && !LineEncoder::isEmbed(symbols[i]))
                continue;
            if (i > start)
                appendText(run.operation, fromSymbols(symbols.substr(start, i - start)));
            if (i < symbols.size())
                appendEmbed(run.operation);
            start = i + 1;
        }
    }
    return result;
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
