#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace hl {

// Formats the date-time as held (no zone conversion) with a pattern of letter runs, US English names:
// y (yy: two digits), M/L (MMM "Jan", MMMM "January"), d, E/c (up to EEE "Mon", EEEE "Monday"),
// D (day of year), a ("AM"/"PM"), h (1-12), H (0-23), k (1-24), K (0-11), m, s, S (fraction digits),
// G ("AD"/"BC"). A numeric field is zero-padded to its run length. Text between single quotes is
// literal ('' is a quote); every other character, Hangul included, is copied: "yy년 M월 d일".
QString formatDatePattern(const QDateTime &dateTime, QStringView pattern);

} // namespace hl
