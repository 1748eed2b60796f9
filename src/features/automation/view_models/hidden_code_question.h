#pragma once

#include <QString>

namespace hl {

// What the user is asked before code of another user that is hidden from them comes to run on this
// computer: when such a script is added to a scenario, and when a scenario is run with it.
struct HiddenCodeQuestion
{
    QString title;
    QString text;

    enum class Step { Adding, Running };

    // `author` names the owner (the user name, or the id while the profile is unknown).
    static HiddenCodeQuestion about(const QString &scriptName, const QString &author, Step step);
};

} // namespace hl
