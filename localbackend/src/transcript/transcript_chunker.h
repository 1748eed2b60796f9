#pragma once

#include "transcript/caption_segment.h"

#include <QList>
#include <QString>

namespace hl::localbackend {

struct TranscriptChunk
{
    QString text;
    double startTime = 0;
    double endTime = 0;
};

struct ChunkLimits
{
    double chunkDuration = 45;
    int maxChunkChars = 1200;
    int minChunkChars = 200;
};

// Cuts caption lines into timed chunks, lines joined by one space, in order. A chunk is closed
// before a line that would make its text longer than maxChunkChars, or that would stretch it past
// chunkDuration seconds once it holds at least minChunkChars; a last chunk shorter than
// minChunkChars joins the one before when the two fit in maxChunkChars. A single line longer than
// maxChunkChars stays one chunk: cutting it would cut a sentence at a place no caption marks.
QList<TranscriptChunk> chunkTranscript(const QList<CaptionSegment> &segments, const ChunkLimits &limits);

} // namespace hl::localbackend
