/*
 * Cuts text into chunks aimed at a maximum size, counted in UTF-16 units as QString does. split()
 * cuts at the first listed separator that occurs in the text, gathers short pieces for
 * mergeSplits() and sends long ones through itself again with the separators that follow. A
 * separator stays at the start of the piece after it, so pieces are joined without glue.
 */
#include "llm/text/recursive_character_text_splitter.h"

#include "base/error/app_exception.h"

namespace hl::llm {

namespace {

// Single characters, a surrogate pair counting as one.
QStringList characters(const QString &text)
{
    QStringList pieces;
    pieces.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The bounds check comes before at(i + 1), and an unpaired surrogate becomes a piece of
        // its own.
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        pieces.append(text.mid(i, pair ? 2 : 1));
        if (pair)
            ++i;
    }
    return pieces;
}

// The text cut before every occurrence of `separator`, which starts the piece after it.
QStringList splitKeepingSeparator(const QString &text, const QString &separator)
{
    if (separator.isEmpty())
        return characters(text);
    QStringList pieces;
    qsizetype start = 0;
    qsizetype found = text.indexOf(separator, 0);
    while (found != -1) {
        // Skips the empty piece when the text opens with the separator. "a,b,c" cut at "," gives
        // "a", ",b" and ",c".
        if (found > start)
            pieces.append(text.mid(start, found - start));
        start = found;
        found = text.indexOf(separator, found + separator.size());
    }
    if (start < text.size())
        pieces.append(text.mid(start));
    return pieces;
}

} // namespace

RecursiveCharacterTextSplitter::RecursiveCharacterTextSplitter(Options options)
    : m_options(std::move(options))
{
    // Equal values are accepted; only a larger overlap throws.
    if (m_options.chunkOverlap > m_options.chunkSize)
        throw AppException(
            QStringLiteral("Got a larger chunk overlap (%1) than chunk size (%2), should be smaller.")
                .arg(m_options.chunkOverlap)
                .arg(m_options.chunkSize));
}

QStringList RecursiveCharacterTextSplitter::splitText(const QString &text) const
{
    return split(text, m_options.separators);
}

QStringList RecursiveCharacterTextSplitter::split(const QString &text, const QStringList &separators) const
{
    // The first separator found in the text; those after it are for pieces still too long.
    QString separator = separators.isEmpty() ? QString() : separators.last();
    QStringList finerSeparators;
    for (qsizetype i = 0; i < separators.size(); ++i) {
        // An empty separator stands for single characters, the finest cut, so the search ends and
        // finerSeparators stays empty.
        if (separators[i].isEmpty()) {
            separator = separators[i];
            break;
        }
        if (text.contains(separators[i])) {
            separator = separators[i];
            finerSeparators = separators.mid(i + 1);
            break;
        }
    }

    QStringList chunks;
    QStringList smallPieces;
    for (const QString &piece : splitKeepingSeparator(text, separator)) {
        // A piece of exactly chunkSize already counts as long and is cut further if finer
        // separators remain.
        if (piece.size() < m_options.chunkSize) {
            smallPieces.append(piece);
            continue;
        }
        // Merged before the long piece is handled, which keeps the chunks in text order.
        if (!smallPieces.isEmpty()) {
            chunks += mergeSplits(smallPieces);
            smallPieces.clear();
        }
        // With nothing finer left the piece stays whole, whatever its length, and is not trimmed
        // as merged chunks are.
        if (finerSeparators.isEmpty())
            chunks.append(piece);
        else
            chunks += split(piece, finerSeparators);
    }
    if (!smallPieces.isEmpty())
        chunks += mergeSplits(smallPieces);
    return chunks;
}

// Joins neighbouring pieces into chunks up to the chunk size; each new chunk starts with as many of the
// previous chunk's last pieces as fit in the overlap.
QStringList RecursiveCharacterTextSplitter::mergeSplits(const QStringList &splits) const
{
    QStringList chunks;
    QStringList current;
    qsizetype total = 0;
    const auto flush = [&] {
        const QString chunk = current.join(QString()).trimmed();
        if (!chunk.isEmpty())
            chunks.append(chunk);
    };
    for (const QString &piece : splits) {
        if (total + piece.size() > m_options.chunkSize && !current.isEmpty()) {
            flush();
            // total is the summed length of current. With size 10, overlap 4 and pieces "aaaa",
            // "bbbb", "cccc", the third would make 12, so "aaaabbbb" is flushed, "aaaa" dropped,
            // and the next chunk is "bbbbcccc". The second condition gives up overlap that would
            // not fit beside the next piece.
            while (total > m_options.chunkOverlap ||
                   (total + piece.size() > m_options.chunkSize && total > 0)) {
                total -= current.first().size();
                current.removeFirst();
            }
        }
        current.append(piece);
        total += piece.size();
    }
    flush();
    return chunks;
}

} // namespace hl::llm
