/*
 * Folds caption segments, in the order given, into one open chunk that grows line by line and
 * moves to the result once the next line may not join it. Segments that are blank after trimming
 * are skipped and leave the times untouched. The last open chunk is settled after the loop, since
 * no later line is there to close it.
 */
#include "transcript/transcript_chunker.h"

namespace hl::localbackend {

namespace {

qsizetype joinedLength(const TranscriptChunk &chunk, const QString &text)
{
    return chunk.text.isEmpty() ? text.size() : chunk.text.size() + 1 + text.size();
}

void append(TranscriptChunk &chunk, const QString &text, double endTime)
{
    if (!chunk.text.isEmpty())
        chunk.text += QLatin1Char(' ');
    chunk.text += text;
    chunk.endTime = endTime;
}

} // namespace

QList<TranscriptChunk> chunkTranscript(const QList<CaptionSegment> &segments, const ChunkLimits &limits)
{
    QList<TranscriptChunk> chunks;
    TranscriptChunk current;
    bool open = false;
    for (const CaptionSegment &segment : segments) {
        const QString text = segment.text.trimmed();
        if (text.isEmpty())
            continue;
        const double end = segment.start + segment.duration;
        if (open) {
            const bool tooLong = joinedLength(current, text) > limits.maxChunkChars;
            const bool longEnough = current.text.size() >= limits.minChunkChars;
            const bool tooLate = end - current.startTime > limits.chunkDuration;
            // Time alone does not close a short chunk: with the default limits, a chunk from 0 s
            // holding 150 characters still takes a line ending at 50 s, while one holding 200 does
            // not.
            if (tooLong || (tooLate && longEnough)) {
                chunks.append(current);
                open = false;
            }
        }
        if (!open) {
            current = TranscriptChunk{.text = {}, .startTime = segment.start, .endTime = end};
            open = true;
        }
        append(current, text, end);
    }
    if (open) {
        if (!chunks.isEmpty() && current.text.size() < limits.minChunkChars &&
            joinedLength(chunks.last(), current.text) <= limits.maxChunkChars)
            append(chunks.last(), current.text, current.endTime);
        else
            chunks.append(current);
    }
    return chunks;
}

} // namespace hl::localbackend
