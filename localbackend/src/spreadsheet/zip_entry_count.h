#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace hl::localbackend {

// How many members the end records of a zip archive announce, the largest count among every end
// record (and its zip64 form) that could be the archive's: the zip library believes one of them
// and keeps a record per announced member, so the count is checked before the archive is opened.
// 0 when there is no end record.
quint64 announcedZipEntries(QByteArrayView archive);

} // namespace hl::localbackend
