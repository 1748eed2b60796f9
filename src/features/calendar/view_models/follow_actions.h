#pragma once

#include <QString>

#include <QCoroTask>

namespace hl {

class ProviderContainer;

// Follows the target, or stops following it, as the signed-in user `userId`; then reloads the follow
// list, the target's follow state and the appointments (following widens what may be read). Gives
// whether the user now follows the target. A failed change throws, and nothing is reloaded.
QCoro::Task<bool> toggleFollow(ProviderContainer &providers, QString userId, QString targetId);

// "유저를 팔로우 했습니다." or "유저 팔로우를 취소했습니다.".
QString followMessage(bool following);

} // namespace hl
