#pragma once

#include <QDateTime>
#include <QString>

namespace hl {

// The short Korean texts that tell how long ago a post was written or, when it was edited later,
// last edited: "5분전 작성됨", "3일전 수정됨", "24년 3월 1일에 수정됨".
class TimeUtils
{
public:
    // The "ago" text of the post detail, counted up to years.
    static QString getDisplayTime(const QDateTime &createdAt, const QDateTime &updatedAt);
    static QString getDisplayTime(const QDateTime &createdAt, const QDateTime &updatedAt,
                                  const QDateTime &now);
    // The text of the post card: up to four weeks ago, then the date.
    static QString getDetailedTime(const QDateTime &createdAt, const QDateTime &updatedAt);
    static QString getDetailedTime(const QDateTime &createdAt, const QDateTime &updatedAt,
                                   const QDateTime &now);

private:
    static QString _getTimeAgoText(const QDateTime &time, const QDateTime &now, bool isUpdated = false);
    static QString _getDetailedTimeText(const QDateTime &time, const QDateTime &now, bool isUpdated = false);
};

} // namespace hl
