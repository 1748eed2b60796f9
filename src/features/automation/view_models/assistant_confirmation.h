#pragma once

#include <QString>

namespace hl {

// What the user is asked before an action of the model changes or runs code.
struct AssistantConfirmation
{
    QString title;
    // The code that would be written or run, shown in full.
    QString code;
    QString acceptText;
};

} // namespace hl
