/*
 * Line feeds become spaces before the trim, so breaks at either end don't count toward the limit.
 */
#include "features/ai/services/chat_room_title.h"

namespace hl {

QString chatRoomTitleFrom(const QString &answer)
{
    constexpr qsizetype maxLength = 40;
    QString title = answer;
    title.replace(u'\n', u' ');
    title = title.trimmed();
    if (title.size() > maxLength)
        return title.left(maxLength) + QStringLiteral("...");
    return title;
}

} // namespace hl
