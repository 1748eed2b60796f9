// Any bytes as an event stream, cut into chunks at points taken from the input itself. Both readers
// must never crash; errors must be StreamFormatError; and the cut must not change what is read.
#include "base/net/data_line_event_reader.h"
#include "base/net/sse_reader.h"
#include "base/net/stream_format_error.h"

#include <QByteArrayView>
#include <QList>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

constexpr qsizetype maxEventBytes = 4096;

// The first byte picks the chunk size pattern; the rest is the stream.
QList<QByteArrayView> cut(QByteArrayView stream, uint8_t seed)
{
    QList<QByteArrayView> chunks;
    qsizetype step = (seed % 7) + 1;
    while (!stream.isEmpty()) {
        const qsizetype take = std::min(step, stream.size());
        chunks.append(stream.first(take));
        stream = stream.sliced(take);
        step = (step * 5 + seed) % 13 + 1;
    }
    return chunks;
}

QStringList describe(const QList<hl::SseEvent> &events)
{
    QStringList out;
    for (const hl::SseEvent &event : events)
        out << event.event << event.data << event.id << QString::number(event.retry.value_or(-1));
    return out;
}

std::optional<QStringList> readSse(const QList<QByteArrayView> &chunks)
{
    hl::SseReader reader(maxEventBytes);
    QStringList out;
    try {
        for (QByteArrayView chunk : chunks)
            out << describe(reader.feed(chunk));
    } catch (const hl::StreamFormatError &) {
        return std::nullopt;
    }
    return out;
}

std::optional<QStringList> readDataLines(const QList<QByteArrayView> &chunks)
{
    hl::DataLineEventReader reader(maxEventBytes);
    QStringList out;
    try {
        for (QByteArrayView chunk : chunks)
            out << reader.feed(chunk);
        out << reader.finish();
    } catch (const hl::StreamFormatError &) {
        return std::nullopt;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView stream(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QList<QByteArrayView> whole{stream};
    const QList<QByteArrayView> pieces = cut(stream, data[0]);

    // A failure may come at a different chunk, but success and its outcome must not depend on cuts.
    const std::optional<QStringList> sseWhole = readSse(whole);
    const std::optional<QStringList> ssePieces = readSse(pieces);
    if (sseWhole && ssePieces && *sseWhole != *ssePieces)
        std::abort();
    const std::optional<QStringList> linesWhole = readDataLines(whole);
    const std::optional<QStringList> linesPieces = readDataLines(pieces);
    if (linesWhole.has_value() != linesPieces.has_value() || (linesWhole && *linesWhole != *linesPieces))
        std::abort();
    return 0;
}
