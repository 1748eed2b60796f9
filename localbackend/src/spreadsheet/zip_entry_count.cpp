/*
 * Searches the tail of a zip archive backwards for end record signatures and returns the largest
 * entry count found. Each match contributes its own 16-bit count and, if a zip64 locator sits
 * directly in front of it, the 64-bit count that locator leads to. No entry is opened or unpacked.
 */
#include "spreadsheet/zip_entry_count.h"

#include <QtEndian>

#include <algorithm>

namespace hl::localbackend {

namespace {

constexpr qsizetype endRecordBytes = 22;
constexpr qsizetype maxCommentBytes = 0xFFFF;
constexpr qsizetype zip64LocatorBytes = 20;
constexpr qsizetype zip64EndRecordBytes = 56;

quint32 u32At(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

// The count in the zip64 end record that a locator just before the end record points at.
quint64 zip64Entries(QByteArrayView archive, qsizetype endRecord)
{
    const qsizetype locator = endRecord - zip64LocatorBytes;
    if (locator < 0 || u32At(archive, locator) != 0x07064b50)
        return 0;
    const quint64 record = qFromLittleEndian<quint64>(archive.data() + locator + 8);
    if (record > quint64(archive.size() - zip64EndRecordBytes) ||
        u32At(archive, qsizetype(record)) != 0x06064b50)
        return 0;
    return qFromLittleEndian<quint64>(archive.data() + record + 32);
}

} // namespace

quint64 announcedZipEntries(QByteArrayView archive)
{
    quint64 largest = 0;
    const qsizetype last = archive.size() - endRecordBytes;
    // A comment of up to 65535 bytes may follow the end record, so 100000 bytes are scanned from
    // offset 99978 down to 34443. Below 22 bytes, last is negative and the loop never runs.
    const qsizetype first = std::max<qsizetype>(0, last - maxCommentBytes);
    for (qsizetype at = last; at >= first; --at) {
        if (u32At(archive, at) != 0x06054b50)
            continue;
        const quint16 entries = qFromLittleEndian<quint16>(archive.data() + at + 10);
        largest = std::max({largest, quint64(entries), zip64Entries(archive, at)});
    }
    return largest;
}

} // namespace hl::localbackend
